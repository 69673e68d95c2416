#pragma once
// Parsing of settings-collection paths: slash-separated names, each optionally
// followed by an element index in square brackets ("tasks/views[12]/name").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::settings {

struct PathSegment {
  std::string name;  // an XML element name: a letter or "_", then letters, digits, "_", "-", "."
  int index = -1;    // the element index after the name, or -1 when none
};

// The segments of a path; nullopt for a malformed path (empty, an empty
// segment as in "a//b" or "a/", a bad name, or a bracket that is not a
// non-negative decimal number that fits an int followed by nothing).
std::optional<std::vector<PathSegment>> ParsePath(std::string_view path);

}  // namespace host::settings
