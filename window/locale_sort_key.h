#pragma once
// Sort keys of display texts in the user's locale (LC_COLLATE of the current
// C locale), without regard to case: keys compare as bytes in the order the
// locale sorts the texts.

#include <string>
#include <string_view>

std::string LocaleSortKey(std::string_view text);
