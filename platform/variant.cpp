#include "platform/variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/date_time.h"

namespace platform {
namespace {

// Only space, tab, CR and LF are stripped; other whitespace is kept.
std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A scaled integer as exact decimal text, without trailing zeros after the point.
std::string ScaledToText(std::int64_t mantissa, int scale) {
  const bool negative = mantissa < 0;
  // Work on the unsigned magnitude so that the most negative value is safe.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(mantissa)
                                     : static_cast<std::uint64_t>(mantissa);
  // For example, (-12345, 4) gives "-1.2345", (5, 4) is padded to "0.0005", and (120000, 4) passes
  // through "12.0000" and trims to "12".
  std::string digits = std::to_string(magnitude);
  if (scale > 0) {
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, ".");
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  if (negative && digits != "0") digits.insert(0, "-");
  return digits;
}

// The six tags whose payload is an int64.
bool IsIntegerTag(VARTYPE vt) {
  return vt == VT_I1 || vt == VT_UI1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_INT;
}

}  // namespace

// --- UTF-8 / UTF-16 ----------------------------------------------------------

std::u16string Utf8ToWide(std::string_view s) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit (four bytes give two), so this reserve is
  // enough.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    } else {
      len = 0;  // stray continuation or invalid lead byte
    }
    if (len > 1) {
      // The length check comes first, so the loop never reads past a sequence truncated at the
      // end.
      bool ok = i + len <= s.size();
      // Masks the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
      char32_t v = c & (0x7F >> len);
      for (std::size_t k = 1; ok && k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (cc & 0x3F);
      }
      static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
      // surrogates. Any of these gives U+FFFD for the lead byte alone, and decoding resumes at the
      // next byte.
      if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
      } else {
        len = 1;
      }
    }
    if (len == 0) len = 1;
    i += len;
    // For example, U+1F600 becomes D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string WideToUtf8(std::u16string_view w) {
  std::string out;
  out.reserve(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    char32_t cp = w[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // unpaired surrogate
    }
    AppendUtf8(cp, out);
  }
  return out;
}

// --- Numbers -------------------------------------------------------------------

double DecimalToDouble(DECIMAL d) {
  // For example, {12345, 2} gives 123.45.
  return static_cast<double>(d.mantissa) / std::pow(10.0, d.scale);
}

// Currency is fixed point with four decimals; int64 12345 is 1.2345.
double CyToDouble(CY c) { return static_cast<double>(c.int64) / 10000.0; }

std::optional<CY> CyFromDouble(double v) {
  const double scaled = std::round(v * 10000.0);
  // The ±9.2e18 bound stays inside int64 range, so the cast cannot overflow. NaN and infinities
  // fail.
  if (!std::isfinite(scaled) || scaled >= 9.2e18 || scaled <= -9.2e18) return std::nullopt;
  return CY{static_cast<std::int64_t>(scaled)};
}

std::optional<double> ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  // from_chars rejects a leading '+', so it is dropped here. The whole trimmed text must be
  // consumed, so "12abc" fails. "inf" and "nan" parse but are rejected as not finite.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatNumber(double v) {
  if (v == 0) return "0";  // also for -0
  char buffer[64];
  // to_chars gives the shortest text that reads back exactly; for example, 0.1 gives "0.1" and
  // 1e10 gives "1e+10".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  // Whole numbers up to 15 digits read better without an exponent.
  if (text.find('e') != std::string::npos && std::fabs(v) < 1e15 && v == std::trunc(v)) {
    // The cast is in range because |v| < 1e15; 1e10 becomes "10000000000".
    text = std::to_string(static_cast<std::int64_t>(v));
  }
  return text;
}

// --- PropertyBag -------------------------------------------------------------

std::optional<Variant> PropertyBag::GetProperty(std::string_view name) const {
  // A linear search for the first name that matches ignoring ASCII case; the caller gets its own
  // copy of the value.
  for (const auto& [key, value] : properties_) {
    if (EqualsIgnoringAsciiCase(key, name)) return *value;
  }
  return std::nullopt;
}

bool PropertyBag::PutProperty(std::string_view name, const Variant& value) {
  for (auto& [key, stored] : properties_) {
    if (EqualsIgnoringAsciiCase(key, name)) {
      // The stored Variant is const, so a put replaces the pointer. The key keeps the spelling it
      // was first stored with.
      stored = std::make_shared<const Variant>(value);
      return true;
    }
  }
  // A new name is appended, so names stay in insertion order.
  properties_.emplace_back(std::string(name), std::make_shared<const Variant>(value));
  return true;
}

std::vector<std::string> PropertyBag::GetPropertyNames() const {
  std::vector<std::string> names;
  names.reserve(properties_.size());
  for (const auto& entry : properties_) names.push_back(entry.first);
  return names;
}

// --- Variant -----------------------------------------------------------------

