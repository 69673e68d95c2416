#pragma once
// Date-times of issue records. A date-time is an OLE day count; it is stored
// as the host's date-time text in GMT, and shown in local time. Values of
// 61.0 or less (up to 1 March 1900) count as no date in the display functions.

#include <string>
#include <string_view>

#include "store/variant_variable.h"

// The text to store for a local date-time (converted to GMT); "" for no date.
std::string LocalDateTimeToStoredText(double localOle);
// The local date-time of a stored text; 0 for blank or unreadable text.
double StoredTextToLocalDateTime(std::string_view stored);
// The GMT day count of a stored text, unconverted; 0 for blank or unreadable text.
double StoredTextToGmtDateTime(std::string_view stored);

// A date-time value formatted as local time with an strftime-style format.
// A date value (VT_DATE) is GMT and is converted; a floating value is local
// already and must exceed 61.0; empty, null, non-positive and other values
// give "".
std::string VariableToLocalDateTime(const VariantVariable::Variable& value, const std::string& format);

// A stored GMT date-time in the user's regional form: the long date and, when
// `withTime` is non-zero, a blank and the time; converted to local time first
// when `toLocal` is non-zero. "" for no date.
std::string GMTDateTimeToSystemRegionLocaleDateTime(double value, int toLocal, int withTime);
