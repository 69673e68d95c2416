#pragma once
// The rules an in-cell edit of an issue grid passes before the grid stores
// the value: the reference number and % complete checks, the status and
// completion coupling, the cleared stamps, the type's Roll Forward and Retain
// on Cleanup defaults, and the modification stamps. They work on the table's
// current record (a record being appended counts) and write the coupled
// fields themselves; the grid then stores the entered value.

#include <string>
#include <string_view>

struct DATA4;

namespace grid_rules {

inline constexpr std::string_view kPercentRange = "Please enter an integer between 0 and 100.";
inline constexpr std::string_view kDuplicateNumber =
    "Duplicate reference number - issue reference numbers must be unique.";
inline constexpr std::string_view kForbiddenNumberCharacters =
    "A reference number cannot contain any of the following characters:  * \" ? ' ~ |";
inline constexpr std::string_view kNoRightToChange = "You do not have the right to change this part of the issue.";

// The signed-in user's id in lower case; empty without a host frame.
std::string CurrentUserLower();
// Now, in GMT, as the stored date-time text.
std::string NowStoredText();

// Applies the rule of field `field` (name compared ignoring case) to the
// entered `value`. An `id` value is upper-cased in place. Returns the
// refusal message, or empty when the value is accepted; a refused value
// changes nothing. Fields without a rule are accepted as they are.
std::string ApplyFieldRule(DATA4* table, std::string_view field, std::string& value);

// Writes the stamps of a change of `field`: the assigning part stamps
// kxdater, the creation part kxdated, and either one modifiedon; other
// fields none.
void StampFieldChange(DATA4* table, std::string_view field);

}  // namespace grid_rules
