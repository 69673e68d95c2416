/*
 * Converts text that begins with the RTF header, in any case, to plain text through the platform
 * reader.
 */
#include "store/rich_text.h"

#include <cctype>

#include "platform/rtf_reader.h"

void RtfToPlainText(std::string& text) {
  static constexpr char kHead[] = "{\\rtf";
  if (text.size() < 5) return;
  for (std::size_t i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != kHead[i]) return;
  }
  text = platform::ReadRichText(text);
}
