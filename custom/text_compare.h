#pragma once
// Small text helpers shared by the types, views and filter code: comparisons
// without regard to case (ASCII, as ids and keys are) and blank trimming.

#include <string>
#include <string_view>

#include "store/text_trim.h"

namespace custom {

// True when both texts are equal, ignoring ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
// True when `text` starts with `prefix`, ignoring ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// True when `text` ends with `suffix`, ignoring ASCII case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// Position of `needle` in `text` ignoring ASCII case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view needle);
// The text without leading and trailing blanks (store/text_trim.h).
using text::Trim;
using text::TrimRight;
// ASCII lower and upper case.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

}  // namespace custom
