#include "xbase/expr_date.h"

#include <cstdio>
#include <ctime>

#include "xbase/expression.h"
#include "xbase/expr_text.h"

namespace xbase {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

// Gregorian calendar to astronomical Julian day number (2000-01-01 is 2451545).
std::int64_t JulianFromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return 0;
  }
  const std::int64_t a = (14 - month) / 12;
  const std::int64_t y = year + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void YmdFromJulian(std::int64_t julian, int& year, int& month, int& day) {
  if (julian < JulianFromYmd(1, 1, 1) || julian > JulianFromYmd(9999, 12, 31)) {
    year = month = day = 0;
    return;
  }
  const std::int64_t a = julian + 32044;
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

}  // namespace xbase

namespace xbase::expr {
namespace {

std::int64_t g_fixedToday = 0;  // 0: read the system clock

// Reads exactly `count` digits at `pos`; -1 when they are not all digits.
int Digits(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

std::string DateToDtos(std::int64_t julian) {
  int y = 0, m = 0, d = 0;
  YmdFromJulian(julian, y, m, d);
  if (julian == 0 || y == 0) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

std::string DateToDtoc(std::int64_t julian) {
  int y = 0, m = 0, d = 0;
  YmdFromJulian(julian, y, m, d);
  if (julian == 0 || y == 0) return "  /  /  ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, y % 100);
  return buf;
}

std::int64_t DateFromCtod(std::string_view text) {
  const std::string_view s = TrimRight(TrimLeft(text));
  // Month and day take one or two digits each.
  std::size_t pos = 0;
  int parts[3] = {0, 0, 0};
  std::size_t yearDigits = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 4) {
      parts[i] = parts[i] * 10 + (s[pos] - '0');
      ++pos;
    }
    const std::size_t n = pos - start;
    if (n == 0 || (i < 2 && n > 2)) return 0;
    if (i < 2) {
      if (pos >= s.size() || (s[pos] != '/' && s[pos] != '-' && s[pos] != '.')) return 0;
      ++pos;
    } else {
      yearDigits = n;
    }
  }
  if (pos != s.size() || (yearDigits != 2 && yearDigits != 4)) return 0;
  int year = parts[2];
  if (yearDigits == 2) year += year < 50 ? 2000 : 1900;
  return JulianFromYmd(year, parts[0], parts[1]);
}

std::int64_t DateFromStod(std::string_view text) {
  const std::string_view s = TrimRight(TrimLeft(text));
  if (s.size() != 8) return 0;
  const int y = Digits(s, 0, 4), m = Digits(s, 4, 2), d = Digits(s, 6, 2);
  if (y < 0 || m < 0 || d < 0) return 0;
  return JulianFromYmd(y, m, d);
}

std::int64_t Today() {
  if (g_fixedToday != 0) return g_fixedToday;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return JulianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

ScopedToday::ScopedToday(std::int64_t julian) : previous_(g_fixedToday) { g_fixedToday = julian; }
ScopedToday::~ScopedToday() { g_fixedToday = previous_; }

}  // namespace xbase::expr
