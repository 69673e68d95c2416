/*
 * Turns typed values and seek texts into key bytes whose bytewise order is the value order.
 * Numbers and dates go through OrderedDouble (8 bytes) or, for numeric tags with 4-byte keys,
 * OrderedInt32. Character values are blank-padded or cut to the key length, and logicals become
 * "T" or "F". The TagInfo overloads put a marker byte in front for nullable tags, 0x00 before
 * 0x80, so NULL keys sort first, and encode the rest with ValueKeyLength. Seek texts are parsed
 * from strings, and any that do not parse throw kErrType.
 */
#include "xbase/index/index_key.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "xbase/base/error.h"

namespace xbase {
namespace {

// The double's bits, big-endian, with the sign bit flipped for positives
// and all bits inverted for negatives: the bytes then sort as the numbers do.
std::string OrderedDouble(double d) {
  if (std::isnan(d)) throw Error(kErrType, "an index key cannot hold a value that is not a number");
  if (d == 0.0) d = 0.0;  // -0.0 and 0.0 are one key
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  // Worked: 1.0 is 0x3FF0000000000000, and flipping the sign bit gives 0xBFF0…; -1.0 is
  // 0xBFF0000000000000, and inverting it gives 0x400FFF…, so -1 sorts before 1. A larger negative
  // has larger magnitude bits, which become smaller once inverted.
  bits = (bits >> 63) != 0 ? ~bits : bits ^ (1ull << 63);
  std::string key(8, '\0');
  // The most significant byte goes first, so a bytewise compare matches the numeric compare.
  for (int i = 0; i < 8; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

// A whole number as 4 bytes, big-endian, with the sign bit flipped: the key
// form of tags on integer fields (key length 4).
std::string OrderedInt32(double d) {
  if (std::isnan(d)) throw Error(kErrType, "an index key cannot hold a value that is not a number");
  // Clamping first keeps the int32 cast defined: 3e9 becomes 2147483647. std::round sends halves
  // away from zero, so 2.5 becomes 3.
  const double r = std::round(std::clamp(d, -2147483648.0, 2147483647.0));
  // Worked: -1 is 0xFFFFFFFF and becomes 0x7FFFFFFF; 0 becomes 0x80000000; so -1 sorts before 0.
  const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(r)) ^ 0x80000000u;
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (24 - 8 * i));
  return key;
}

// Numbers of a tag: 8-byte doubles, or 4-byte integers for tags whose keys
// are 4 bytes long.
std::string OrderedNumber(double d, int keyLength) { return keyLength == 4 ? OrderedInt32(d) : OrderedDouble(d); }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Gregorian date to Julian day number, counting from March so the leap day falls at the year's
// end. Worked for 2000-01-01: a=1, y=6799, m=10, which gives 1+306+2481635+1699-67+16-32045 =
// 2451545.
std::int64_t JulianDay(int year, int month, int day) {
  const int a = (14 - month) / 12;
  const std::int64_t y = std::int64_t(year) + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

const char* TypeName(ValueType t) {
  switch (t) {
    case ValueType::Character: return "character";
    case ValueType::Numeric: return "numeric";
    case ValueType::Date: return "date";
    case ValueType::Logical: return "logical";
  }
  return "unknown";
}

}  // namespace

KeyType KeyTypeOf(ValueType type) {
  switch (type) {
    case ValueType::Numeric: return KeyType::Numeric;
    case ValueType::Date: return KeyType::Date;
    case ValueType::Logical: return KeyType::Logical;
    case ValueType::Character: break;
  }
  return KeyType::Character;
}

std::string EncodeKey(const Value& value, KeyType type, int keyLength) {
  // A Character value for a numeric tag, for example, throws here rather than producing a key of
  // the wrong form.
  if (KeyTypeOf(value.type) != type) {
    throw Error(kErrType, std::string("a ") + TypeName(value.type) + " value cannot be a key of a tag of type " +
                              static_cast<char>(type));
  }
  switch (type) {
    case KeyType::Numeric: return OrderedNumber(value.number, keyLength);
    case KeyType::Date: return OrderedDouble(static_cast<double>(value.julian));
    case KeyType::Logical: return value.logical ? "T" : "F";
    case KeyType::Character: break;
  }
  std::string key = value.text;
  // A keyLength of zero or less yields an empty key.
  key.resize(static_cast<std::size_t>(keyLength > 0 ? keyLength : 0), ' ');
  return key;
}

constexpr char kNullMarker = 0x00;
constexpr char kValueMarker = static_cast<char>(0x80);

std::string EncodeKey(const Value& value, const TagInfo& tag) {
  if (!tag.nullable) return EncodeKey(value, tag.keyType, tag.keyLength);
  // A NULL value still encodes its value part behind the 0x00 marker.
  return (value.null ? kNullMarker : kValueMarker) + EncodeKey(value, tag.keyType, tag.ValueKeyLength());
}

std::string EncodeSeekKey(std::string_view text, const TagInfo& tag) {
  if (!tag.nullable) return EncodeSeekKey(text, tag.keyType, tag.keyLength);
  return kValueMarker + EncodeSeekKey(text, tag.keyType, tag.ValueKeyLength());
}

std::string EncodeSeekKey(std::string_view text, KeyType type, int keyLength) {
  switch (type) {
    case KeyType::Character:
      // The seek text is cut but never padded, so "ab" sorts before the stored key "ab " and every
      // other key that begins with it.
      return std::string(text.substr(0, static_cast<std::size_t>(keyLength > 0 ? keyLength : 0)));
    case KeyType::Numeric: {
      std::string_view t = TrimBlanks(text);
      // A blank numeric seek text seeks zero.
      if (t.empty()) return OrderedNumber(0.0, keyLength);
      // std::from_chars does not accept a leading '+', so it is dropped here.
      if (t.front() == '+') t.remove_prefix(1);
      double d = 0.0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      // Rejects trailing text ("12abc"), out-of-range results and the infinities.
      if (ec != std::errc() || end != t.data() + t.size() || std::isnan(d) || std::isinf(d)) {
        throw Error(kErrType, "\"" + std::string(text) + "\" is not a number to seek");
      }
      return OrderedNumber(d, keyLength);
    }
    case KeyType::Date: {
      std::string_view t = TrimBlanks(text);
      // A date key is always the 8-byte double, whatever keyLength is.
      if (t.empty()) return OrderedDouble(0.0);  // the blank date
      auto bad = [&] { return Error(kErrType, "\"" + std::string(text) + "\" is not a date (CCYYMMDD) to seek"); };
      if (t.size() != 8) throw bad();
      int year = 0, month = 0, day = 0;
      for (std::size_t i = 0; i < 8; ++i) {
        if (t[i] < '0' || t[i] > '9') throw bad();
      }
      // All eight characters were checked as digits above, so these parses cannot fail.
      std::from_chars(t.data(), t.data() + 4, year);
      std::from_chars(t.data() + 4, t.data() + 6, month);
      std::from_chars(t.data() + 6, t.data() + 8, day);
      static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      // February 29 passes only in leap years: 19000229 is rejected because 1900 is divisible by
      // 100 but not by 400.
      if (year < 1 || month < 1 || month > 12 || day < 1 ||
          day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0)) {
        throw bad();
      }
      return OrderedDouble(static_cast<double>(JulianDay(year, month, day)));
    }
    case KeyType::Logical: {
      std::string_view t = TrimBlanks(text);
      if (!t.empty()) {
        switch (t.front()) {
          // Only the first character counts, so "yes" seeks "T".
          case 'T': case 't': case 'Y': case 'y': return "T";
          case 'F': case 'f': case 'N': case 'n': return "F";
          default: break;
        }
      }
      throw Error(kErrType, "\"" + std::string(text) + "\" is not a logical value (T or F) to seek");
    }
  }
  // Reached only for a type outside the enumerators handled above.
  return std::string(text);
}

}  // namespace xbase
