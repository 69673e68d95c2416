#include "xbase/expr/expr_text.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <map>
#include <mutex>
#include <wctype.h>

#include "platform/code_page.h"
#include "xbase/base/code_page.h"
#include "xbase/base/error.h"
#include "xbase/expr/expression.h"

namespace xbase::expr {
namespace {

struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

constexpr CaseTables MakeCaseTables() {
  CaseTables t;
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = static_cast<unsigned char>(i);
    t.lower[i] = static_cast<unsigned char>(i);
  }
  auto pair = [&t](int up, int low) {
    t.upper[low] = static_cast<unsigned char>(up);
    t.lower[up] = static_cast<unsigned char>(low);
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c != 0xD7) pair(c, c + 32);  // 0xD7/0xF7 are the multiply and divide signs
  }
  pair(0x8A, 0x9A);
  pair(0x8C, 0x9C);
  pair(0x8E, 0x9E);
  pair(0x9F, 0xFF);
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

bool IsTwoBytePage(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

// The first character of UTF-8 text; 0 when there is none.
char32_t FirstCodePoint(std::string_view u) {
  if (u.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(u[i])); };
  if (b(0) < 0x80) return b(0);
  if (b(0) >= 0xF0 && u.size() >= 4) return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  if (b(0) >= 0xE0 && u.size() >= 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  if (b(0) >= 0xC0 && u.size() >= 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return 0;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  platform::AppendUtf8(c, out);
  return out;
}

// The case tables of a one-byte code page: each byte's character mapped by
// Unicode's case rules, kept where the page holds the result as one byte.
CaseTables BuildCaseTables(int codePage) {
  CaseTables t = MakeCaseTables();
  if (codePage == 1252) return t;
  for (int i = 0x80; i < 256; ++i) {
    t.upper[i] = static_cast<unsigned char>(i);
    t.lower[i] = static_cast<unsigned char>(i);
  }
  if (IsTwoBytePage(codePage)) return t;
  locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (unicode == static_cast<locale_t>(nullptr)) return t;
  const CodePage page(codePage);
  auto byteOf = [&](char32_t c, int fallback) {
    try {
      const std::string bytes = page.FromUtf8(Utf8Of(c), "case");
      return bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : static_cast<unsigned char>(fallback);
    } catch (const Error&) {
      return static_cast<unsigned char>(fallback);
    }
  };
  for (int i = 0x80; i < 256; ++i) {
    const char32_t c = FirstCodePoint(page.ToUtf8(std::string(1, static_cast<char>(i))));
    if (c == 0 || c == 0xFFFD) continue;
    const auto up = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode));
    const auto low = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode));
    if (up != c) t.upper[i] = byteOf(up, i);
    if (low != c) t.lower[i] = byteOf(low, i);
  }
  freelocale(unicode);
  return t;
}

// The case tables of a code page, built once per page and kept.
const CaseTables& CaseTablesOf(int codePage) {
  static std::mutex mutex;
  static std::map<int, CaseTables> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(codePage);
  if (it == tables.end()) it = tables.emplace(codePage, BuildCaseTables(codePage)).first;
  return it->second;
}

std::string MapCase(std::string_view s, int codePage, bool upper) {
  const CaseTables& t = CaseTablesOf(codePage);
  const auto& table = upper ? t.upper : t.lower;
  const bool twoByte = IsTwoBytePage(codePage);
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (twoByte && c >= 0x81 && !(codePage == 932 && c >= 0xA1 && c <= 0xDF)) {
      ++i;  // a lead byte: the byte after it belongs to the same character
      continue;
    }
    out[i] = static_cast<char>(table[c]);
  }
  return out;
}

}  // namespace

std::string Upper(std::string_view s, int codePage) { return MapCase(s, codePage, true); }
std::string Lower(std::string_view s, int codePage) { return MapCase(s, codePage, false); }

unsigned char UpperByte(unsigned char c) { return kCase.upper[c]; }
unsigned char LowerByte(unsigned char c) { return kCase.lower[c]; }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

bool TextEqualsPrefix(std::string_view left, std::string_view right) {
  return left.size() >= right.size() &&
         std::memcmp(left.data(), right.data(), right.size()) == 0;
}

int CompareTextPadded(std::string_view left, std::string_view right) {
  const std::size_t common = std::min(left.size(), right.size());
  if (common > 0) {
    const int c = std::memcmp(left.data(), right.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // The longer text goes on against blanks.
  const std::string_view rest = left.size() > common ? left.substr(common) : right.substr(common);
  const int sign = left.size() > common ? 1 : -1;
  for (char ch : rest) {
    const auto b = static_cast<unsigned char>(ch);
    if (b != ' ') return b > ' ' ? sign : -sign;
  }
  return 0;
}

int FindText(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  const std::size_t at = haystack.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace xbase::expr

namespace xbase {

std::string QuoteString(std::string_view text) {
  const auto has = [text](char c) { return text.find(c) != std::string_view::npos; };
  if (!has('\'')) return "'" + std::string(text) + "'";
  if (!has('"')) return "\"" + std::string(text) + "\"";
  if (!has('[') && !has(']')) return "[" + std::string(text) + "]";
  if (!has('\x03')) return "\x03" + std::string(text) + "\x03";
  throw Error(kErrExpression,
              "the text cannot be quoted: it contains every string delimiter "
              "(', \", [ or ], and the control character 0x03)");
}

}  // namespace xbase
