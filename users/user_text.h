#pragma once
// Small text helpers for user ids and names, on the module's one idea of a
// blank (store/text_trim.h) and of letter case (platform/ascii_case.h).

#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "store/text_trim.h"

namespace user_text {

using text::IsBlank;

inline std::string TrimRight(std::string_view text) { return std::string(text::TrimRight(text)); }
inline std::string TrimLeft(std::string_view text) { return std::string(text::TrimLeft(text)); }
inline std::string Trim(std::string_view text) { return std::string(text::Trim(text)); }

using platform::LowerAscii;
using platform::UpperAscii;

inline std::string ToUpper(std::string_view text) { return platform::ToUpperAscii(text); }
inline std::string ToLower(std::string_view text) { return platform::ToLowerAscii(text); }
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return platform::EqualsIgnoringAsciiCase(a, b); }
// Ordering without regard to case (ASCII letters folded to lower case).
inline int CompareNoCase(std::string_view a, std::string_view b) { return platform::CompareIgnoringAsciiCase(a, b); }

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace user_text
