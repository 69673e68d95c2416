#pragma once
// The one idea of a blank in the module's texts: space, tab, carriage return
// and line feed. Stored fields are padded with spaces; values typed by users,
// read from settings or from filter text may carry the others around them.

#include <string_view>

namespace text {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without leading / trailing / both kinds of blanks (a view into it).
constexpr std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}
constexpr std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}
constexpr std::string_view Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

}  // namespace text
