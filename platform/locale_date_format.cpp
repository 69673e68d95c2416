// Date-times in the user's locale: the LC_TIME category of the C locale in
// force for the calling thread (set at start-up with setlocale, or for one
// thread with uselocale).
#include <langinfo.h>

#include <ctime>
#include <vector>

#include "platform/date_time.h"
#include "platform/ole_calendar.h"

namespace platform {
namespace {

// Fields come from SecondsFromOle, falling back to 0 seconds (1899-12-30 00:00) for a value it
// rejects, so callers check IsDate first. tm_isdst of -1 marks daylight saving as unknown; the
// struct goes to strftime as is, never normalised.
std::tm TmOf(double ole) {
  const calendar::Fields f = calendar::FieldsFromSeconds(calendar::SecondsFromOle(ole).value_or(0));
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_wday = f.weekday;
  tm.tm_yday = f.yearDay;
  tm.tm_isdst = -1;
  return tm;
}

// Each pass that yields 0 quadruples the buffer, four passes in all: a two-character format such
// as "%c" tries 96, 384, 1536 and 6144 bytes. A format whose result is really empty spends all
// four passes and gives empty text.
std::string Strftime(const std::string& format, const std::tm& tm) {
  if (format.empty()) return {};
  // strftime gives 0 both for "too small" and for an empty result; a result
  // never needs more than a few hundred bytes per format character.
  std::vector<char> buf(64 + format.size() * 16);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::size_t n = std::strftime(buf.data(), buf.size(), format.c_str(), &tm);
    if (n > 0) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
  return {};
}

// Zero and negative OLE values are not dates here, though SecondsFromOle accepts them, so
// 1899-12-30 and earlier format as empty text.
bool IsDate(double ole) { return ole > 0 && calendar::SecondsFromOle(ole).has_value(); }

}  // namespace

// The text nl_langinfo points to may be overwritten by later calls, so it is copied at once.
std::string KXGetShortDatePrefFormat() { return nl_langinfo(D_FMT); }

std::string KXGetTimePrefFormat() { return nl_langinfo(T_FMT); }

// Builds a long format in the short format's field order. With "%d/%m/%Y", day is 0, month 3 and
// year 6, so day comes before month and the result is "%A %-d %B %Y". "%Y-%m-%d" gives the
// year-first form. "%m/%d/%y", or a format with none of these conversions (all npos), gives the
// month-first form. Flags such as "%-d" or "%Ey" are skipped to reach their conversion letter.
std::string KXGetLongDatePrefFormat() {
  const std::string shortFormat = KXGetShortDatePrefFormat();
  // The order in which day, month and year first appear in the short format.
  std::size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
  for (std::size_t i = 0; i + 1 < shortFormat.size(); ++i) {
    if (shortFormat[i] != '%') continue;
    char c = shortFormat[i + 1];
    if (c == '-' || c == '_' || c == '0' || c == 'E' || c == 'O') {
      if (i + 2 >= shortFormat.size()) break;
      c = shortFormat[i + 2];
    }
    if ((c == 'd' || c == 'e') && day == std::string::npos) day = i;
    if ((c == 'm' || c == 'b' || c == 'B' || c == 'h') && month == std::string::npos) month = i;
    if ((c == 'y' || c == 'Y') && year == std::string::npos) year = i;
    if (c == 'D' && day == std::string::npos) month = i, day = i + 1, year = i + 2;
    if (c == 'F' && day == std::string::npos) year = i, month = i + 1, day = i + 2;
  }
  if (year < month && month < day) return "%A, %Y %B %-d";
  if (day < month) return "%A %-d %B %Y";
  return "%A, %B %-d, %Y";
}

// Turns conversions into letters and copies other characters, so "%d.%m.%Y" becomes "DD.MM.YYYY".
// Unknown conversions vanish, and a lone trailing '%' is kept.
std::string KXGetShortDatePicture() {
  const std::string format = KXGetShortDatePrefFormat();
  std::string picture;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      picture += format[i];
      continue;
    }
    char c = format[++i];
    if ((c == '-' || c == '_' || c == '0' || c == 'E' || c == 'O') && i + 1 < format.size())
      c = format[++i];
    switch (c) {
      case 'd': picture += "DD"; break;
      case 'e': picture += "D"; break;
      case 'm': picture += "MM"; break;
      case 'b': case 'h': picture += "MMM"; break;
      case 'B': picture += "MMMM"; break;
      case 'y': picture += "YY"; break;
      case 'Y': picture += "YYYY"; break;
      case 'D': picture += "MM/DD/YY"; break;
      case 'F': picture += "YYYY-MM-DD"; break;
      case '%': picture += '%'; break;
      default: break;  // nothing of a date picture
    }
  }
  return picture;
}

std::string KXFormatDateTime(double ole, const std::string& strftimeFormat) {
  if (!IsDate(ole)) return {};
  return Strftime(strftimeFormat, TmOf(ole));
}

// Forms 0 and 4 add the time only after a non-empty date, so a non-date gives empty text rather
// than a lone blank.
std::string KXFormatDateTime(double ole, int form) {
  switch (form) {
    case 0: {
      const std::string date = FormatLocaleShortDate(ole);
      return date.empty() ? date : date + " " + FormatLocaleTime(ole);
    }
    case 1: return FormatLocaleLongDate(ole);
    case 2: return FormatLocaleShortDate(ole);
    case 3: return FormatLocaleTime(ole);
    case 4: {
      const std::string date = FormatLocaleLongDate(ole);
      return date.empty() ? date : date + " " + FormatLocaleTime(ole);
    }
    default: return {};
  }
}

// The locale's formats are read anew on every call, so a later locale change applies at once.
std::string FormatLocaleLongDate(double ole) { return KXFormatDateTime(ole, KXGetLongDatePrefFormat()); }

std::string FormatLocaleShortDate(double ole) {
  return KXFormatDateTime(ole, KXGetShortDatePrefFormat());
}

std::string FormatLocaleTime(double ole) { return KXFormatDateTime(ole, KXGetTimePrefFormat()); }

}  // namespace platform
