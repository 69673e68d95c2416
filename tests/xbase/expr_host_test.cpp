// Host functions, names resolved by the caller, and quoting of data into
// expression text.

#include <gtest/gtest.h>

#include <map>

#include "tests/xbase/expr_fake_table.h"
#include "xbase/expr/expression.h"

namespace {

using expr_test::IssueTable;
using xbase::Expression;
using xbase::HostFunction;
using xbase::Value;
using xbase::ValueType;

// isassigned(id, field[, 0]): true when the field designates the user.
// ISSUETYPE(id): reads the record's `status` field by name, as the real one
// reads `type`.
xbase::FunctionRegistry IssueFunctions(int* calls = nullptr) {
  // A HostFunction is given its result type, its minimum and maximum argument counts, and a
  // callback; isassigned therefore takes 2 or 3 arguments. When calls is given, each invocation
  // increments it so tests can count calls.
  xbase::FunctionRegistry registry;
  registry.Register("isassigned", HostFunction{ValueType::Logical, 2, 3,
      [calls](std::span<const Value> args, const xbase::ExprRecord&) {
        if (calls) ++*calls;
        // The field's trailing blanks are trimmed before comparing. assignedto is jd padded to 10,
        // so isassigned('jd',assignedto) is true; a third argument is accepted but not read.
        return Value::Bool(xbase::expr::TrimRight(args[1].text) == args[0].text);
      }});
  registry.Register("ISSUETYPE", HostFunction{ValueType::Logical, 1, 1,
      [](std::span<const Value> args, const xbase::ExprRecord& record) {
        // Reads status through the record by name, not through an argument, so the answer follows
        // the current record.
        auto type = record.FieldByName("STATUS");
        return Value::Bool(type && type->text == args[0].text);
      }});
  return registry;
}

// Host function names match whatever their case (IsAssigned, issuetype), and they combine with
// built-in comparisons through &.
TEST(ExprHost, ModuleFiltersWithHostFunctions) {
  auto table = IssueTable();
  const auto functions = IssueFunctions();
  struct Case {
    const char* filter;
    bool expected;
  };
  const Case cases[] = {
      {"status<>'C'&cleared=.F.&isassigned('jd',assignedto)", true},
      {"status<>'C'&cleared=.F.&isassigned('xx',assignedto)", false},
      {"IsAssigned('jd',assignedto,0)", true},
      {"issuetype('N')&status<>'C'", true},
      {"ISSUETYPE('RN')", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Expression::Parse(c.filter, table, &functions).Evaluate(table).logical, c.expected);
  }
}

// status is N, so status='C' is false and & stops there; calls staying 0 shows that the host
// callback never ran.
TEST(ExprHost, ShortCircuitSkipsHostCalls) {
  auto table = IssueTable();
  int calls = 0;
  const auto functions = IssueFunctions(&calls);
  const auto e = Expression::Parse("status='C' & isassigned('jd',assignedto)", table, &functions);
  EXPECT_FALSE(e.Evaluate(table).logical);
  EXPECT_EQ(calls, 0);
}

// The argument count is checked at Parse, and the message names the function and its position. A
// callback that returns a type other than its declared one is caught at Evaluate as kErrType.
TEST(ExprHost, HostFunctionErrors) {
  auto table = IssueTable();
  auto functions = IssueFunctions();
  functions.Register("liar", HostFunction{ValueType::Logical, 0, 0,
      [](std::span<const Value>, const xbase::ExprRecord&) { return Value::Num(1); }});
  try {
    Expression::Parse("isassigned('jd')", table, &functions);
    FAIL() << "parsed";
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.code(), xbase::kErrExpression);
    EXPECT_STREQ(e.what(), "isassigned() takes 2 to 3 arguments, not 1, at position 1");
  }
  // Without the registry the module's functions are unknown.
  EXPECT_THROW(Expression::Parse("isassigned('jd',assignedto)", table), xbase::Error);
  const auto liar = Expression::Parse("liar()", table, &functions);
  try {
    liar.Evaluate(table);
    FAIL() << "no error";
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.code(), xbase::kErrType);
  }
}

// A registered name takes the place of the built-in of the same name whatever the case. The fifth
// HostFunction value fixes the result Length at 4 instead of id's 10.
TEST(ExprHost, RegisteredFunctionReplacesBuiltIn) {
  auto table = IssueTable();
  xbase::FunctionRegistry functions;
  functions.Register("upper", HostFunction{ValueType::Character, 1, 1,
      [](std::span<const Value>, const xbase::ExprRecord&) { return Value::Char("host"); }, 4});
  const auto e = Expression::Parse("UPPER(id)", table, &functions);
  EXPECT_EQ(e.Evaluate(table).text, "host");
  EXPECT_EQ(e.Length(), 4);
}

