#pragma once
// The one civil calendar of the system: OLE day counts as whole seconds
// since 1899-12-30 00:00, proleptic Gregorian dates as day numbers, the
// Julian day numbers that the xBase engine's dates are, and their CCYYMMDD
// text.

#include <cstdint>
#include <optional>
#include <string>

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

// The date of a day count since 1970-01-01 (the inverse of DaysFromCivil).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

// Julian day number of a date in years 1 to 9999 (2000-01-01 is 2451545); 0
// for a date that does not exist or lies outside those years.
std::int64_t JulianFromYmd(int year, int month, int day);
// The date of a Julian day number; year, month and day are all 0 outside
// 0001-01-01 to 9999-12-31.
void YmdFromJulian(std::int64_t julian, int& year, int& month, int& day);
// "CCYYMMDD": the year in four digits, month and day in two ("00000000" for
// the zero fields that YmdFromJulian gives outside its range).
std::string FormatCcyymmdd(int year, int month, int day);

// Seconds since the OLE epoch of calendar fields; out-of-range fields spill over.
std::int64_t SecondsFromFields(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h,
                               std::int64_t mi, std::int64_t s);

}  // namespace platform::calendar
