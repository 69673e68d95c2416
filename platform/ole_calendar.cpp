/*
 * Converts between OLE day counts, whole seconds since the OLE epoch, day counts since 1970-01-01,
 * calendar fields and Julian day numbers. Seconds are the hub: SecondsFromOle and OleFromSeconds
 * map the doubles, while FieldsFromSeconds and SecondsFromFields go through DaysFromCivil and
 * CivilFromDays, shifted by kUnixEpochOleDays. Julian numbers are those day counts shifted by
 * kUnixEpochJulianDay and held to years 1 to 9999.
 */
#include "platform/ole_calendar.h"

#include <cmath>
#include <cstdio>

namespace platform::calendar {
namespace {

// Rounds toward minus infinity. FloorDiv(-1, 86400) is -1 where '/' gives 0, so a second before an
// epoch falls in the previous day with a remainder of 86399.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Julian day number of 1970-01-01.
constexpr std::int64_t kUnixEpochJulianDay = 2440588;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Year 9999's last day; beyond it (and far before year 1) nothing is a date.
constexpr double kMaxOleDays = 2958466.0;
constexpr double kMinOleDays = -693594.0;  // 0001-01-01

}  // namespace

// Years start on 1 March so that the leap day ends them, and (153 * mp + 2) / 5 gives the days
// before each month counted from March. Tracing 1970-01-01: y is 1969, era 4, yoe 369, mp 10, doy
// 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0. m must be 1 to 12.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Civil-to-day-number conversion over 400-year eras of the Gregorian calendar.
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (m + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// For a negative value, the integer part is the day and the fraction is a time added forward.
// -1.25 gives days -1 and frac 0.25, so the result is -86400 + 21600 = -64800 seconds.
std::optional<std::int64_t> SecondsFromOle(double ole) {
  if (!std::isfinite(ole) || ole >= kMaxOleDays || ole <= kMinOleDays) return std::nullopt;
  if (ole >= 0) return std::llround(ole * kSecondsPerDay);
  const double days = std::ceil(ole);
  const double frac = days - ole;
  return static_cast<std::int64_t>(days) * kSecondsPerDay + std::llround(frac * kSecondsPerDay);
}

// -64800 gives days -1 and rem 21600, hence -1 - 0.25 = -1.25, undoing SecondsFromOle's rule for
// negatives.
double OleFromSeconds(std::int64_t seconds) {
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t rem = seconds - days * kSecondsPerDay;
  const double frac = static_cast<double>(rem) / kSecondsPerDay;
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

std::int64_t JulianFromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
  return DaysFromCivil(year, month, day) + kUnixEpochJulianDay;
}

void YmdFromJulian(std::int64_t julian, int& year, int& month, int& day) {
  if (julian < JulianFromYmd(1, 1, 1) || julian > JulianFromYmd(9999, 12, 31)) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(julian - kUnixEpochJulianDay, year, month, day);
}

std::string FormatCcyymmdd(int year, int month, int day) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// z0 % 7 may be negative, so 7 is added, and the 4 makes day 0 a Thursday. For 1969-12-31, z0 is
// -1 and (-1 + 7 + 4) % 7 is 3, a Wednesday.
Fields FieldsFromSeconds(std::int64_t seconds) {
  const std::int64_t oleDays = FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t rem = seconds - oleDays * kSecondsPerDay;
  const std::int64_t z0 = oleDays - kUnixEpochOleDays;  // days since 1970-01-01
  Fields f;
  CivilFromDays(z0, f.year, f.month, f.day);
  f.hour = static_cast<int>(rem / 3600);
  f.minute = static_cast<int>(rem / 60 % 60);
  f.second = static_cast<int>(rem % 60);
  f.weekday = static_cast<int>(((z0 % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  f.yearDay = static_cast<int>(z0 - DaysFromCivil(f.year, 1, 1));
  return f;
}

// The month is normalised first: mo 13 becomes January of y + 1, and mo 0 becomes December of y -
// 1. Days, hours, minutes and seconds then add linearly, so they spill over freely.
std::int64_t SecondsFromFields(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h,
                               std::int64_t mi, std::int64_t s) {
  y += FloorDiv(mo - 1, 12);
  mo = mo - 1 - FloorDiv(mo - 1, 12) * 12 + 1;
  const std::int64_t days = DaysFromCivil(y, static_cast<int>(mo), 1) + (d - 1) + kUnixEpochOleDays;
  return days * kSecondsPerDay + h * 3600 + mi * 60 + s;
}

}  // namespace platform::calendar
