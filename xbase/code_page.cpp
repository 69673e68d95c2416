/*
 * Maps the header's language byte to a code page number and converts text between that code page
 * and UTF-8 through iconv. A CodePage holds only a supported number, falling back to 1252. It
 * creates its pair of iconv converters on first non-ASCII use and shares them through a
 * shared_ptr. ASCII-only text skips iconv both ways. Reading never fails because undecodable bytes
 * become U+FFFD, while writing validates the UTF-8 first and throws an Error naming the first
 * character that does not fit.
 */
#include "xbase/code_page.h"

#include <cerrno>
#include <iconv.h>

#include "xbase/error.h"

namespace xbase {
namespace {

struct CodePageEntry {
  std::uint8_t languageByte;
  int number;
};

// Language bytes of the header and the code pages they stand for.
constexpr CodePageEntry kCodePages[] = {
    {0x03, 1252}, {0x01, 437},  {0x02, 850},  {0xC8, 1250}, {0x64, 852},  {0x65, 866},
    {0xC9, 1251}, {0x66, 865},  {0x6A, 737},  {0x6B, 857},  {0xCA, 1254}, {0xCB, 1253},
    {0xCC, 1257}, {0x7D, 1255}, {0x7E, 1256}, {0x57, 1252},
};

// True when the number appears in any entry of kCodePages.
bool Supported(int number) {
  for (const auto& e : kCodePages) {
    if (e.number == number) return true;
  }
  return false;
}

// Owns one iconv descriptor. iconv_open reports failure as (iconv_t)-1, which Valid checks and the
// destructor skips.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (Valid()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

struct CodePage::Converters {
  // Names the code page as CP plus the number, e.g. CP1252, for both directions.
  explicit Converters(int number)
      : toUtf8("UTF-8", "CP" + std::to_string(number)),
        fromUtf8("CP" + std::to_string(number), "UTF-8") {}
  Iconv toUtf8;
  Iconv fromUtf8;
};

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Unknown language bytes read as 1252. Both 0x03 and 0x57 map to 1252, and LanguageByte returns
// the first match, so a table opened with 0x57 reports 0x03.
CodePage CodePage::FromLanguageByte(std::uint8_t languageByte) {
  for (const auto& e : kCodePages) {
    if (e.languageByte == languageByte) return CodePage(e.number);
  }
  return CodePage(1252);
}

// An unsupported number becomes 1252, e.g. CodePage(65001) holds 1252, so number_ is always one
// listed in kCodePages.
CodePage::CodePage(int number) : number_(Supported(number) ? number : 1252) {}

std::uint8_t CodePage::LanguageByte() const {
  for (const auto& e : kCodePages) {
    if (e.number == number_) return e.languageByte;
  }
  return 0x03;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  if (IsAscii(bytes)) return std::string(bytes);
  // converters_ is created lazily and only for non-ASCII text, so ASCII-only text never opens
  // iconv.
  if (!converters_) converters_ = std::make_shared<Converters>(number_);
  std::string out;
  out.reserve(bytes.size() * 2);
  // One byte at a time is fine here: only non-ASCII text gets this far, and it
  // lets an undefined byte become U+FFFD without losing the rest.
  char buffer[8];
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char in = static_cast<char>(c);
    char* inPtr = &in;
    std::size_t inLeft = 1;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    // Resets the converter's shift state so that each byte converts on its own.
    iconv(converters_->toUtf8.Get(), nullptr, nullptr, nullptr, nullptr);
    // An unavailable converter or a byte undefined in the code page yields the three UTF-8 bytes
    // of U+FFFD instead of an error.
    if (!converters_->toUtf8.Valid() ||
        iconv(converters_->toUtf8.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) { return FirstInvalidUtf8(text) == std::string_view::npos; }

// Returns the offset of the first byte that does not start a well-formed sequence, or npos. The
// second-byte ranges reject overlong forms after E0 and F0, surrogates after ED and values above
// U+10FFFF after F4. C0, C1 and F5 to FF never start a sequence. E.g. A followed by a lone C3
// returns 1.
std::size_t FirstInvalidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must fall in.
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) { n = 3; lo = 0xA0; }
    else if (b == 0xED) { n = 3; hi = 0x9F; }
    else if (b >= 0xE1 && b <= 0xEF) n = 3;
    else if (b == 0xF0) { n = 4; lo = 0x90; }
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else if (b == 0xF4) { n = 4; hi = 0x8F; }
    else return i;
    // A sequence cut off by the end of the text is invalid at its lead byte.
    if (i + n > text.size()) return i;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < lo || second > hi) return i;
    for (std::size_t k = 2; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
    }
    i += n;
  }
  return std::string_view::npos;
}

std::string CodePage::FromUtf8(std::string_view utf8, std::string_view what) const {
  if (IsAscii(utf8)) return std::string(utf8);
  // Validating first means that a later iconv failure is a character the code page lacks, not bad
  // input.
  if (!IsValidUtf8(utf8)) throw Error(kErrCodePage, "the text for " + std::string(what) + " is not valid UTF-8");
  if (!converters_) converters_ = std::make_shared<Converters>(number_);
  if (!converters_->fromUtf8.Valid()) {
    throw Error(kErrCodePage, "code page " + std::to_string(number_) + " is not available");
  }
  // One output byte per input byte is enough, since each listed code page stores a character in
  // one byte and UTF-8 uses at least one.
  std::string out(utf8.size(), '\0');
  char* inPtr = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  iconv(converters_->fromUtf8.Get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(converters_->fromUtf8.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    // Name the character that does not fit, as the user typed it.
    std::size_t at = utf8.size() - inLeft;
    // at is where iconv stopped; the loop widens to the continuation bytes, so for é (C3 A9) at
    // the start the message quotes both bytes.
    std::size_t len = 1;
    while (at + len < utf8.size() && (static_cast<unsigned char>(utf8[at + len]) & 0xC0) == 0x80) ++len;
    std::string ch(utf8.substr(at, len));
    // Only an EILSEQ at a lead byte is a character to name; anything else gets the generic UTF-8
    // message.
    if (errno == EILSEQ && (static_cast<unsigned char>(ch[0]) & 0xC0) == 0xC0) {
      throw Error(kErrCodePage, "the character \"" + ch + "\" in " + std::string(what) +
                                    " cannot be stored in code page " + std::to_string(number_));
    }
    throw Error(kErrCodePage, "the text for " + std::string(what) + " is not valid UTF-8");
  }
  // Drops the unused tail, leaving exactly the bytes iconv wrote.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace xbase
