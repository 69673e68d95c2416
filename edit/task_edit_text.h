#pragma once
// Text helpers shared by the issue editor's files.

#include <cstddef>
#include <string>

namespace task_edit_text {

// Cuts a UTF-8 text to `limit` characters.
inline std::string CutToCharacters(const std::string& text, int limit) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

}  // namespace task_edit_text
