/*
 * Splits a path at each slash and checks every piece as an element name with an optional bracketed
 * element index, giving nullopt as soon as any piece fails.
 */
#include "host/settings_path.h"

#include <climits>

namespace host::settings {
namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The name runs up to the first "["; for "views[12]" the name is "views" and the rest is "12]".
std::optional<PathSegment> ParseSegment(std::string_view text) {
  const size_t bracket = text.find('[');
  std::string_view name = text.substr(0, bracket);
  if (name.empty() || !IsNameStart(name.front())) return std::nullopt;
  for (char c : name) {
    if (!IsNameChar(c)) return std::nullopt;
  }
  PathSegment segment{std::string(name), -1};
  if (bracket == std::string_view::npos) return segment;

  std::string_view rest = text.substr(bracket + 1);
  // A rest shorter than two characters ("views[" or "views[]") fails, as does anything after the
  // closing bracket ("views[1]x" ends in "x").
  if (rest.size() < 2 || rest.back() != ']') return std::nullopt;
  std::string_view digits = rest.substr(0, rest.size() - 1);
  long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checking after every digit stops the value before it can overflow; "2147483648" fails on its
    // last digit.
    if (value > INT_MAX) return std::nullopt;
  }
  segment.index = static_cast<int>(value);
  return segment;
}

}  // namespace

std::optional<std::vector<PathSegment>> ParsePath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::vector<PathSegment> segments;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // An empty piece, as in "a//b" or a trailing "/", reaches ParseSegment empty and fails on its
    // name check.
    auto segment = ParseSegment(path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
    if (!segment) return std::nullopt;
    segments.push_back(std::move(*segment));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

}  // namespace host::settings
