#pragma once
// One cell of comma-separated text: quoted, with its quotes doubled, when it
// holds a comma, a quote or a line break; as it is otherwise.

#include <string>
#include <string_view>

namespace platform {

inline std::string CsvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace platform
