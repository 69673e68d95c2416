#pragma once
// Date-times as the system stores them: OLE automation day counts. Day 0 is
// 1899-12-30 00:00; the whole part counts days, the fractional part is the time
// of day. Stored values are kept to whole seconds: every conversion here rounds
// to the nearest second. Local time is the process's time zone (TZ).
// Text forms are described in docs/date-time.md.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Local OLE date-time -> GMT, by the process's time zone, right across
// daylight-saving changes. A value <= 0 (no date) is returned unchanged.
// A local time that does not exist (skipped by a spring-forward change) is
// read as standard time; one that occurs twice is read as its first occurrence.
double ToGlobalTime(double localOle);
// GMT OLE date-time -> local. A value <= 0 is returned unchanged.
double ToLocalTime(double gmtOle);

// The stored text of a date-time: flag 1 gives the date only "YYYY-MM-DD",
// any other flag the date and time "YYYY-MM-DD HH:MM:SS" (24-hour clock).
// Both sort as text in time order, and the date-time form starts with the
// date form. A value <= 0 (no date) gives "".
std::string DateTimeToStringA(double value, int flag);

// Reads either text form (whatever the flag; the flag is kept for callers).
// Gives 0 for blank text and for unreadable text; use ParseDateTimeText to
// tell the two apart.
double StringToDateTimeA(std::string_view text, int flag);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (also with
// 'T' between date and time), surrounding blanks ignored. Gives 0 for blank
// text and nullopt for text that is not a valid date-time.
std::optional<double> ParseDateTimeText(std::string_view text);

// The day count in the user's locale (LC_TIME of the current C locale, as set
// by setlocale): long date ("%A, %B %d, %Y"-like), short date (D_FMT) and
// time (T_FMT). "" for a value <= 0.
std::string FormatLocaleLongDate(double ole);
std::string FormatLocaleShortDate(double ole);
std::string FormatLocaleTime(double ole);

// The day count formatted with an strftime format (seconds rounded). "" for a
// value <= 0 or an empty format.
std::string KXFormatDateTime(double ole, const std::string& strftimeFormat);

// The day count in one of the locale's standard forms: 0 short date and time,
// 1 long date, 2 short date, 3 time, 4 long date and time. "" for a value
// <= 0 or an unknown form.
std::string KXFormatDateTime(double ole, int form);

// The locale's short date format in strftime form (nl_langinfo(D_FMT)).
std::string KXGetShortDatePrefFormat();
// The locale's time format in strftime form (nl_langinfo(T_FMT)).
std::string KXGetTimePrefFormat();
// The locale's long date format in strftime form. The C library has no long
// date format, so it is built from the order of day, month and year in the
// short date format with weekday and month names ("%A, %B %-d, %Y" in en_US).
std::string KXGetLongDatePrefFormat();
// The short date format as a picture a user reads as a placeholder in an
// empty date box ("MM/DD/YYYY" in en_US).
std::string KXGetShortDatePicture();

// ISO 8601 UTC text "YYYY-MM-DDTHH:MM:SSZ" of a GMT day count ("" for <= 0),
// and back. The reader also takes a date only ("YYYY-MM-DD", midnight) and a
// numeric offset ("+01:00") instead of 'Z'; nullopt for anything else.
std::optional<double> OleFromIso8601Utc(std::string_view text);
std::string Iso8601UtcFromOle(double ole);

// Unix time (seconds since 1970-01-01 UTC) <-> GMT day count (whole seconds).
double OleFromUnix(std::int64_t seconds);
std::int64_t UnixFromOle(double ole);

// Calendar fields <-> day count. Fields out of range are normalised
// (month 13 is January of the next year). The reverse rounds to the second;
// for NaN, infinities and values past year 9999 it gives 1899-12-30 00:00:00.
double OleFromYmdHms(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
void YmdHmsFromOle(double ole, int& y, int& mo, int& d, int& h, int& mi, int& s);

}  // namespace platform
