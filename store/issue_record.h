#pragma once
// Field access on the current record of an issue table (or any table), always
// by field name. A field the table lacks reads as empty and is not written.

#include <string>
#include <string_view>

struct DATA4;

// The field's text (UTF-8), trimmed on both sides unless `trim` is false;
// memo fields give their text. "" when the table lacks the field.
std::string GetIssueFieldText(DATA4* table, std::string_view name, bool trim = true);
// Writes a text into the field (cut to a character field's width). False
// when the table lacks the field or the engine refuses the value (its error
// stays set in the environment).
bool SetIssueFieldText(DATA4* table, std::string_view name, std::string_view text);
// A logical field is true when it reads "T", "t", "Y" or "y", or a number
// other than zero; false when the table lacks it.
bool GetIssueFieldLogical(DATA4* table, std::string_view name);
// Writes "T" or "F".
bool SetIssueFieldLogical(DATA4* table, std::string_view name, bool value);
// The width of a field as the table defines it; 0 when it lacks the field.
int GetIssueFieldWidth(DATA4* table, std::string_view name);
