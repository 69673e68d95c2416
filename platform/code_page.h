#pragma once
// Code pages through iconv: the name iconv knows each page by, one owned
// conversion descriptor, and Windows code pages to and from UTF-8 for rich
// text. The xBase engine converts its tables' code pages with the same names
// and descriptor.

#include <iconv.h>

#include <map>
#include <string>
#include <string_view>

namespace platform {

// The name iconv knows a Windows, DOS or Mac code page by ("CP1252", "GBK",
// "MACINTOSH" ...); "CP" and the number for a page without a name of its own.
std::string IconvName(int codePage);

// One iconv conversion descriptor from `from` to `to`, closed when it goes.
// An empty name gives no descriptor (Valid() is false).
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from);
  ~Iconv();
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // False when iconv knows no conversion between the two names.
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts byte strings in Windows code pages (1252, 1250, 932 ...) to UTF-8.
// Holds one converter per code page used; not thread-safe, one per reader.
class CodePageDecoder {
 public:
  CodePageDecoder() = default;
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // Appends the UTF-8 text of `bytes` to `out`. A code page iconv does not
  // know is read as 1252; a byte sequence that is not valid in the code page
  // gives U+FFFD for each byte that cannot be read.
  void AppendUtf8(int codePage, std::string_view bytes, std::string& out);

 private:
  // The converter of a page; 1252's for a page iconv does not know; null
  // when not even 1252 is known.
  Iconv* Converter(int codePage);
  std::map<int, Iconv> converters_;
};

// Converts single characters from UTF-8 to a Windows code page's bytes.
class CodePageEncoder {
 public:
  explicit CodePageEncoder(int codePage);
  ~CodePageEncoder();
  CodePageEncoder(const CodePageEncoder&) = delete;
  CodePageEncoder& operator=(const CodePageEncoder&) = delete;

  // The code page's bytes for one character given in UTF-8; empty when the
  // code page has no such character (or iconv does not know the code page).
  std::string Encode(std::string_view utf8Character);

 private:
  Iconv converter_;
};

// The RTF font character set (\fcharsetN) for a code page; 1 (the default
// character set) for one without its own.
int CharsetOfCodePage(int codePage);

// The code page of an RTF font character set (\fcharsetN); -1 when the
// character set means "the document's code page".
int CodePageOfCharset(int charset);

// Appends the UTF-8 form of a Unicode scalar value (U+FFFD for one that is not).
void AppendUtf8(char32_t cp, std::string& out);

}  // namespace platform
