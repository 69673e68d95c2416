#include "xbase/expr/expr_date.h"

#include <cstdio>
#include <ctime>

#include "platform/ole_calendar.h"
#include "xbase/expr/expr_text.h"
#include "xbase/expr/expression.h"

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
  return platform::calendar::FormatCcyymmdd(y, m, d);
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
