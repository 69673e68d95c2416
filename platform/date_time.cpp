// Stored and ISO 8601 text forms of date-times, and conversions between day
// counts, Unix time and calendar fields.
#include "platform/date_time.h"

#include <cstdio>

#include "platform/ole_calendar.h"

namespace platform {
namespace {

using calendar::Fields;

// NUL counts as blank, so text padded with zero bytes trims like text padded with spaces.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads exactly `width` decimal digits at `pos`.
bool ReadDigits(std::string_view s, std::size_t& pos, int width, int& out) {
  // Leaves pos unchanged on failure. No sign or space is accepted, so "7" does not pass as a
  // two-digit month.
  if (pos + width > s.size()) return false;
  int v = 0;
  for (int i = 0; i < width; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += width;
  out = v;
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes kDays with m - 1, so m must be in 1..12.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// "YYYY-MM-DD" then optionally a separator and "HH:MM" or "HH:MM:SS".
// Leaves `pos` after what it read. Fields are checked for range.
bool ReadDateTime(std::string_view s, std::size_t& pos, bool acceptBlankSeparator, Fields& f) {
  if (!ReadDigits(s, pos, 4, f.year) || !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, f.month) ||
      !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, f.day))
    return false;
  // The month is range-checked before DaysInMonth is called, and day 29 of February passes only in
  // leap years.
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > DaysInMonth(f.year, f.month))
    return false;
  // Without a time part, the fields stay at midnight.
  f.hour = f.minute = f.second = 0;
  // A blank separator is taken only when the caller allows it; the ISO reader does not allow it.
  if (pos < s.size() && (s[pos] == 'T' || (acceptBlankSeparator && s[pos] == ' '))) {
    ++pos;
    if (!ReadDigits(s, pos, 2, f.hour) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, f.minute))
      return false;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!ReadDigits(s, pos, 2, f.second)) return false;
    }
    // Seconds are optional, and no fractional seconds or zone are read here.
    if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;
  }
  return true;
}

std::int64_t SecondsOf(const Fields& f) {
  return calendar::SecondsFromFields(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// The fields of a day count that is a date within years 1..9999.
std::optional<Fields> DateFields(double ole) {
  // The negated test also rejects NaN, which fails every comparison.
  if (!(ole > 0)) return std::nullopt;
  auto secs = calendar::SecondsFromOle(ole);
  if (!secs) return std::nullopt;
  Fields f = calendar::FieldsFromSeconds(*secs);
  // Years past 9999 would not fit the four-digit year of the text forms.
  if (f.year > 9999) return std::nullopt;
  return f;
}

}  // namespace

std::string DateTimeToStringA(double value, int flag) {
  auto f = DateFields(value);
  if (!f) return {};
  char buf[32];
  if (flag == 1)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f->year, f->month, f->day);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f->year, f->month, f->day,
                  f->hour, f->minute, f->second);
  return buf;
}

std::optional<double> ParseDateTimeText(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return 0.0;
  Fields f;
  std::size_t pos = 0;
  // Any text left after a valid date-time makes the whole text unreadable.
  if (!ReadDateTime(text, pos, true, f) || pos != text.size()) return std::nullopt;
  return calendar::OleFromSeconds(SecondsOf(f));
}

double StringToDateTimeA(std::string_view text, int /*flag*/) {
  return ParseDateTimeText(text).value_or(0.0);
}

std::optional<double> OleFromIso8601Utc(std::string_view text) {
  text = Trim(text);
  Fields f;
  std::size_t pos = 0;
  if (!ReadDateTime(text, pos, false, f)) return std::nullopt;
  std::int64_t secs = SecondsOf(f);
  // A time must name its zone; a date alone must not.
  const bool hasTime = text.find('T') != std::string_view::npos;
  // The 'T' search covers the whole text. After a time, something must remain for the zone; after
  // a bare date, nothing may remain.
  if (hasTime != (pos < text.size())) return std::nullopt;
  if (hasTime) {
    if (text[pos] == 'Z' || text[pos] == 'z') {
      ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
      const int sign = text[pos] == '+' ? 1 : -1;
      ++pos;
      int oh = 0, om = 0;
      if (!ReadDigits(text, pos, 2, oh)) return std::nullopt;
      // The colon in the offset is optional, so "+0200" and "+02:00" both read.
      if (pos < text.size() && text[pos] == ':') ++pos;
      if (!ReadDigits(text, pos, 2, om) || oh > 23 || om > 59) return std::nullopt;
      // For example, 10:00+02:00 gives 08:00 UTC, because subtracting the offset undoes it.
      secs -= sign * (oh * 3600 + om * 60);  // local = UTC + offset
    } else {
      return std::nullopt;
    }
  }
  if (pos != text.size()) return std::nullopt;
  return calendar::OleFromSeconds(secs);
}

std::string Iso8601UtcFromOle(double ole) {
  auto f = DateFields(ole);
  if (!f) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", f->year, f->month, f->day,
                f->hour, f->minute, f->second);
  return buf;
}

double OleFromUnix(std::int64_t seconds) {
  // Adds the epoch's day offset, in seconds, before converting; UnixFromOle subtracts the same
  // amount.
  return calendar::OleFromSeconds(seconds + calendar::kUnixEpochOleDays * calendar::kSecondsPerDay);
}

std::int64_t UnixFromOle(double ole) {
  auto secs = calendar::SecondsFromOle(ole);
  // A day count that cannot be converted gives 0, which is the Unix epoch itself.
  if (!secs) return 0;
  return *secs - calendar::kUnixEpochOleDays * calendar::kSecondsPerDay;
}

double OleFromYmdHms(int y, int mo, int d, int h, int mi, int s) {
  return calendar::OleFromSeconds(calendar::SecondsFromFields(y, mo, d, h, mi, s));
}

void YmdHmsFromOle(double ole, int& y, int& mo, int& d, int& h, int& mi, int& s) {
  auto secs = calendar::SecondsFromOle(ole);
  // Unconvertible values fall back to 0 seconds and give the fields of day 0.
  Fields f = calendar::FieldsFromSeconds(secs.value_or(0));
  y = f.year;
  mo = f.month;
  d = f.day;
  h = f.hour;
  mi = f.minute;
  s = f.second;
}

}  // namespace platform
