#pragma once
// VARIANT values and BSTR texts as the module passes them between its own
// parts and the host's scripts: a type tag and a payload, with the usual
// conversions between numbers, dates, booleans and text.
//
// BSTR is an owned UTF-8 string here; a wide (UTF-16) text is converted on the
// way in and out. Nothing is freed by hand: clearing or destroying a value
// releases what it holds.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using VARTYPE = std::uint16_t;

// Type tags, numbered as the host numbers them.
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_DECIMAL = 14;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_LPSTR = 30;
inline constexpr VARTYPE VT_LPWSTR = 31;

// A text value: UTF-8, owned.
using BSTR = std::string;

// UTF-8 <-> UTF-16. Malformed sequences become U+FFFD; never fails.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// Currency: a fixed-point number with four decimals (value * 10000).
struct CY {
  std::int64_t int64 = 0;
  friend bool operator==(const CY&, const CY&) = default;
};

// A decimal number: mantissa / 10^scale (scale 0..28).
struct DECIMAL {
  std::int64_t mantissa = 0;
  std::uint8_t scale = 0;
  friend bool operator==(const DECIMAL&, const DECIMAL&) = default;
};

class Variant;

// An automation object as the module sees one: a bag of named properties.
// Names compare without regard to case.
class IDispatch {
 public:
  virtual ~IDispatch() = default;
  // The property's value; nullopt when the object has no such property.
  virtual std::optional<Variant> GetProperty(std::string_view name) const = 0;
  // Sets (or adds) a property. False when the object refuses it.
  virtual bool PutProperty(std::string_view name, const Variant& value) = 0;
  // The property names in the order they were first set.
  virtual std::vector<std::string> GetPropertyNames() const = 0;
};

// The plain implementation of IDispatch: properties kept in insertion order.
class PropertyBag : public IDispatch {
 public:
  std::optional<Variant> GetProperty(std::string_view name) const override;
  bool PutProperty(std::string_view name, const Variant& value) override;
  std::vector<std::string> GetPropertyNames() const override;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<const Variant>>> properties_;
};

// A VARIANT. Integer types (VT_I1, VT_UI1, VT_I2, VT_I4, VT_I8, VT_INT) keep
// their value as a 64-bit integer cut to the type's range when made.
class Variant {
 public:
  Variant() = default;  // VT_EMPTY

  static Variant Null();
  static Variant I1(std::int8_t v);
  static Variant UI1(std::uint8_t v);
  static Variant I2(std::int16_t v);
  static Variant I4(std::int32_t v);
  static Variant Int(std::int32_t v);
  static Variant I8(std::int64_t v);
  static Variant R4(float v);
  static Variant R8(double v);
  static Variant Cy(CY v);
  static Variant Decimal(DECIMAL v);
  static Variant Date(double ole);
  static Variant Bool(bool v);
  static Variant Bstr(std::string_view utf8);
  static Variant Dispatch(std::shared_ptr<IDispatch> object);

  VARTYPE vt() const { return vt_; }
  bool IsEmpty() const { return vt_ == VT_EMPTY; }
  bool IsNull() const { return vt_ == VT_NULL; }
  bool IsInteger() const;   // I1, UI1, I2, I4, I8, INT
  bool IsNumeric() const;   // the integers, R4, R8, CY, DECIMAL

  // Payload access; each gives the neutral value (0, false, "", null) when
  // the tag does not match.
  std::int64_t IntegerValue() const;   // the integer types
  double DoubleValue() const;          // R4, R8, DATE
  CY CyValue() const;
  DECIMAL DecimalValue() const;
  bool BoolValue() const;
  const BSTR& BstrValue() const;
  const std::shared_ptr<IDispatch>& DispatchValue() const;

  // Conversions, as the host converts values between types. Empty converts to
  // "" / 0 / false; null and dispatch objects convert to nothing (nullopt);
  // text converts to a number only when the whole text (blanks around it
  // allowed) is one, and to a date when it is a date-time in the stored text
  // form. Numbers become text in their shortest exact form; booleans "True" /
  // "False"; dates their stored text form.
  std::optional<std::string> ToText() const;
  std::optional<double> ToDouble() const;
  std::optional<std::int64_t> ToInt64() const;  // rounds to the nearest whole number
  std::optional<bool> ToBool() const;           // text "True"/"False" (any case) or a number
  std::optional<double> ToDate() const;         // an OLE day count
  // The value converted to another type; nullopt when it does not convert.
  std::optional<Variant> ChangeType(VARTYPE target) const;

  // Back to VT_EMPTY, releasing what the value held.
  void Clear() { *this = Variant(); }

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  using Payload = std::variant<std::monostate, std::int64_t, double, CY, DECIMAL, bool, BSTR,
                               std::shared_ptr<IDispatch>>;
  Variant(VARTYPE vt, Payload payload) : vt_(vt), payload_(std::move(payload)) {}

  VARTYPE vt_ = VT_EMPTY;
  Payload payload_;
};

// Decimal and currency helpers.
double DecimalToDouble(DECIMAL d);
double CyToDouble(CY c);
// Nearest currency value; nullopt when out of range.
std::optional<CY> CyFromDouble(double v);

// Parses a whole text as a number (C locale, blanks around allowed); nullopt
// for anything else.
std::optional<double> ParseNumber(std::string_view text);
// The shortest text that reads back as exactly `v` ("12.5", "3", "-0.25").
std::string FormatNumber(double v);

}  // namespace platform