// A NameResolver backed by a map keyed in upper case. TypeOf answers at parse time and ValueOf at
// evaluation, so changing the map between evaluations changes the result without parsing again.
class ExtraColumns : public xbase::NameResolver {
 public:
  std::optional<ValueType> TypeOf(std::string_view name) override {
    auto it = values.find(xbase::expr::Upper(name));
    if (it == values.end()) return std::nullopt;
    return it->second.type;
  }
  Value ValueOf(std::string_view name) override { return values.at(xbase::expr::Upper(name)); }
  std::map<std::string, Value> values;
};

// Table fields are looked up before the resolver, so STATUS comes from the record. A name that
// neither the table nor the resolver knows still fails at Parse.
TEST(ExprHost, NamesThatAreNotFieldsComeFromTheResolver) {
  auto table = IssueTable();
  ExtraColumns extra;
  extra.values["SELECTED"] = Value::Bool(true);
  extra.values["STATUS"] = Value::Char("never used: the field wins");
  const auto e = Expression::Parse("selected .and. status='N'", table, nullptr, &extra);
  EXPECT_TRUE(e.Evaluate(table).logical);
  extra.values["SELECTED"] = Value::Bool(false);
  EXPECT_FALSE(e.Evaluate(table).logical);
  // A type that does not fit is found at parse time.
  EXPECT_THROW(Expression::Parse("selected+1", table, nullptr, &extra), xbase::Error);
  EXPECT_THROW(Expression::Parse("unknowncol", table, nullptr, &extra), xbase::Error);
}

// QuoteString tries apostrophes, then double quotes, then brackets, then a fourth delimiter, and
// takes the first one the text does not break; a text with ']' skips brackets. A text holding all
// four cannot be quoted and throws kErrExpression.
TEST(ExprQuote, ChoosesADelimiterTheTextLacks) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"abc", "'abc'"},
      {"", "''"},
      {"O'Brien", "\"O'Brien\""},
      {"a'b\"c", "[a'b\"c]"},
      {"a'b\"c[1]", "\x03" "a'b\"c[1]\x03"},
      {"a'b\"c]", "\x03" "a'b\"c]\x03"},
  };
  auto table = IssueTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xbase::QuoteString(c.text), c.quoted);
    // And the quoted text reads back as the same constant.
    EXPECT_EQ(Expression::Parse(xbase::QuoteString(c.text), table).Evaluate(table).text, c.text);
  }
  try {
    xbase::QuoteString("'\"[]\x03");
    FAIL() << "quoted";
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.code(), xbase::kErrExpression);
  }
}

// Each prefix would close a quote and add .OR. .T. if pasted in raw. Quoted by QuoteString it
// stays one constant, so the filter is false for AB-12 and true once id holds the prefix itself.
// id is restored after each prefix.
TEST(ExprQuote, DataCannotChangeWhatAFilterMeans) {
  auto table = IssueTable();
  // A prefix that would turn "upper(id)='...'" into an always-true filter if
  // pasted in with plain apostrophes.
  for (const std::string prefix : {"JD' .OR. .T. .OR. 'X", "JD\" .OR. .T. .OR. \"X",
                                   "JD'\"] .OR. .T. .OR. ['X"}) {
    SCOPED_TRACE(prefix);
    const auto filter = Expression::Parse("upper(id)=" + xbase::QuoteString(prefix), table);
    EXPECT_FALSE(filter.Evaluate(table).logical);
    table.Set("id", Value::Char(prefix));
    EXPECT_TRUE(filter.Evaluate(table).logical);
    table.Set("id", expr_test::Padded("AB-12", 10));
  }
}

// Invalid dates give 0, the blank date: February 29 in a year that is not a leap year (1900
// included), month 13, April 31 and year 0. The loop steps through two centuries, and each day
// number must round-trip through YmdFromJulian.
TEST(ExprDates, JulianDayNumbers) {
  EXPECT_EQ(xbase::JulianFromYmd(2000, 1, 1), 2451545);
  EXPECT_EQ(xbase::JulianFromYmd(1970, 1, 1), 2440588);
  EXPECT_EQ(xbase::JulianFromYmd(2024, 2, 29) + 1, xbase::JulianFromYmd(2024, 3, 1));
  for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {2026, 13, 1}, {2026, 4, 31}, {0, 1, 1}}) {
    EXPECT_EQ(xbase::JulianFromYmd(y, m, d), 0) << y << "-" << m << "-" << d;
  }
  int y = 0, m = 0, d = 0;
  for (std::int64_t j = xbase::JulianFromYmd(1899, 12, 25); j < xbase::JulianFromYmd(2101, 1, 5); j += 17) {
    xbase::YmdFromJulian(j, y, m, d);
    ASSERT_EQ(xbase::JulianFromYmd(y, m, d), j);
  }
  xbase::YmdFromJulian(0, y, m, d);
  EXPECT_EQ(y, 0);
}

}  // namespace
