#pragma once
// Cutting a UTF-8 text to a fixed buffer, as the mail client's buffers and
// the parts of an issue link need it.

#include <cstddef>
#include <string>
#include <string_view>

namespace text_cut {

// The first `limit` bytes of `text`, backed off to the start of a UTF-8
// character so that a cut never leaves half of one.
inline std::string CutBytes(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace text_cut
