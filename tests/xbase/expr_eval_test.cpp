// What expressions evaluate to on one record: operators, precedence, the
// xBase comparison rules and every built-in function.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/xbase/expr_fake_table.h"
#include "xbase/expr/expr_date.h"
#include "xbase/expr/expression.h"

namespace {

using expr_test::IssueTable;
using xbase::Expression;
using xbase::Value;
using xbase::ValueType;

// One value as a test expects it: text as is, numbers in %g, dates as
// D:CCYYMMDD (D:blank for the blank date), logicals as .T./.F.
std::string Render(const Value& v) {
  // Each ValueType maps to one text form so that expected values compare as plain strings; a value
  // outside the four handled types renders as "?".
  switch (v.type) {
    case ValueType::Character: return v.text;
    case ValueType::Numeric: {
      char buf[64];
      // %.10g keeps ten significant digits and drops trailing zeros, so 1234.5 stays 1234.5 and
      // amount*2 renders as 2469, not 2469.000000.
      std::snprintf(buf, sizeof buf, "%.10g", v.number);
      return buf;
    }
    case ValueType::Date: {
      // Julian day 0 is the blank date and is checked before YmdFromJulian, which gives year 0 for
      // it (see ExprDates.JulianDayNumbers).
      if (v.julian == 0) return "D:blank";
      int y, m, d;
      xbase::YmdFromJulian(v.julian, y, m, d);
      char buf[32];
      std::snprintf(buf, sizeof buf, "D:%04d%02d%02d", y, m, d);
      return buf;
    }
    case ValueType::Logical: return v.logical ? ".T." : ".F.";
  }
  return "?";
}

// Builds a fresh IssueTable on each call, so a Set in another test never reaches it. ScopedToday
// holds today at a fixed day while `today` lives, which is why DATE() has a constant expected
// value. The same table serves as Parse's scope and Evaluate's record.
std::string Eval(const std::string& text) {
  auto table = IssueTable();
  xbase::expr::ScopedToday today(xbase::JulianFromYmd(2026, 3, 4));
  return Render(Expression::Parse(text, table).Evaluate(table));
}

// One row of a table-driven test: the expression text and its expected Render form.
struct Case {
  const char* expression;
  const char* expected;
};

// Each case runs under its own SCOPED_TRACE, so a failure names its expression. An xbase::Error is
// caught and recorded as a failure together with its code, and the remaining cases still run.
void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    try {
      EXPECT_EQ(Eval(c.expression), c.expected);
    } catch (const xbase::Error& e) {
      ADD_FAILURE() << "threw " << e.code() << ": " << e.what();
    }
  }
}

TEST(ExprEval, ConstantsFieldsAndNames) {
  RunCases({
      {"'abc'", "abc"}, {"\"a'b\"", "a'b"}, {"[a\"b']", "a\"b'"}, {"\x03" "a'\"[]b\x03", "a'\"[]b"},
      {"12.5", "12.5"}, {".5", "0.5"}, {".T.", ".T."}, {".f.", ".F."}, {".Y.", ".T."}, {".N.", ".F."},
      {"STATUS", "N"}, {"ts->Status", "N"}, {"TS->id", "AB-12     "}, {"field_2", "x_2"},
      {"amount", "1234.5"}, {"cleared", ".F."}, {"starton", "D:20260115"}, {"desc", "Memo text"},
  });
}

// % takes the sign of the divisor: -7%3 gives 2 and 7%-3 gives -2, and 5%0 returns the left
// operand. ^ is right associative (2^3^2 = 2^9 = 64) and unary minus binds first (-2^2 = 4). Text
// '-' moves the left side's trailing blanks to the end, so 'ab  '-'cd' gives 'abcd  '. Date minus
// date gives days, and a blank date plus days stays blank.
TEST(ExprEval, ArithmeticConcatenationAndDates) {
  RunCases({
      {"1+2*3", "7"}, {"(1+2)*3", "9"}, {"7%3", "1"}, {"-7%3", "2"}, {"7%-3", "-2"}, {"7.5%2", "1.5"},
      {"5%0", "5"}, {"1+7%3*2", "3"}, {"qty%4", "3"}, {"2^3^2", "64"}, {"2**3", "8"}, {"-2^2", "4"},
      {"10/4", "2.5"}, {"7-2-1", "4"}, {"-qty+1", "-6"}, {"+qty", "7"}, {"amount*2", "2469"},
      {"'ab '+'cd'", "ab cd"}, {"'ab  '-'cd'", "abcd  "}, {"'ab'-'cd '", "abcd "},
      {"starton+17", "D:20260201"}, {"17+starton", "D:20260201"}, {"starton-15", "D:20251231"},
      {"starton-stod('20251231')", "15"}, {"nodate+1", "D:blank"}, {"starton-nodate", "0"},
  });
}

