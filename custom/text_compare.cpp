#include "custom/text_compare.h"

#include "platform/ascii_case.h"

namespace custom {

bool EqualsNoCase(std::string_view a, std::string_view b) { return platform::EqualsIgnoringAsciiCase(a, b); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return platform::StartsWithIgnoringAsciiCase(text, prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t FindNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (EqualsNoCase(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

std::string ToLower(std::string_view text) { return platform::ToLowerAscii(text); }

std::string ToUpper(std::string_view text) { return platform::ToUpperAscii(text); }

}  // namespace custom
