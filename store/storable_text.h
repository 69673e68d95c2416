#pragma once
// Whether a text can be stored in a table: the table's code page must hold
// every character of it. Checked before a save writes anything, so that a
// refused text leaves the record as it was.

#include <string>
#include <string_view>

struct DATA4;

// The first character of `text` (UTF-8) that the table's code page cannot
// store; "" when it can store them all. Text that is not UTF-8 gives the
// replacement character U+FFFD.
std::string FirstUnstorableCharacter(DATA4* table, std::string_view text);

// "the subject holds a character the client file's code page cannot store:
// 'Ω'" for `what` = "subject", or "" when the text can be stored.
std::string UnstorableTextMessage(DATA4* table, std::string_view what, std::string_view text);
