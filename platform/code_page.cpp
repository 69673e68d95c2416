/*
 * Maps Windows and RTF code page numbers to iconv names and converts text between those pages and
 * UTF-8. The decoder caches one descriptor per page; it falls back to 1252 and then to an
 * ASCII-only reading. The encoder converts one character at a time into a small buffer. Each
 * conversion resets the descriptor's shift state first, because the descriptors are kept and
 * reused across calls.
 */
#include "platform/code_page.h"

#include <cerrno>
#include <vector>

namespace platform {

std::string IconvName(int codePage) {
  switch (codePage) {
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10006: return "MACGREEK";
    case 620: return "MAZOVIA";
    case 895: return "KAMENICKY";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 65001: return "UTF-8";
    // For example, 1250 becomes "CP1250".
    default: return "CP" + std::to_string(codePage);
  }
}

// An empty name skips iconv_open and stores the same (iconv_t)-1 that iconv_open returns on
// failure, so Valid() covers both cases.
Iconv::Iconv(const std::string& to, const std::string& from)
    : cd_(to.empty() || from.empty() ? reinterpret_cast<iconv_t>(-1) : iconv_open(to.c_str(), from.c_str())) {}

Iconv::~Iconv() {
  if (Valid()) iconv_close(cd_);
}

CodePageDecoder::~CodePageDecoder() = default;

Iconv* CodePageDecoder::Converter(int codePage) {
  auto it = converters_.find(codePage);
  // Failed descriptors are cached too, so an unknown page calls iconv_open once and later calls go
  // straight to the 1252 route.
  if (it == converters_.end()) it = converters_.try_emplace(codePage, "UTF-8", IconvName(codePage)).first;
  // The recursion ends at 1252, which returns its own converter or null.
  if (!it->second.Valid() && codePage != 1252) return Converter(1252);
  return it->second.Valid() ? &it->second : nullptr;
}

void CodePageDecoder::AppendUtf8(int codePage, std::string_view bytes, std::string& out) {
  Iconv* converter = Converter(codePage);
  if (!converter) {
    // Without any converter, ASCII bytes pass through unchanged and every other byte becomes
    // U+FFFD.
    for (unsigned char c : bytes) platform::AppendUtf8(c < 0x80 ? c : 0xFFFD, out);
    return;
  }
  iconv_t cd = converter->Get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
  std::vector<char> in(bytes.begin(), bytes.end());
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  // The buffer allows four output bytes per input byte plus slack; if a page needs more, E2BIG
  // flushes this buffer and the loop continues.
  std::vector<char> buf(bytes.size() * 4 + 16);
  while (inLeft > 0) {
    char* outPtr = buf.data();
    std::size_t outLeft = buf.size();
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), buf.size() - outLeft);
    // Success means iconv consumed all the remaining input.
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (cut off inside a multi-byte character): skip a byte.
    platform::AppendUtf8(0xFFFD, out);
    ++inPtr;
    --inLeft;
    // Resets the shift state after the skipped byte, so the next byte is read from the initial
    // state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: case 1: return -1;
    case 2: return 1252;  // symbol fonts: bytes read as Western text
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return -1;
  }
}

// UTF-8 needs no converter: its encoder gives nothing, as for an unknown page.
CodePageEncoder::CodePageEncoder(int codePage)
    : converter_(codePage == 65001 ? std::string() : IconvName(codePage), codePage == 65001 ? std::string() : "UTF-8") {}

CodePageEncoder::~CodePageEncoder() = default;

std::string CodePageEncoder::Encode(std::string_view utf8Character) {
  // Always empty for 65001, whose converter was built with empty names.
  if (!converter_.Valid() || utf8Character.empty()) return {};
  iconv_t cd = converter_.Get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> in(utf8Character.begin(), utf8Character.end());
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buf[16];
  char* outPtr = buf;
  std::size_t outLeft = sizeof buf;
  // Any error, such as a character the page lacks or output longer than 16 bytes, gives an empty
  // result.
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
  // A stateful code page may need its closing shift sequence.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(buf, sizeof buf - outLeft);
}

int CharsetOfCodePage(int codePage) {
  for (int charset : {0, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 254, 255}) {
    const int cp = CodePageOfCharset(charset);
    // Charset 0 maps to -1, so it matches only through the 1252 test or a codePage of -1. For
    // example, 1251 finds 204, while 65001 matches nothing and gives 1.
    if (cp == codePage || (charset == 0 && codePage == 1252)) return charset;
  }
  return 1;
}

void AppendUtf8(char32_t cp, std::string& out) {
  // Surrogates and values past U+10FFFF become U+FFFD. For example, U+00E9 is written as 0xC3 0xA9
  // and U+20AC as 0xE2 0x82 0xAC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace platform