// dueon is a Character field, so comparing it with date-like text is a byte comparison. blank
// holds five spaces, which ' ' equals once padded, so blank>' ' is false.
TEST(ExprEval, CharacterComparisonFollowsXBase) {
  RunCases({
      // '=' compares up to the length of the right side.
      {"'abc'='ab'", ".T."}, {"'ab'='abc'", ".F."}, {"'abc'=''", ".T."}, {"''=''", ".T."},
      {"id='AB-'", ".T."}, {"id='AB-12'", ".T."}, {"id='AB-123'", ".F."}, {"'ab'='ab '", ".F."},
      {"'abc'<>'ab'", ".F."}, {"'abc'#'abd'", ".T."}, {"'ab'!='abc'", ".T."},
      // '==' is exact, trailing blanks included.
      {"'ab'=='ab'", ".T."}, {"'abc'=='ab'", ".F."}, {"'ab '=='ab'", ".F."},
      // Ordering pads the shorter side with blanks.
      {"'ab'<'abc'", ".T."}, {"'ab '<'ab'", ".F."}, {"'ab'<'ab '", ".F."}, {"'ab'<='ab '", ".T."},
      {"'abc'>'abd'", ".F."}, {"'b'>'abc'", ".T."}, {"'abc'>='ab'", ".T."}, {"'abc'<='ab'", ".T."},
      {"'abc'>'ab'", ".F."}, {"'abc'<'ab'", ".F."}, {"'abd'>'abc'", ".T."},
      {"dueon<'2026-01-01'", ".T."}, {"dueon>' '", ".T."}, {"blank>' '", ".F."},
      {"'ab'$'xaby'", ".T."}, {"'ba'$'xaby'", ".F."}, {"''$'abc'", ".F."},
      // Bytes compare unsigned: 0xE9 sorts after 'z'.
      {"'\xC3\xA9'>'z'", ".T."},
  });
}

