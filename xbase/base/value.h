#pragma once
// A value of the expression language and of index keys.

#include <cstdint>
#include <string>

namespace xbase {

enum class ValueType : std::uint8_t { Character, Numeric, Date, Logical };

struct Value {
  ValueType type = ValueType::Character;
  std::string text;        // Character: bytes in the table's code page
  double number = 0.0;     // Numeric
  std::int64_t julian = 0; // Date: Julian day number; 0 is the blank date
  bool logical = false;    // Logical
  bool null = false;       // a field marked NULL (the value is then blank)

  static Value Char(std::string s) { Value v; v.type = ValueType::Character; v.text = std::move(s); return v; }
  static Value Num(double d) { Value v; v.type = ValueType::Numeric; v.number = d; return v; }
  static Value Date(std::int64_t j) { Value v; v.type = ValueType::Date; v.julian = j; return v; }
  static Value Bool(bool b) { Value v; v.type = ValueType::Logical; v.logical = b; return v; }
};

}  // namespace xbase
