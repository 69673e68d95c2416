#pragma once
// The value type of the rowset layer: a VARIANT plus four string forms of its
// own, so that the texts that dominate tables are held without going through
// a BSTR.
//
//   VT_LPSTR (30)          narrow (UTF-8) text on the heap, owned
//   VT_LPWSTR (31)         wide (UTF-16) text on the heap, owned
//   kShortString (4094)    narrow text of at most 13 bytes, inside the value
//   kShortWideString (4095) wide text of at most 6 units, inside the value
//
// A text of 13 bytes or fewer is kept in the short form, a longer one as
// VT_LPSTR. Reading any value as narrow text is cheap for those forms; other
// values are converted once and the result kept in a conversion cache that
// copies of the value share.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/variant.h"

namespace VariantVariable {

using platform::VARTYPE;

inline constexpr VARTYPE kShortString = 4094;
inline constexpr VARTYPE kShortWideString = 4095;

class Variable {
 public:
  Variable() = default;  // VT_EMPTY
  Variable(const platform::Variant& value);       // NOLINT: a VARIANT is a value
  Variable(std::string_view text) : value_(Narrow(text)) {}  // NOLINT: short form or VT_LPSTR
  Variable(const char* text) : Variable(std::string_view(text ? text : "")) {}  // NOLINT
  Variable(const std::string& text) : Variable(std::string_view(text)) {}       // NOLINT
  // Takes a long text over without copying it.
  Variable(std::string&& text) : value_(Narrow(std::move(text))) {}  // NOLINT: short form or VT_LPSTR
  Variable(std::u16string_view wide);             // NOLINT: kShortWideString or VT_LPWSTR
  Variable(int value) : Variable(platform::Variant::I4(value)) {}               // NOLINT
  Variable(std::int64_t value) : Variable(platform::Variant::I8(value)) {}      // NOLINT
  Variable(double value) : Variable(platform::Variant::R8(value)) {}            // NOLINT
  // Only a real bool: pointers must not turn into booleans.
  template <typename B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
  Variable(B value) : Variable(platform::Variant::Bool(value)) {}               // NOLINT
  Variable(const char16_t* wide) : Variable(std::u16string_view(wide ? wide : u"")) {}  // NOLINT

  static Variable Date(double ole) { return Variable(platform::Variant::Date(ole)); }
  static Variable Null() { return Variable(platform::Variant::Null()); }

  // The shared empty value (VT_EMPTY), returned where a column does not exist.
  static const Variable& Empty();

  // The type tag: a VARIANT type, or one of the four string forms.
  VARTYPE Type() const;
  bool IsEmpty() const { return Type() == platform::VT_EMPTY; }
  bool IsNull() const { return Type() == platform::VT_NULL; }
  // Empty, null, or a text of no characters.
  bool IsBlank() const;
  // Any of the text forms (VT_BSTR included).
  bool IsText() const;
  bool IsNumeric() const;

  // The value as narrow (UTF-8) text. The pointer stays valid while the value
  // is neither changed nor destroyed. A value that does not convert to text
  // (null, a dispatch object) gives "".
  const char* GetString() const;
  std::string ToString() const { return GetString(); }
  // The value as a number: 0 when it does not convert.
  double ToDouble() const;
  std::int64_t ToInteger() const;
  // The value as a standard VARIANT (the string forms become VT_BSTR).
  platform::Variant ToVariant() const;

  // Back to VT_EMPTY, releasing any heap text.
  void Clear();

  // Same type tag and same payload (texts byte for byte).
  friend bool operator==(const Variable& a, const Variable& b);

 private:
  struct ShortNarrow {
    std::array<char, 14> bytes{};  // text and its terminating zero
    friend bool operator==(const ShortNarrow&, const ShortNarrow&) = default;
  };
  struct ShortWide {
    std::array<char16_t, 7> units{};
    friend bool operator==(const ShortWide&, const ShortWide&) = default;
  };
  struct HeapNarrow {
    std::string text;
    friend bool operator==(const HeapNarrow&, const HeapNarrow&) = default;
  };
  struct HeapWide {
    std::u16string text;
    friend bool operator==(const HeapWide&, const HeapWide&) = default;
  };
  // The narrow text of a converted value, shared by copies of the value.
  struct ConversionCache {
    platform::BSTR bstr;
  };

  using Storage = std::variant<platform::Variant, ShortNarrow, HeapNarrow, ShortWide, HeapWide>;
  // The storage of a narrow text, built in place: the rowsets make one per
  // field read.
  static Storage Narrow(std::string_view text);
  static Storage Narrow(std::string&& text);

  Storage value_;
  mutable std::shared_ptr<ConversionCache> cache_;
};

}  // namespace VariantVariable
