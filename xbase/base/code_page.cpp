#include "xbase/base/code_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <optional>

#include "platform/code_page.h"
#include "xbase/base/error.h"

namespace xbase {
namespace {

struct CodePageEntry {
  std::uint8_t languageByte;
  int number;
};

// Language bytes of the header and the code pages they stand for: first the
// bytes FoxPro writes (the byte this engine writes for a page is the first
// listed for it), then the language drivers of dBase and others.
constexpr CodePageEntry kCodePages[] = {
    // FoxPro and Visual FoxPro
    {0x03, 1252}, {0x01, 437}, {0x02, 850}, {0x64, 852}, {0x65, 866}, {0x66, 865}, {0x67, 861},
    {0x68, 895}, {0x69, 620}, {0x6A, 737}, {0x6B, 857}, {0x6C, 863}, {0x78, 950}, {0x79, 949},
    {0x7A, 936}, {0x7B, 932}, {0x7C, 874}, {0x7D, 1255}, {0x7E, 1256}, {0xC8, 1250}, {0xC9, 1251},
    {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}, {0x04, 10000}, {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    // dBase language drivers (country variants of the pages above)
    {0x08, 865}, {0x09, 437}, {0x0A, 850}, {0x0B, 437}, {0x0D, 437}, {0x0E, 850}, {0x0F, 437},
    {0x10, 850}, {0x11, 437}, {0x12, 850}, {0x13, 932}, {0x14, 850}, {0x15, 437}, {0x16, 850},
    {0x17, 865}, {0x18, 437}, {0x19, 437}, {0x1A, 850}, {0x1B, 437}, {0x1C, 863}, {0x1D, 850},
    {0x1F, 852}, {0x22, 852}, {0x23, 852}, {0x24, 860}, {0x25, 850}, {0x26, 866}, {0x37, 850},
    {0x40, 852}, {0x4D, 936}, {0x4E, 949}, {0x4F, 950}, {0x50, 874}, {0x57, 1252}, {0x58, 1252},
    {0x59, 1252}, {0x86, 737}, {0x87, 852}, {0x88, 857},
};

using platform::IconvName;

// Pages that iconv does not know are converted with a table of their upper
// half (bytes 0x80 to 0xFF; the lower half is ASCII).
using HighHalf = std::array<char32_t, 128>;

// Mazovia (code page 620): code page 437 with Polish letters in 17 places
// (o with acute stays where 437 has it).
constexpr std::pair<unsigned char, char32_t> kMazoviaLetters[] = {
    {0x86, U'\u0105'}, {0x8D, U'\u0107'}, {0x8F, U'\u0104'}, {0x90, U'\u0118'}, {0x91, U'\u0119'},
    {0x92, U'\u0142'}, {0x95, U'\u0106'}, {0x98, U'\u015A'}, {0x9C, U'\u0141'}, {0x9E, U'\u015B'},
    {0xA0, U'\u0179'}, {0xA1, U'\u017B'}, {0xA3, U'\u00D3'}, {0xA4, U'\u0144'}, {0xA5, U'\u0143'},
    {0xA6, U'\u017A'}, {0xA7, U'\u017C'},
};

char32_t DecodeOne(const std::string& utf8) {
  if (utf8.empty()) return 0xFFFD;
  const auto b = static_cast<unsigned char>(utf8[0]);
  const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (utf8.size() != n) return 0xFFFD;
  char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return c;
}

bool Supported(int number) {
  for (const auto& e : kCodePages) {
    if (e.number == number) return true;
  }
  return false;
}

using platform::Iconv;

// The table of a page iconv does not convert (and of the raw page, 0);
// none for the others.
std::optional<HighHalf> TableOf(int number) {
  HighHalf t{};
  if (number == 0) {
    for (int i = 0; i < 128; ++i) t[static_cast<std::size_t>(i)] = static_cast<char32_t>(0x80 + i);
    return t;
  }
  if (number != 620) return std::nullopt;
  // Code page 437 as iconv converts it, then the Polish letters.
  Iconv cp437("UTF-8", "CP437");
  if (!cp437.Valid()) return std::nullopt;
  for (int i = 0; i < 128; ++i) {
    char in = static_cast<char>(0x80 + i);
    char buffer[8];
    char* inPtr = &in;
    std::size_t inLeft = 1;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cp437.Get(), nullptr, nullptr, nullptr, nullptr);
    const bool ok = iconv(cp437.Get(), &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    t[static_cast<std::size_t>(i)] = ok ? DecodeOne(std::string(buffer, static_cast<std::size_t>(outPtr - buffer))) : 0xFFFD;
  }
  for (const auto& [byte, c] : kMazoviaLetters) t[byte - 0x80u] = c;
  return t;
}

}  // namespace

struct CodePage::Converters {
  explicit Converters(int number)
      : table(TableOf(number)),
        toUtf8("UTF-8", table ? "UTF-8" : IconvName(number)),
        fromUtf8(table ? "UTF-8" : IconvName(number), "UTF-8") {}
  std::optional<HighHalf> table;  // instead of iconv, for pages it does not know
  Iconv toUtf8;
  Iconv fromUtf8;
};

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

CodePage CodePage::FromLanguageByte(std::uint8_t languageByte) {
  if (languageByte == 0) return CodePage(1252);  // no page given
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", languageByte);
  for (const auto& e : kCodePages) {
    if (e.languageByte != languageByte) continue;
    CodePage page(e.number);
    if (!TableOf(e.number) && !Iconv(IconvName(e.number), "UTF-8").Valid()) {
      throw Error(kErrCodePage, "the table's code page " + std::to_string(e.number) + " (language byte " + hex +
                                    ") cannot be converted on this system");
    }
    return page;
  }
  throw Error(kErrCodePage, std::string("the table's language byte ") + hex + " names no known code page");
}

CodePage CodePage::ForReading(std::uint8_t languageByte, std::string& warning) {
  warning.clear();
  try {
    return FromLanguageByte(languageByte);
  } catch (const Error& e) {
    warning = std::string(e.what()) + "; its text is read byte for byte (as Latin-1)";
    return Raw();
  }
}

CodePage CodePage::Raw() {
  CodePage page;
  page.number_ = 0;
  return page;
}

CodePage::CodePage(int number) : number_(Supported(number) ? number : 1252) {}

std::uint8_t CodePage::LanguageByte() const {
  for (const auto& e : kCodePages) {
    if (e.number == number_) return e.languageByte;
  }
  return 0x03;
}

std::string CodePage::ToUtf8(std::string&& bytes) const {
  if (IsAscii(bytes)) return std::move(bytes);
  return ToUtf8(std::string_view(bytes));
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  if (IsAscii(bytes)) return std::string(bytes);
  if (!converters_) converters_ = std::make_shared<Converters>(number_);
  std::string out;
  out.reserve(bytes.size() * 2);
  if (converters_->table) {
    for (unsigned char c : bytes) platform::AppendUtf8(c < 0x80 ? c : (*converters_->table)[c - 0x80u], out);
    return out;
  }
  // The whole text at once (pages of two-byte characters need the pairs); a
  // byte the page leaves undefined, or a lead byte without its pair, becomes
  // U+FFFD and the rest goes on.
  if (!converters_->toUtf8.Valid()) {
    for (unsigned char c : bytes) {
      if (c < 0x80) out.push_back(static_cast<char>(c));
      else out += "\xEF\xBF\xBD";
    }
    return out;
  }
  char* inPtr = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[1024];
  iconv(converters_->toUtf8.Get(), nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const bool failed =
        iconv(converters_->toUtf8.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (!failed) break;
    if (errno == E2BIG) continue;
    out += "\xEF\xBF\xBD";
    ++inPtr;
    --inLeft;
    iconv(converters_->toUtf8.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) { return FirstInvalidUtf8(text) == std::string_view::npos; }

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
  if (!IsValidUtf8(utf8)) throw Error(kErrCodePage, "the text for " + std::string(what) + " is not valid UTF-8");
  if (!converters_) converters_ = std::make_shared<Converters>(number_);
  if (converters_->table) return FromUtf8ByTable(utf8, what);
  if (!converters_->fromUtf8.Valid()) {
    throw Error(kErrCodePage, "code page " + std::to_string(number_) + " is not available");
  }
  std::string out(utf8.size(), '\0');
  char* inPtr = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  iconv(converters_->fromUtf8.Get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(converters_->fromUtf8.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    // Name the character that does not fit, as the user typed it.
    std::size_t at = utf8.size() - inLeft;
    std::size_t len = 1;
    while (at + len < utf8.size() && (static_cast<unsigned char>(utf8[at + len]) & 0xC0) == 0x80) ++len;
    std::string ch(utf8.substr(at, len));
    if (errno == EILSEQ && (static_cast<unsigned char>(ch[0]) & 0xC0) == 0xC0) {
      throw Error(kErrCodePage, "the character \"" + ch + "\" in " + std::string(what) +
                                    " cannot be stored in code page " + std::to_string(number_));
    }
    throw Error(kErrCodePage, "the text for " + std::string(what) + " is not valid UTF-8");
  }
  out.resize(out.size() - outLeft);
  return out;
}

std::string CodePage::FromUtf8ByTable(std::string_view utf8, std::string_view what) const {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string ch(utf8.substr(i, n));
    i += n;
    if (n == 1) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    const char32_t c = DecodeOne(ch);
    const auto& table = *converters_->table;
    const auto at = std::find(table.begin(), table.end(), c);
    if (at == table.end()) {
      throw Error(kErrCodePage, "the character \"" + ch + "\" in " + std::string(what) +
                                    " cannot be stored in code page " + std::to_string(number_));
    }
    out.push_back(static_cast<char>(0x80 + (at - table.begin())));
  }
  return out;
}

}  // namespace xbase
