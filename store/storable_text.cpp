/*
 * Finds the first character a table's code page cannot hold: a null table or ASCII text passes at
 * once, then the whole text is tried, and only if it fails is it walked one UTF-8 sequence at a
 * time.
 */
#include "store/storable_text.h"

#include <algorithm>

#include "xbase/base/code_page.h"
#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"

namespace {

// The conversion's xbase::Error is the only failure caught; it means the text cannot be stored in
// this code page.
bool Storable(const xbase::CodePage& page, std::string_view text) {
  try {
    page.FromUtf8(text, "text");
    return true;
  } catch (const xbase::Error&) {
    return false;
  }
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string FirstUnstorableCharacter(DATA4* table, std::string_view text) {
  if (!table || xbase::IsAscii(text)) return {};
  const xbase::CodePage page(d4code_page(table));
  if (Storable(page, text)) return {};
  for (std::size_t i = 0; i < text.size();) {
    // The min clips a sequence cut short by the end of the text: a 3-byte lead as the last byte
    // gives n = 1 instead of 3.
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string_view character = text.substr(i, n);
    if (!xbase::IsValidUtf8(character)) return "\xEF\xBF\xBD";
    if (!Storable(page, character)) return std::string(character);
    i += n;
  }
  return "\xEF\xBF\xBD";  // each character alone fits, the whole does not: not UTF-8
}

std::string UnstorableTextMessage(DATA4* table, std::string_view what, std::string_view text) {
  const std::string character = FirstUnstorableCharacter(table, text);
  if (character.empty()) return {};
  return "the " + std::string(what) + " holds a character the client file's code page cannot store: '" + character +
         "'";
}
