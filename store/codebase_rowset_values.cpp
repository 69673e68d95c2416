// Conversions between the texts a table stores and the rowset's values.

#include <cmath>
#include <cstdio>

#include "platform/date_time.h"
#include "platform/ole_calendar.h"
#include "store/codebase_rowset_parts.h"

namespace CodeBaseRowset {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return !VirtualRowset::NoCaseLess{}(a, b) && !VirtualRowset::NoCaseLess{}(b, a);
}

// A text read from the table as a value, its blanks trimmed when asked. The
// text is moved into the value: a walk reads many long texts.
Variable TextValue(std::string text, bool trim) {
  if (trim) {
    const std::string_view trimmed = Trim(text);
    const auto leading = static_cast<std::size_t>(trimmed.data() - text.data());
    text.resize(leading + trimmed.size());
    text.erase(0, leading);
  }
  return Variable(std::move(text));
}

// "CCYYMMDD" of a stored date field -> a date value; blank or invalid -> empty.
Variable DateFromStored(std::string_view text) {
  text = Trim(text);
  if (text.size() != 8) return {};
  int y = 0, m = 0, d = 0;
  if (std::sscanf(std::string(text).c_str(), "%4d%2d%2d", &y, &m, &d) != 3) return {};
  const std::int64_t julian = platform::calendar::JulianFromYmd(y, m, d);
  if (julian == 0) return {};
  return Variable::Date(static_cast<double>(julian - kOleJulianBase));
}

// A date value -> "CCYYMMDD"; "" for no date.
std::string StoredFromDate(double ole) {
  if (!(ole > 0) || !std::isfinite(ole)) return {};
  int y = 0, m = 0, d = 0;
  platform::calendar::YmdFromJulian(static_cast<std::int64_t>(std::floor(ole)) + kOleJulianBase, y, m, d);
  return platform::calendar::FormatCcyymmdd(y, m, d);
}

// The value of a numeric field's trimmed text: a number when the text is one
// (integer, currency for up to four decimals, else double), else the text.
Variable NumberFromStored(std::string_view text) {
  if (text.empty()) return Variable(0);
  int decimals = -1;
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0) return Variable(text);
      decimals = 0;
    } else if (c == '-') {
      continue;
    } else if (c >= '0' && c <= '9') {
      if (decimals >= 0) ++decimals;
    } else {
      return Variable(text);
    }
  }
  const auto number = platform::ParseNumber(text);
  if (!number) return Variable(text);
  if (decimals < 0) {
    if (*number >= -2147483648.0 && *number <= 2147483647.0) {
      return Variable(platform::Variant::I4(static_cast<std::int32_t>(*number)));
    }
    if (std::fabs(*number) < 9e15) return Variable(static_cast<std::int64_t>(*number));
    return Variable(*number);
  }
  if (decimals <= 4) {
    if (auto cy = platform::CyFromDouble(*number)) return Variable(platform::Variant::Cy(*cy));
  }
  return Variable(*number);
}

bool LogicalFromValue(const Variable& value) {
  if (value.IsText()) {
    const char c = value.GetString()[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '*';
  }
  if (value.Type() == platform::VT_BOOL || value.IsNumeric()) return value.ToDouble() != 0.0;
  return false;
}

double DateFromValue(const Variable& value) {
  if (value.IsBlank()) return 0;
  if (value.IsText()) {
    const std::string_view text = Trim(value.GetString());
    if (auto parsed = platform::ParseDateTimeText(text)) return *parsed;
    const Variable stored = DateFromStored(text);  // "CCYYMMDD"
    return stored.IsEmpty() ? 0 : stored.ToDouble();
  }
  return value.ToDouble();
}

xbase::ValueType ExpressionTypeOf(VARTYPE type) {
  switch (type) {
    case platform::VT_DATE: return xbase::ValueType::Date;
    case platform::VT_BOOL: return xbase::ValueType::Logical;
    case platform::VT_I1: case platform::VT_UI1: case platform::VT_I2: case platform::VT_I4:
    case platform::VT_I8: case platform::VT_INT: case platform::VT_R4: case platform::VT_R8:
    case platform::VT_CY: case platform::VT_DECIMAL:
      return xbase::ValueType::Numeric;
    default: return xbase::ValueType::Character;
  }
}

}  // namespace CodeBaseRowset
