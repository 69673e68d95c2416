#pragma once
// Calendar arithmetic shared by the date-time functions: OLE day counts as
// whole seconds since 1899-12-30 00:00, and proleptic Gregorian dates as day
// numbers. Internal to the platform layer.

#include <cstdint>
#include <optional>

namespace platform::calendar {

// Days from 1899-12-30 to 1970-01-01.
inline constexpr std::int64_t kUnixEpochOleDays = 25569;
inline constexpr std::int64_t kSecondsPerDay = 86400;

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 = Sunday
  int yearDay = 0;  // 0 = 1 January
};

// Days since 1970-01-01 of a date (month 1..12, any day; days spill over).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d);

// Whole seconds since the OLE epoch, rounded to the nearest second. OLE
// values below zero keep the time of day as a positive fraction (-1.25 is
// 1899-12-29 06:00). nullopt for NaN, infinities and values beyond year 9999.
std::optional<std::int64_t> SecondsFromOle(double ole);

// The OLE day count of whole seconds since the OLE epoch.
double OleFromSeconds(std::int64_t seconds);

// Calendar fields of whole seconds since the OLE epoch.
Fields FieldsFromSeconds(std::int64_t seconds);

// Seconds since the OLE epoch of calendar fields; out-of-range fields spill over.
std::int64_t SecondsFromFields(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h,
                               std::int64_t mi, std::int64_t s);

}  // namespace platform::calendar
