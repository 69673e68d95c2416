/*
 * Checks the index key encoding: EncodeKey turns a typed Value into a fixed-width byte string, and
 * plain byte comparison of those strings must give the value order. EncodeSeekKey turns user text
 * into the same bytes, so a seek lands on the matching entry. Number order across signs, date
 * parsing, character padding and the rejection of bad input are all covered.
 */
#include "xbase/index/index_key.h"

#include <gtest/gtest.h>

#include <limits>

#include "xbase/base/error.h"

namespace {

using xbase::EncodeKey;
using xbase::EncodeSeekKey;
using xbase::KeyType;
using xbase::Value;

// Encodes a number as an 8-byte numeric key, so the tests below compare encoded strings rather
// than doubles.
std::string Num(double d) { return EncodeKey(Value::Num(d), KeyType::Numeric, 8); }

TEST(IndexKey, NumericKeysSortBytewiseAsNumbers) {
  // The values rise strictly through both extremes and tiny magnitudes on each side of zero, where
  // raw IEEE bytes would sort the negatives wrongly.
  const double ascending[] = {-std::numeric_limits<double>::max(), -1e300, -1000.5, -2.0, -1.0, -0.5, -1e-300,
                              0.0, 1e-300, 0.25, 1.0, 2.0, 10.0, 1e15, std::numeric_limits<double>::max()};
  // Comparing adjacent pairs is enough: strict order between each pair implies order across the
  // whole list.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(Num(ascending[i]), Num(ascending[i + 1])) << ascending[i] << " vs " << ascending[i + 1];
  }
  // Negative zero must match zero, or equal numbers would index as distinct keys.
  EXPECT_EQ(Num(-0.0), Num(0.0));
  EXPECT_EQ(Num(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));  // sign bit flipped
  EXPECT_EQ(Num(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));  // all bits inverted
}

TEST(IndexKey, DatesOrderByJulianDayAndSeekTextsMatch) {
  const std::string d1 = EncodeKey(Value::Date(2451545), KeyType::Date, 8);  // 2000-01-01
  const std::string d2 = EncodeKey(Value::Date(2451546), KeyType::Date, 8);
  // Day number 0 is the blank date and must sort below every real day.
  EXPECT_LT(EncodeKey(Value::Date(0), KeyType::Date, 8), d1);  // the blank date first
  EXPECT_LT(d1, d2);
  EXPECT_EQ(EncodeSeekKey("20000101", KeyType::Date, 8), d1);
  EXPECT_EQ(EncodeSeekKey("20000102", KeyType::Date, 8), d2);
  EXPECT_EQ(EncodeSeekKey("19991231", KeyType::Date, 8), EncodeKey(Value::Date(2451544), KeyType::Date, 8));
  // A leap-day text must be accepted and map to its own day number.
  EXPECT_EQ(EncodeSeekKey("20240229", KeyType::Date, 8), EncodeKey(Value::Date(2460370), KeyType::Date, 8));
  EXPECT_EQ(EncodeSeekKey("        ", KeyType::Date, 8), EncodeKey(Value::Date(0), KeyType::Date, 8));
}

TEST(IndexKey, CharacterAndLogicalKeys) {
  // Stored character keys are space-padded or cut to the key length.
  EXPECT_EQ(EncodeKey(Value::Char("ab"), KeyType::Character, 5), "ab   ");
  EXPECT_EQ(EncodeKey(Value::Char("abcdefg"), KeyType::Character, 3), "abc");
  EXPECT_EQ(EncodeKey(Value::Bool(true), KeyType::Logical, 1), "T");
  EXPECT_EQ(EncodeKey(Value::Bool(false), KeyType::Logical, 1), "F");
  EXPECT_EQ(EncodeSeekKey("ab", KeyType::Character, 5), "ab");  // a prefix, not padded
  EXPECT_EQ(EncodeSeekKey("abcdefg", KeyType::Character, 3), "abc");
  // Logical seek text is uppercased.
  EXPECT_EQ(EncodeSeekKey("t", KeyType::Logical, 1), "T");
  EXPECT_EQ(EncodeSeekKey("F", KeyType::Logical, 1), "F");
  // Numeric seek text tolerates surrounding spaces, and empty text encodes as zero.
  EXPECT_EQ(EncodeSeekKey(" -2.5 ", KeyType::Numeric, 8), Num(-2.5));
  EXPECT_EQ(EncodeSeekKey("", KeyType::Numeric, 8), Num(0));
  EXPECT_EQ(xbase::KeyTypeOf(xbase::ValueType::Date), KeyType::Date);
  EXPECT_EQ(xbase::KeyTypeOf(xbase::ValueType::Character), KeyType::Character);
}

TEST(IndexKey, MismatchedOrMalformedInputIsATypeError) {
  struct Case {
    const char* text;
    KeyType type;
  };
  // The cases cover trailing junk, a non-finite number, separators in a date, a day or month that
  // does not exist, and a non-logical letter.
  for (const Case& c : {Case{"12x", KeyType::Numeric}, Case{"nan", KeyType::Numeric}, Case{"2024-01-01", KeyType::Date},
                        Case{"20240230", KeyType::Date}, Case{"20241301", KeyType::Date}, Case{"?", KeyType::Logical}}) {
    try {
      EncodeSeekKey(c.text, c.type, 8);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.code(), xbase::kErrType) << c.text;
    }
  }
  // EncodeKey also rejects a value whose type differs from the key type, and NaN, which has no
  // place in the order.
  EXPECT_THROW(EncodeKey(Value::Char("1"), KeyType::Numeric, 8), xbase::Error);
  EXPECT_THROW(EncodeKey(Value::Num(std::numeric_limits<double>::quiet_NaN()), KeyType::Numeric, 8), xbase::Error);
}

}  // namespace