// Each case runs twice. With givesBytes true the engine may read the field's bytes through
// CharacterBytes; with it false it gets the Value from Field. Both paths must give the same
// answer.
TEST(ExprEval, AFieldComparedInPlaceAnswersAsItsCopiedValue) {
  // id is AB-12 padded to 10, so id=='AB-12     ' holds and id=="AB-12" does not. desc is a memo,
  // for which CharacterBytes always answers nullopt, so it takes the copied path on both passes.
  const Case cases[] = {
      {"id='AB-'", ".T."},       {"id='AB-12'", ".T."},     {"id='AB-123'", ".F."},   {"id==\"AB-12\"", ".F."},
      {"id=='AB-12     '", ".T."}, {"id<'AB-2'", ".T."},     {"id>'AB'", ".F."},       {"id>='AB-12'", ".T."},
      {"id<='AB-11'", ".F."},    {"id<>'AB-12'", ".F."},    {"id#'x'", ".T."},        {"blank=' '", ".T."},
      {"blank>' '", ".F."},      {"status='N'", ".T."},     {"subject='Budget'", ".T."}, {"desc='Memo'", ".T."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    for (bool inPlace : {true, false}) {
      // A new table on each pass keeps one pass's givesBytes setting out of the next.
      auto table = IssueTable();
      table.givesBytes = inPlace;
      EXPECT_EQ(Render(Expression::Parse(c.expression, table).Evaluate(table)), c.expected) << "in place: " << inPlace;
    }
  }
}

// Numbers compare by value (qty<=6.5 is false for 7), ctod reads a two-digit year in the current
// century, and .F.<.T. shows false ordering before true.
TEST(ExprEval, OtherComparisons) {
  RunCases({
      {"qty=7", ".T."}, {"qty==7", ".T."}, {"qty<>7", ".F."}, {"amount>1000", ".T."},
      {"qty<=6.5", ".F."}, {"starton>stod('20260114')", ".T."}, {"starton=ctod('01/15/26')", ".T."},
      {"cleared=.F.", ".T."}, {"cleared<>.T.", ".T."}, {".F.<.T.", ".T."},
  });
}

// .AND. binds tighter than .OR., so .T. .OR. .F. .AND. .F. is .T.; ! binds tighter than .OR.
// Comparisons bind tighter than .AND., and qty=7.and.qty<8 shows that dotted operators need no
// surrounding spaces.
TEST(ExprEval, LogicalOperatorsAndPrecedence) {
  RunCases({
      {"status<>'C'&cleared=.F.", ".T."}, {"status='N'|status=' '", ".T."},
      {"status='X'|status=' '", ".F."}, {"!deleted()", ".T."}, {".NOT. cleared", ".T."},
      {".T. .OR. .F. .AND. .F.", ".T."}, {"(.T. .OR. .F.) .AND. .F.", ".F."},
      {"!.T. .OR. .T.", ".T."}, {"!(.T. .OR. .T.)", ".F."}, {"!!.T.", ".T."},
      {"1+1=2 .and. 'a'+'b'='ab'", ".T."}, {"qty=7.and.qty<8", ".T."},
  });
}

// STR defaults to width 10 with no decimals and rounds, so STR(12.5) is 13 in ten columns. A value
// too wide for the width fills it with '*'. For a bare numeric field, STR takes the field's own
// width and decimals (qty 4, amount 10,2). SUBSTR treats start 0 as 1 and a negative length as
// empty. ROUND moves halves away from zero (-2.5 gives -3), and a negative place count rounds left
// of the point.
TEST(ExprEval, Functions) {
  RunCases({
      {"UPPER('abc'+CHR(233)+CHR(255))", "ABC\xC9\x9F"}, {"lower('ABC'+CHR(215)+CHR(138))", "abc\xD7\x9A"},
      {"upper(id)='AB-'", ".T."},
      {"TRIM(id)", "AB-12"}, {"RTRIM('a  ')", "a"}, {"LTRIM('  a ')", "a "}, {"ALLTRIM('  a ')", "a"},
      {"SUBSTR('abcdef',2,3)", "bcd"}, {"SUBSTR('abcdef',4)", "def"}, {"SUBSTR('abc',5)", ""},
      {"SUBSTR('abc',0,2)", "ab"}, {"SUBSTR('abc',2,-1)", ""}, {"SUBSTR('abc',2,99)", "bc"},
      {"LEFT('abc',2)", "ab"}, {"LEFT('abc',9)", "abc"}, {"RIGHT('abc',2)", "bc"}, {"RIGHT('abc',0)", ""},
      {"LEN(id)", "10"}, {"LEN('')", "0"}, {"AT('c','abcabc')", "3"}, {"AT('x','abc')", "0"},
      {"STR(12.5)", "        13"}, {"STR(-3.14159,8,2)", "   -3.14"}, {"STR(123456,4)", "****"},
      {"STR(123.456,5,2)", "123.5"}, {"STR(94,2)", "94"}, {"STR(6,1)", "6"}, {"STR(100,2)", "**"},
      {"STR(9.6,1)", "*"}, {"STR(-0.4,1)", "0"}, {"STR(-12,3)", "-12"}, {"STR(qty)", "   7"}, {"STR(amount)", "   1234.50"}, {"STR(qty,3)", "  7"}, {"STR(-0.001,5,2)", " 0.00"},
      {"VAL(' 12.5abc')", "12.5"}, {"VAL('-3')", "-3"}, {"VAL('x')", "0"},
      {"DTOS(starton)", "20260115"}, {"DTOS(nodate)", "        "}, {"DTOC(starton)", "01/15/26"},
      {"DTOC(nodate)", "  /  /  "},
      {"CTOD('01/15/2026')", "D:20260115"}, {"CTOD('1/5/26')", "D:20260105"},
      {"CTOD('12/31/99')", "D:19991231"}, {"CTOD('02/30/2026')", "D:blank"}, {"CTOD('junk')", "D:blank"},
      {"CTOD('')", "D:blank"}, {"STOD('20240229')", "D:20240229"}, {"STOD('20230229')", "D:blank"},
      {"DATE()", "D:20260304"}, {"IIF(cleared,'yes','no')", "no"}, {"IIF(qty>1,qty,0)", "7"},
      {"DELETED()", ".F."}, {"RECNO()", "42"}, {"SPACE(3)+'x'", "   x"}, {"SPACE(-1)", ""},
      {"EMPTY(blank)", ".T."}, {"EMPTY(id)", ".F."}, {"EMPTY(0)", ".T."}, {"EMPTY(nodate)", ".T."},
      {"EMPTY(cleared)", ".T."}, {"PADL('ab',4)", "  ab"}, {"PADR('ab',4,'*')", "ab**"},
      {"PADL('abcdef',3)", "def"}, {"REPLICATE('ab',3)", "ababab"}, {"ABS(-2.5)", "2.5"},
      {"INT(-2.7)", "-2"}, {"ROUND(2.345,2)", "2.35"}, {"ROUND(-2.5,0)", "-3"}, {"ROUND(1234,-2)", "1200"},
      {"MAX(qty,9)", "9"}, {"MIN(starton,stod('20200101'))", "D:20200101"}, {"MAX('a','b')", "b"},
      {"YEAR(starton)", "2026"}, {"MONTH(starton)", "1"}, {"DAY(starton)", "15"}, {"YEAR(nodate)", "0"},
      {"CHR(65)", "A"}, {"ASC('a')", "97"}, {"upper(Substr(Id,1,2))", "AB"},
  });
}

TEST(ExprEval, IifEvaluatesOnlyTheChosenBranch) {
  // SPACE() of a huge length would refuse; the branch not taken is never run.
  EXPECT_EQ(Eval("IIF(.T.,'a',SPACE(1000000000000))"), "a");
}

// Every text here parses and fails only when evaluated, with kErrExpression and a message
// containing "out of range". Reaching ADD_FAILURE means Eval returned without throwing. CHR
// accepts only 0 to 255.
TEST(ExprEval, RunTimeRangeErrorsAreReported) {
  for (const char* text : {"SPACE(1000000000000)", "REPLICATE('ab',1000000000)", "STR(1,1000000000)", "PADL('a',10000000)",
                           "CHR(256)", "CHR(-1)"}) {
    SCOPED_TRACE(text);
    try {
      Eval(text);
      ADD_FAILURE() << "no error";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.code(), xbase::kErrExpression);
      EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
    }
  }
}

