#include "xbase/expr_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "xbase/error.h"
#include "xbase/expression.h"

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

}  // namespace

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