Variant Variant::Null() { return Variant(VT_NULL, std::monostate{}); }
Variant Variant::I1(std::int8_t v) { return Variant(VT_I1, std::int64_t{v}); }
Variant Variant::UI1(std::uint8_t v) { return Variant(VT_UI1, std::int64_t{v}); }
Variant Variant::I2(std::int16_t v) { return Variant(VT_I2, std::int64_t{v}); }
Variant Variant::I4(std::int32_t v) { return Variant(VT_I4, std::int64_t{v}); }
Variant Variant::Int(std::int32_t v) { return Variant(VT_INT, std::int64_t{v}); }
Variant Variant::I8(std::int64_t v) { return Variant(VT_I8, v); }
// The float is widened to double, so R4 and R8 holding the same float value differ only by tag.
Variant Variant::R4(float v) { return Variant(VT_R4, static_cast<double>(v)); }
Variant Variant::R8(double v) { return Variant(VT_R8, v); }
Variant Variant::Cy(CY v) { return Variant(VT_CY, v); }
Variant Variant::Decimal(DECIMAL v) {
  // The scale is capped at 28 and the mantissa is left unchanged.
  v.scale = std::min<std::uint8_t>(v.scale, 28);
  return Variant(VT_DECIMAL, v);
}
Variant Variant::Date(double ole) { return Variant(VT_DATE, ole); }
Variant Variant::Bool(bool v) { return Variant(VT_BOOL, v); }
Variant Variant::Bstr(std::string_view utf8) { return Variant(VT_BSTR, BSTR(utf8)); }
Variant Variant::Dispatch(std::shared_ptr<IDispatch> object) {
  return Variant(VT_DISPATCH, std::move(object));
}

bool Variant::IsInteger() const { return IsIntegerTag(vt_); }
bool Variant::IsNumeric() const {
  return IsInteger() || vt_ == VT_R4 || vt_ == VT_R8 || vt_ == VT_CY || vt_ == VT_DECIMAL;
}

std::int64_t Variant::IntegerValue() const {
  const auto* v = std::get_if<std::int64_t>(&payload_);
  // Each accessor returns 0, false, an empty BSTR or a null pointer when the payload holds another
  // type. For example, IntegerValue on an R8 gives 0.
  return v ? *v : 0;
}
double Variant::DoubleValue() const {
  const auto* v = std::get_if<double>(&payload_);
  return v ? *v : 0.0;
}
CY Variant::CyValue() const {
  const auto* v = std::get_if<CY>(&payload_);
  return v ? *v : CY{};
}
DECIMAL Variant::DecimalValue() const {
  const auto* v = std::get_if<DECIMAL>(&payload_);
  return v ? *v : DECIMAL{};
}
bool Variant::BoolValue() const {
  const auto* v = std::get_if<bool>(&payload_);
  return v ? *v : false;
}
const BSTR& Variant::BstrValue() const {
  // A static empty value, so a valid reference can be returned for any variant.
  static const BSTR kEmpty;
  const auto* v = std::get_if<BSTR>(&payload_);
  return v ? *v : kEmpty;
}
const std::shared_ptr<IDispatch>& Variant::DispatchValue() const {
  static const std::shared_ptr<IDispatch> kNone;
  const auto* v = std::get_if<std::shared_ptr<IDispatch>>(&payload_);
  return v ? *v : kNone;
}

std::optional<std::string> Variant::ToText() const {
  switch (vt_) {
    case VT_EMPTY: return std::string();
    case VT_BSTR: return BstrValue();
    case VT_BOOL: return std::string(BoolValue() ? "True" : "False");
    case VT_R4:
    case VT_R8: return FormatNumber(DoubleValue());
    case VT_CY: return ScaledToText(CyValue().int64, 4);
    case VT_DECIMAL: return ScaledToText(DecimalValue().mantissa, DecimalValue().scale);
    case VT_DATE: {
      const double ole = DoubleValue();
      // A date without a time of day reads as the date alone.
      return DateTimeToStringA(ole, ole == std::floor(ole) ? 1 : 0);
    }
    default:
      if (IsInteger()) return std::to_string(IntegerValue());
      // Null and dispatch values have no text.
      return std::nullopt;  // null, dispatch
  }
}

std::optional<double> Variant::ToDouble() const {
  switch (vt_) {
    case VT_EMPTY: return 0.0;
    case VT_BSTR: return ParseNumber(BstrValue());
    // True maps to -1, not 1.
    case VT_BOOL: return BoolValue() ? -1.0 : 0.0;
    case VT_R4:
    case VT_R8:
    // A date converts as its OLE day count.
    case VT_DATE: return DoubleValue();
    case VT_CY: return CyToDouble(CyValue());
    case VT_DECIMAL: return DecimalToDouble(DecimalValue());
    default:
      if (IsInteger()) return static_cast<double>(IntegerValue());
      return std::nullopt;
  }
}