// One parsed filter is evaluated against changing record state, so Evaluate must read deleted,
// field values and recno on each call rather than at Parse. Each change is undone before the next,
// so only one condition fails at a time; recno 3 fails recno()>10, where the default 42 passes.
TEST(ExprEval, RecordStateAndFieldValuesComeFromTheRecord) {
  auto table = IssueTable();
  const auto filter = Expression::Parse("!deleted() .and. status='N' .and. recno()>10", table);
  EXPECT_TRUE(filter.Evaluate(table).logical);
  table.deleted = true;
  EXPECT_FALSE(filter.Evaluate(table).logical);
  table.deleted = false;
  table.Set("status", Value::Char("C"));
  EXPECT_FALSE(filter.Evaluate(table).logical);
  table.Set("status", Value::Char("N"));
  table.recno = 3;
  EXPECT_FALSE(filter.Evaluate(table).logical);
}

// Parse takes qty as Numeric from FindField. When the record later answers Character, Evaluate
// throws kErrType instead of converting "7".
TEST(ExprEval, FieldAnsweringTheWrongTypeIsATypeError) {
  auto table = IssueTable();
  const auto e = Expression::Parse("qty>1", table);
  table.Set("qty", Value::Char("7"));
  try {
    e.Evaluate(table);
    FAIL() << "no error";
  } catch (const xbase::Error& err) {
    EXPECT_EQ(err.code(), xbase::kErrType);
  }
}

}  // namespace
