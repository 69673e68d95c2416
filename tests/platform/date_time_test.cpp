/*
 * Tests the date and time helpers that work on OLE automation dates, a double counting days from
 * 1899-12-30 with the fraction of a day as the time. The tests cover calendar conversion in both
 * directions, Unix and ISO 8601 conversion, and the text form used for storage and sorting. They
 * also cover conversion between local time and UTC under the TZ environment variable, and the
 * clock that can be overridden. ScopedTimeZone changes process-wide state, so zone-dependent tests
 * rely on it being restored when each scope ends.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {
namespace {

// Sets TZ for one test and restores the previous zone afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // Whether TZ was set is remembered separately, so an unset TZ is restored as unset rather than
    // as an empty value.
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", tz, 1);
    // tzset must follow setenv, or the library keeps using the zone it read earlier.
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(DateTimeCalendar, KnownDayCounts) {
  // Day 0 is 1899-12-30, and 1900-03-01 is day 61.
  EXPECT_EQ(OleFromYmdHms(1899, 12, 30), 0.0);
  EXPECT_EQ(OleFromYmdHms(1900, 3, 1), 61.0);
  EXPECT_EQ(OleFromYmdHms(2026, 12, 1, 12), 46357.5);
  // Before day 0 the integer part, -1, gives the day and the fraction's magnitude, 0.25, gives the
  // time 06:00; -1.25 is not 1.25 days before day 0.
  EXPECT_EQ(OleFromYmdHms(1899, 12, 29, 6), -1.25);  // negative days keep a positive time
  // A month past 12 carries into the next year.
  EXPECT_EQ(OleFromYmdHms(2026, 13, 1), OleFromYmdHms(2027, 1, 1));
  int y, mo, d, h, mi, s;
  YmdHmsFromOle(46357.5, y, mo, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2026, 12, 1, 12, 0, 0}));
  // A leap day at its last second round-trips exactly.
  YmdHmsFromOle(OleFromYmdHms(2024, 2, 29, 23, 59, 59), y, mo, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 2, 29, 23, 59, 59}));
  YmdHmsFromOle(-1.25, y, mo, d, h, mi, s);
  EXPECT_EQ(std::vector<int>({y, mo, d, h}), std::vector<int>({1899, 12, 29, 6}));
}

TEST(DateTimeCalendar, UnixAndIsoConversions) {
  EXPECT_EQ(OleFromUnix(0), 25569.0);
  // Day 25569 is the Unix epoch, and conversion to and from Unix seconds is exact for these
  // values, including ones before 1970.
  EXPECT_EQ(UnixFromOle(OleFromUnix(1796117400)), 1796117400);
  EXPECT_EQ(UnixFromOle(OleFromUnix(-86400 * 365)), -86400 * 365);
  const double v = OleFromYmdHms(2026, 12, 1, 9, 30, 0);
  EXPECT_EQ(Iso8601UtcFromOle(v), "2026-12-01T09:30:00Z");
  EXPECT_EQ(OleFromIso8601Utc("2026-12-01T09:30:00Z"), v);
  // An offset in either ±hh:mm or ±hhmm form is removed to reach UTC: 10:30+01:00 and 04:30-0500
  // both give 09:30Z.
  EXPECT_EQ(OleFromIso8601Utc("2026-12-01T10:30:00+01:00"), v);
  EXPECT_EQ(OleFromIso8601Utc("2026-12-01T04:30-0500"), v);
  // A bare date reads as midnight UTC.
  EXPECT_EQ(OleFromIso8601Utc("2026-12-01"), OleFromYmdHms(2026, 12, 1));
  // Zero means no date and formats as empty.
  EXPECT_EQ(Iso8601UtcFromOle(0), "");
  // Rejected: a missing or wrong T separator, a time without a zone, out-of-range fields, other
  // layouts, trailing text, and a zone after a bare date.
  for (const char* bad : {"", "2026-12-01 09:30:00Z", "2026-12-01T09:30:00", "2026-12-01T25:00:00Z",
                          "2026-02-30", "01/12/2026", "2026-12-01T09:30:00Zjunk", "2026-12-01Z"})
    EXPECT_FALSE(OleFromIso8601Utc(bad).has_value()) << bad;
}

TEST(DateTimeText, FormsAndRoundTrips) {
  const double v = OleFromYmdHms(2026, 12, 1, 9, 5, 7);
  // Flag 0 gives the date and time, flag 1 the date only.
  EXPECT_EQ(DateTimeToStringA(v, 0), "2026-12-01 09:05:07");
  EXPECT_EQ(DateTimeToStringA(v, 1), "2026-12-01");
  EXPECT_EQ(StringToDateTimeA("2026-12-01 09:05:07", 0), v);
  EXPECT_EQ(StringToDateTimeA("2026-12-01", 0), OleFromYmdHms(2026, 12, 1));
  EXPECT_EQ(StringToDateTimeA("2026-12-01 09:05:07", 1), v);  // either form whatever the flag
  EXPECT_EQ(StringToDateTimeA("  2026-12-01 09:05:07  ", 0), v);  // padded field text
  EXPECT_EQ(StringToDateTimeA("2026-12-01T09:05", 0), OleFromYmdHms(2026, 12, 1, 9, 5));
  // Values round to the nearest whole second, and the text reads back to it exactly.
  const double half = v + 0.6 / 86400;
  // 0.6 s past 09:05:07 rounds up to 09:05:08.
  EXPECT_EQ(DateTimeToStringA(half, 0), "2026-12-01 09:05:08");
  EXPECT_EQ(StringToDateTimeA(DateTimeToStringA(half, 0), 0), OleFromYmdHms(2026, 12, 1, 9, 5, 8));
  // Stepping by a non-whole number of days covers many times of day, and formatting what was
  // parsed must give back the same text.
  for (double x = 1.0; x < 80000; x += 1234.56789) {
    const std::string text = DateTimeToStringA(x, 0);
    EXPECT_EQ(DateTimeToStringA(StringToDateTimeA(text, 0), 0), text);
  }
}

TEST(DateTimeText, NoDateAndUnreadableText) {
  // Zero, a negative value, NaN and a huge value all format as empty.
  for (double none : {0.0, -3.5, std::nan(""), 1e300})
    EXPECT_EQ(DateTimeToStringA(none, 0), "") << none;
  // Empty or blank text parses to 0, meaning no date, while unreadable text gives no value;
  // StringToDateTimeA turns both into 0.
  EXPECT_EQ(ParseDateTimeText(""), 0.0);
  EXPECT_EQ(ParseDateTimeText("          "), 0.0);
  // Unreadable: month 13, a leap day in a common year, hour 24, minute 60, unpadded or two-digit
  // fields, trailing text and other layouts.
  for (const char* bad : {"garbage", "2026-13-01", "2026-02-29", "2026-12-01 24:00:00", "2026-12-01 10:60",
                          "2026-12-1", "26-12-01", "2026-12-01 09:05:07 x", "12/01/2026"}) {
    EXPECT_FALSE(ParseDateTimeText(bad).has_value()) << bad;
    EXPECT_EQ(StringToDateTimeA(bad, 0), 0.0) << bad;
  }
}

// Fields are zero-padded with the most significant first, so sorting the texts gives time order
// and the date form is a prefix of the date-time form.
TEST(DateTimeText, SortsInTimeOrderAndDateIsPrefixOfDateTime) {
  std::vector<double> values = {OleFromYmdHms(2026, 1, 2, 3, 4, 5), OleFromYmdHms(1999, 12, 31, 23, 59, 59),
                                OleFromYmdHms(2026, 1, 2, 3, 4, 6), OleFromYmdHms(2026, 10, 1),
                                OleFromYmdHms(1900, 3, 1, 0, 0, 1), OleFromYmdHms(9999, 12, 31, 23, 59, 59)};
  std::vector<std::string> texts;
  for (double v : values) texts.push_back(DateTimeToStringA(v, 0));
  std::sort(values.begin(), values.end());
  std::sort(texts.begin(), texts.end());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(texts[i], DateTimeToStringA(values[i], 0));
  for (double v : values) EXPECT_EQ(DateTimeToStringA(v, 0).rfind(DateTimeToStringA(v, 1), 0), 0u);
}

TEST(TimeZone, GmtAndBackAcrossDaylightSaving) {
  // The POSIX rule gives UTC-5 with daylight time between the second Sunday in March and the first
  // Sunday in November, so noon maps to 17:00 UTC in January and 16:00 in July.
  ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    double local;
    double gmt;
  } cases[] = {
      {OleFromYmdHms(2026, 1, 15, 12), OleFromYmdHms(2026, 1, 15, 17)},   // standard time
      {OleFromYmdHms(2026, 7, 15, 12), OleFromYmdHms(2026, 7, 15, 16)},   // daylight time
      {OleFromYmdHms(2026, 3, 8, 1, 59, 59), OleFromYmdHms(2026, 3, 8, 6, 59, 59)},  // before spring
      {OleFromYmdHms(2026, 3, 8, 3), OleFromYmdHms(2026, 3, 8, 7)},       // after spring
      {OleFromYmdHms(2026, 11, 1, 0, 30), OleFromYmdHms(2026, 11, 1, 4, 30)},
      {OleFromYmdHms(2026, 11, 1, 2, 30), OleFromYmdHms(2026, 11, 1, 7, 30)},  // after fall back
  };
  for (const Case& c : cases) {
    // Local to UTC is compared as text, to the whole second, while UTC to local must match
    // exactly.
    EXPECT_EQ(DateTimeToStringA(ToGlobalTime(c.local), 0), DateTimeToStringA(c.gmt, 0));
    EXPECT_EQ(ToLocalTime(c.gmt), c.local);
  }
  // 01:30 on the fall-back night happens twice: read as the first (daylight) one.
  EXPECT_EQ(ToGlobalTime(OleFromYmdHms(2026, 11, 1, 1, 30)), OleFromYmdHms(2026, 11, 1, 5, 30));
  EXPECT_EQ(ToLocalTime(OleFromYmdHms(2026, 11, 1, 6, 30)), OleFromYmdHms(2026, 11, 1, 1, 30));
  // 02:30 on the spring-forward night does not exist: read as standard time.
  EXPECT_EQ(ToGlobalTime(OleFromYmdHms(2026, 3, 8, 2, 30)), OleFromYmdHms(2026, 3, 8, 7, 30));
  // 0 and -1 come back unchanged rather than shifted by the offset.
  EXPECT_EQ(ToGlobalTime(0), 0);
  EXPECT_EQ(ToLocalTime(-1), -1);
}

// Named zones from the system database work too, and each zone change is seen by the next
// conversion.
TEST(TimeZone, FollowsZoneChangesAndNamedZones) {
  const double gmt = OleFromYmdHms(2026, 6, 1, 12);
  {
    ScopedTimeZone tz("Europe/London");
    EXPECT_EQ(ToLocalTime(gmt), OleFromYmdHms(2026, 6, 1, 13));
    // 00:30 on the night clocks go back is still summer time, an hour ahead, so it maps to 23:30
    // UTC the evening before.
    EXPECT_EQ(ToGlobalTime(OleFromYmdHms(2026, 10, 25, 0, 30)), OleFromYmdHms(2026, 10, 24, 23, 30));
  }
  {
    ScopedTimeZone tz("UTC0");
    EXPECT_EQ(ToLocalTime(gmt), gmt);
  }
}

TEST(Clock, ScopedOverrideNestsAndRestores) {
  ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");
  const double a = OleFromYmdHms(2026, 12, 1, 9, 30);
  const double b = OleFromYmdHms(2027, 1, 1);
  {
    // ScopedClock fixes NowUtc while it lives, and NowLocal converts that value through the
    // current zone: 09:30 UTC gives 04:30 at UTC-5. An inner override restores the outer value
    // when it ends.
    ScopedClock outer(a);
    EXPECT_EQ(NowUtc(), a);
    EXPECT_EQ(NowLocal(), OleFromYmdHms(2026, 12, 1, 4, 30));
    {
      ScopedClock inner(b);
      EXPECT_EQ(NowUtc(), b);
    }
    EXPECT_EQ(NowUtc(), a);
  }
  // The real clock: some time after this code was written, in whole seconds.
  const double now = NowUtc();
  EXPECT_GT(now, OleFromYmdHms(2024, 1, 1));
  // Formatting the real clock's value, parsing it and formatting again gives the same text.
  EXPECT_EQ(DateTimeToStringA(now, 0), DateTimeToStringA(StringToDateTimeA(DateTimeToStringA(now, 0), 0), 0));
}

}  // namespace
}  // namespace platform
