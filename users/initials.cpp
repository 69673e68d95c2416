/*
 * Walks the full name once, byte by byte, deciding for each character whether it starts a word,
 * and stops after four initials are collected.
 */
#include "users/initials.h"

#include "users/user_text.h"

namespace {

constexpr int kMaxInitials = 4;

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up counts as a one-byte sequence, so a
  // stray byte still moves the walk on.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string DeriveInitials(std::string_view fullName) {
  std::string initials;
  int collected = 0;
  bool atWordStart = true;
  size_t i = 0;
  while (i < fullName.size() && collected < kMaxInitials) {
    const char c = fullName[i];
    const auto lead = static_cast<unsigned char>(c);
    if (lead >= 0x80) {
      // A letter of another alphabet: taken whole at the start of a word.
      const size_t length = std::min(SequenceLength(lead), fullName.size() - i);
      if (atWordStart) {
        initials.append(fullName.substr(i, length));
        ++collected;
      }
      atWordStart = false;
      i += length;
      continue;
    }
    // Other ASCII characters, such as an apostrophe or a dot, fall through this chain: they are
    // not collected and leave atWordStart as it was.
    if (c == ' ') {
      atWordStart = true;
    } else if (c == '-') {
      initials += c;
      ++collected;
      atWordStart = true;
    } else if (IsDigit(c)) {
      if (atWordStart) {
        initials += c;
        ++collected;
      }
    } else if (IsAsciiLetter(c)) {
      if (atWordStart) {
        initials += user_text::UpperAscii(c);
        ++collected;
      }
      atWordStart = false;
    }
    ++i;
  }
  return initials;
}