std::optional<std::int64_t> Variant::ToInt64() const {
  if (IsInteger()) return IntegerValue();
  if (vt_ == VT_CY) {
    // Round half away from zero on the exact fixed-point value.
    const std::int64_t v = CyValue().int64;
    std::int64_t whole = v / 10000;
    const std::int64_t rest = v % 10000;
    // Halves round away from zero on the exact value. 25000 (2.5) gives 3, -25000 gives -3, and
    // 14999 gives 1.
    if (rest >= 5000) ++whole;
    if (rest <= -5000) --whole;
    return whole;
  }
  const auto d = ToDouble();
  if (!d) return std::nullopt;
  // std::round also rounds halves away from zero, so 2.5 gives 3. The bound that follows keeps the
  // cast inside int64.
  const double r = std::round(*d);
  if (r >= 9.2e18 || r <= -9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

std::optional<bool> Variant::ToBool() const {
  if (vt_ == VT_BOOL) return BoolValue();
  if (vt_ == VT_BSTR) {
    const std::string_view t = TrimBlanks(BstrValue());
    // "true" and "false" in any case are accepted. Other text goes through ParseNumber, so " 0 "
    // is false and "yes" fails.
    if (EqualsIgnoringAsciiCase(t, "true")) return true;
    if (EqualsIgnoringAsciiCase(t, "false")) return false;
  }
  const auto d = ToDouble();
  if (!d) return std::nullopt;
  return *d != 0.0;
}

std::optional<double> Variant::ToDate() const {
  if (vt_ == VT_BSTR) {
    const std::string_view t = TrimBlanks(BstrValue());
    if (auto parsed = ParseDateTimeText(t)) return *parsed;
    return ParseNumber(t);
  }
  return ToDouble();
}

std::optional<Variant> Variant::ChangeType(VARTYPE target) const {
  // The same tag returns an unchanged copy.
  if (target == vt_) return *this;
  const auto integer = [&](std::int64_t lo, std::int64_t hi, auto make) -> std::optional<Variant> {
    const auto v = ToInt64();
    // Out-of-range values fail rather than wrap. For example, 300 to VT_UI1 fails, and 2.5 to
    // VT_I4 gives 3.
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return make(*v);
  };
  switch (target) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Null();
    case VT_BSTR: {
      auto t = ToText();
      if (!t) return std::nullopt;
      return Bstr(*t);
    }
    case VT_R8: {
      auto d = ToDouble();
      if (!d) return std::nullopt;
      return R8(*d);
    }
    case VT_R4: {
      auto d = ToDouble();
      // Only overflow fails; precision lost to float is accepted.
      if (!d || std::fabs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
      return R4(static_cast<float>(*d));
    }
    case VT_DATE: {
      auto d = ToDate();
      if (!d) return std::nullopt;
      return Date(*d);
    }
    case VT_BOOL: {
      auto b = ToBool();
      if (!b) return std::nullopt;
      return Bool(*b);
    }
    case VT_CY: {
      if (vt_ == VT_BSTR) {
        // Keep exact decimal text exact rather than passing through a double.
        auto d = ParseNumber(BstrValue());
        if (!d) return std::nullopt;
        // Text is rounded to four decimals, so "1.23456" becomes 12346, which is 1.2346.
        auto cy = CyFromDouble(*d);
        if (!cy) return std::nullopt;
        return Cy(*cy);
      }
      auto d = ToDouble();
      if (!d) return std::nullopt;
      auto cy = CyFromDouble(*d);
      if (!cy) return std::nullopt;
      return Cy(*cy);
    }
    case VT_DECIMAL: {
      // Currency maps exactly: 1.5 becomes {15000, 4}, with no trailing-zero trimming.
      if (vt_ == VT_CY) return Decimal(DECIMAL{CyValue().int64, 4});
      if (IsInteger()) return Decimal(DECIMAL{IntegerValue(), 0});
      auto d = ToDouble();
      if (!d) return std::nullopt;
      // Up to 8 decimals through a double; enough for the values tables hold.
      const double scaled = std::round(*d * 1e8);
      if (std::fabs(scaled) >= 9.2e18) return std::nullopt;
      DECIMAL dec{static_cast<std::int64_t>(scaled), 8};
      // Trailing zeros are trimmed. 2.5 goes from {250000000, 8} to {25, 1}.
      while (dec.scale > 0 && dec.mantissa % 10 == 0) {
        dec.mantissa /= 10;
        --dec.scale;
      }
      return Decimal(dec);
    }
    case VT_I1: return integer(INT8_MIN, INT8_MAX, [](std::int64_t v) { return I1(static_cast<std::int8_t>(v)); });
    case VT_UI1: return integer(0, UINT8_MAX, [](std::int64_t v) { return UI1(static_cast<std::uint8_t>(v)); });
    case VT_I2: return integer(INT16_MIN, INT16_MAX, [](std::int64_t v) { return I2(static_cast<std::int16_t>(v)); });
    case VT_I4: return integer(INT32_MIN, INT32_MAX, [](std::int64_t v) { return I4(static_cast<std::int32_t>(v)); });
    case VT_INT: return integer(INT32_MIN, INT32_MAX, [](std::int64_t v) { return Int(static_cast<std::int32_t>(v)); });
    case VT_I8: return integer(INT64_MIN, INT64_MAX, [](std::int64_t v) { return I8(v); });
    default: return std::nullopt;
  }
}

bool operator==(const Variant& a, const Variant& b) {
  // Both the tag and the payload must match, so I4(1) and I8(1) are unequal.
  return a.vt_ == b.vt_ && a.payload_ == b.payload_;
}

}  // namespace platform
