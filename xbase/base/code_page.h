#pragma once
// Code pages of tables: the language byte of the table header names the code
// page in which the table's text bytes are stored. The engine hands UTF-8 to
// its callers and converts at the edge; ASCII text passes through unchanged
// without a conversion call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xbase {

class CodePage {
 public:
  // The code page that a header language byte names (FoxPro's and dBase's
  // language drivers); 0 gives 1252. Throws Error(kErrCodePage) naming the
  // byte when it names no known page, or a page iconv cannot convert.
  static CodePage FromLanguageByte(std::uint8_t languageByte);
  // The same for reading only: a byte that names no known page, or a page
  // this system cannot convert, gives the raw page (each byte read as the
  // character of the same number, U+0000 to U+00FF) and sets `warning` to
  // what was wrong; otherwise `warning` is left empty.
  static CodePage ForReading(std::uint8_t languageByte, std::string& warning);
  // Bytes shown one to one as U+0000 to U+00FF; Number() is 0.
  static CodePage Raw();
  // A code page by number (1252, 437, 850 ...); an unsupported number gives 1252.
  explicit CodePage(int number = 1252);

  int Number() const { return number_; }
  bool IsRaw() const { return number_ == 0; }
  // The header byte for this code page.
  std::uint8_t LanguageByte() const;

  // Table bytes to UTF-8 (two-byte pages such as 936 and 932 included). A
  // byte the code page leaves undefined reads as U+FFFD.
  std::string ToUtf8(std::string_view bytes) const;
  // The same for a text the caller gives up: plain ASCII comes back as it is.
  std::string ToUtf8(std::string&& bytes) const;
  // UTF-8 to table bytes. Throws Error(kErrCodePage) naming `what` (a field
  // name or "expression") when a character cannot be held, and for text that
  // is not UTF-8.
  std::string FromUtf8(std::string_view utf8, std::string_view what) const;

 private:
  struct Converters;
  std::string FromUtf8ByTable(std::string_view utf8, std::string_view what) const;
  int number_;
  mutable std::shared_ptr<Converters> converters_;  // opened on first non-ASCII text
};

// True when every byte is below 0x80.
bool IsAscii(std::string_view text);
// True when the text is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Where the first byte that is not well-formed UTF-8 is; npos when none.
std::size_t FirstInvalidUtf8(std::string_view text);

}  // namespace xbase
