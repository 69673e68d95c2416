/*
 * Converts issue date-times between local OLE day counts, the GMT text that is stored, and display
 * text. Zero, negative and NaN day counts are all treated as no date.
 */
#include "store/issue_dates.h"

#include "platform/date_time.h"

namespace {
constexpr double kNoDateLimit = 61.0;
}

std::string LocalDateTimeToStoredText(double localOle) {
  // The negated test also catches NaN, so a NaN and any value of 0 or less are stored as blank.
  if (!(localOle > 0)) return {};
  return platform::DateTimeToStringA(platform::ToGlobalTime(localOle), 0);
}

double StoredTextToGmtDateTime(std::string_view stored) { return platform::StringToDateTimeA(stored, 0); }

double StoredTextToLocalDateTime(std::string_view stored) {
  const double gmt = StoredTextToGmtDateTime(stored);
  // A blank or unreadable text reads as 0 and stays 0 rather than being shifted by the zone
  // offset.
  return gmt > 0 ? platform::ToLocalTime(gmt) : 0.0;
}

std::string VariableToLocalDateTime(const VariantVariable::Variable& value, const std::string& format) {
  double local = 0;
  switch (value.Type()) {
    case platform::VT_DATE: {
      const double gmt = value.ToDouble();
      if (!(gmt > 0)) return {};
      local = platform::ToLocalTime(gmt);
      break;
    }
    case platform::VT_R8:
    case platform::VT_R4:
      local = value.ToDouble();
      // Only floating values face the 61.0 limit; a VT_DATE value needs only to be positive.
      if (!(local > kNoDateLimit)) return {};
      break;
    default: return {};
  }
  return platform::KXFormatDateTime(local, format);
}

std::string GMTDateTimeToSystemRegionLocaleDateTime(double value, int toLocal, int withTime) {
  if (!(value > kNoDateLimit)) return {};
  const double shown = toLocal ? platform::ToLocalTime(value) : value;
  std::string text = platform::FormatLocaleLongDate(shown);
  if (withTime) text += " " + platform::FormatLocaleTime(shown);
  return text;
}
