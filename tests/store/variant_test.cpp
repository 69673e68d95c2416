// VARIANT conversions and the rowset value type's string forms.
#include <gtest/gtest.h>

#include "platform/variant.h"
#include "store/variant_variable.h"

namespace {

using platform::Variant;
using VariantVariable::Variable;

// CY values are scaled by 10,000, so 125000 reads as 12.5 and -5 as -0.0005. DECIMAL {-12345, 3}
// has three decimal places. A date is a count of days, and the time of day appears only when the
// fraction is non-zero: .5 is noon.
TEST(Variant, ConvertsToText) {
  struct Case {
    Variant value;
    std::string text;
  };
  const Case cases[] = {
      {Variant(), ""},
      {Variant::I4(-42), "-42"},
      {Variant::I8(1234567890123LL), "1234567890123"},
      {Variant::R8(12.5), "12.5"},
      {Variant::R8(3.0), "3"},
      {Variant::R8(0.1), "0.1"},
      {Variant::Cy(platform::CY{125000}), "12.5"},
      {Variant::Cy(platform::CY{-5}), "-0.0005"},
      {Variant::Decimal(platform::DECIMAL{-12345, 3}), "-12.345"},
      {Variant::Bool(true), "True"},
      {Variant::Bstr("abc"), "abc"},
      {Variant::Date(45000.0), "2023-03-15"},
      {Variant::Date(45000.5), "2023-03-15 12:00:00"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.value.ToText().has_value()) << c.text;
    EXPECT_EQ(*c.value.ToText(), c.text);
  }
  // Null and a dispatch object have no text, as opposed to an empty variant, which gives "".
  EXPECT_FALSE(Variant::Null().ToText().has_value());
  EXPECT_FALSE(Variant::Dispatch(std::make_shared<platform::PropertyBag>()).ToText().has_value());
}

TEST(Variant, ConvertsTextToNumbersOnlyWhenWholeTextIsOne) {
  // Blanks around the number are accepted, but trailing letters or an empty text give no value.
  EXPECT_EQ(Variant::Bstr(" 12.25 ").ToDouble(), 12.25);
  EXPECT_EQ(Variant::Bstr("-7").ToInt64(), -7);
  EXPECT_FALSE(Variant::Bstr("12abc").ToDouble().has_value());
  EXPECT_FALSE(Variant::Bstr("").ToDouble().has_value());
  EXPECT_EQ(Variant::Cy(platform::CY{-25000}).ToInt64(), -3);  // -2.5 rounds away from zero
  // 2.5 rounds up to 3, away from zero, like the currency case above, not to the nearest even
  // number.
  EXPECT_EQ(Variant::R8(2.5).ToInt64(), 3);
  EXPECT_EQ(Variant::Bstr("true").ToBool(), true);
  EXPECT_EQ(Variant::Bstr("0").ToBool(), false);
  EXPECT_EQ(Variant::Bstr("2023-03-15 12:00:00").ToDate(), 45000.5);
}

TEST(Variant, ChangeTypeChecksRanges) {
  // 300 fits the range of a two-byte signed integer but not that of an unsigned byte, so only the
  // second conversion fails.
  EXPECT_EQ(Variant::I4(300).ChangeType(platform::VT_I2)->IntegerValue(), 300);
  EXPECT_FALSE(Variant::I4(300).ChangeType(platform::VT_UI1).has_value());
  EXPECT_FALSE(Variant::Bstr("x").ChangeType(platform::VT_R8).has_value());
  // "1.25" becomes 12500, the currency scale of 10,000 applied.
  EXPECT_EQ(Variant::Bstr("1.25").ChangeType(platform::VT_CY)->CyValue().int64, 12500);
  EXPECT_EQ(Variant::R8(1.5).ChangeType(platform::VT_BSTR)->BstrValue(), "1.5");
  EXPECT_EQ(Variant::Cy(platform::CY{12500}).ChangeType(platform::VT_DECIMAL)->ToText(), "1.25");
}

TEST(Variant, WideTextRoundTrips) {
  // The round trip has to carry the surrogate pair for the character outside the BMP.
  const std::string text = "Prüfung \xF0\x9F\x93\x9D ok";  // includes a character outside the BMP
  EXPECT_EQ(platform::WideToUtf8(platform::Utf8ToWide(text)), text);
  EXPECT_EQ(platform::Utf8ToWide("\xC3").size(), 1u);  // a cut sequence becomes one replacement
}

TEST(Variant, DispatchObjectIsAPropertyBag) {
  auto bag = std::make_shared<platform::PropertyBag>();
  // Property names match without regard to case: the second put replaces the value but keeps the
  // first spelling, and names come back in the order they were first added.
  bag->PutProperty("Subject", Variant::Bstr("Check"));
  bag->PutProperty("subject", Variant::Bstr("Check again"));
  bag->PutProperty("Status", Variant::I4(4));
  const Variant value = Variant::Dispatch(bag);
  EXPECT_EQ(value.vt(), platform::VT_DISPATCH);
  EXPECT_EQ(value.DispatchValue()->GetProperty("SUBJECT")->BstrValue(), "Check again");
  EXPECT_EQ(value.DispatchValue()->GetPropertyNames(), (std::vector<std::string>{"Subject", "Status"}));
  EXPECT_FALSE(value.DispatchValue()->GetProperty("missing").has_value());
}

TEST(VariantVariable, TextFormsDependOnLength) {
  // 13 characters is the longest text kept in the short form; 14 moves to a pointer type, and wide
  // text follows the same split.
  const Variable shortText(std::string(13, 'a'));
  const Variable longText(std::string(14, 'b'));
  EXPECT_EQ(shortText.Type(), VariantVariable::kShortString);
  EXPECT_EQ(longText.Type(), platform::VT_LPSTR);
  EXPECT_STREQ(shortText.GetString(), "aaaaaaaaaaaaa");
  EXPECT_EQ(longText.ToString(), std::string(14, 'b'));
  EXPECT_EQ(Variable(u"wide").Type(), VariantVariable::kShortWideString);
  EXPECT_EQ(Variable(u"a longer wide text").Type(), platform::VT_LPWSTR);
  EXPECT_STREQ(Variable(u"a longer wide text").GetString(), "a longer wide text");
}

TEST(VariantVariable, ConvertsOtherValuesThroughSharedCache) {
  Variable number(12.5);
  // This copy was taken before the conversion, so its own GetString must still produce "12.5".
  Variable copy = number;
  const char* text = number.GetString();
  EXPECT_STREQ(text, "12.5");
  Variable later = number;  // copies made after the conversion share its text
  // The same pointer comes back, which shows that later copies share the cached text.
  EXPECT_EQ(later.GetString(), text);
  EXPECT_STREQ(copy.GetString(), "12.5");
  EXPECT_EQ(Variable("42").ToInteger(), 42);
  EXPECT_EQ(Variable("4.5").ToDouble(), 4.5);
  // Text that is not a number gives 0.0, not an error.
  EXPECT_EQ(Variable("x").ToDouble(), 0.0);
}

TEST(VariantVariable, ClearAndEmpty) {
  Variable text(std::string(40, 'x'));
  text.Clear();
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_STREQ(text.GetString(), "");
  EXPECT_TRUE(Variable::Empty().IsEmpty());
  EXPECT_TRUE(Variable("").IsBlank());
  EXPECT_TRUE(Variable::Null().IsBlank());
  // 0 is not blank; only empty text and null are.
  EXPECT_FALSE(Variable(0).IsBlank());
  EXPECT_EQ(Variable("abc"), Variable(std::string("abc")));
  // Equality takes the type into account, so the text "1" differs from the number 1.
  EXPECT_FALSE(Variable("1") == Variable(1));
}

}  // namespace
