// What Parse refuses and how it says so, and the result type and length
// that index keys rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "tests/xbase/expr_fake_table.h"
#include "xbase/expr/expression.h"

namespace {

using expr_test::IssueTable;
using xbase::Expression;
using xbase::ValueType;

// code is the expected Error::code(): kErrExpression for syntax, names and argument counts,
// kErrType for operand and argument types.
struct ErrorCase {
  std::string expression;
  int code;
  const char* message;  // the whole text of the error
};

// Positions count characters from 1. An unknown name points at its start, a type error at its
// operator (the '+' in 'abc'+cleared is at 6), and a call at the function name. End of input
// points one past the last character: status= is 7 long, so the position is 8. An unterminated
// string points at its opening quote.
TEST(ExprParse, RefusesWithWhatAndWhere) {
  const std::vector<ErrorCase> cases = {
      {"", xbase::kErrExpression, "the expression is empty"},
      {"   ", xbase::kErrExpression, "the expression is empty"},
      {"statuz='N'", xbase::kErrExpression, "unknown field or function 'statuz' at position 1"},
      {"xx->status='N'", xbase::kErrExpression, "unknown field 'xx->status' at position 1"},
      {"ts->", xbase::kErrExpression, "missing field name after '->' at position 5"},
      {"nosuch(1)", xbase::kErrExpression, "unknown function 'nosuch' at position 1"},
      {"(status='N' .and. qty=1", xbase::kErrExpression, "missing ')' at position 24"},
      {"upper(id", xbase::kErrExpression, "missing ')' at position 9"},
      {"id='ab", xbase::kErrExpression, "unterminated string starting at position 4"},
      {"id=[ab", xbase::kErrExpression, "unterminated string starting at position 4"},
      {"status='N' x", xbase::kErrExpression, "unexpected 'x' at position 12"},
      {"status='N')", xbase::kErrExpression, "unexpected ')' at position 11"},
      {"status=", xbase::kErrExpression, "unexpected end of expression at position 8"},
      {"qty==", xbase::kErrExpression, "unexpected end of expression at position 6"},
      {"status @ 'N'", xbase::kErrExpression, "unexpected character '@' at position 8"},
      {"a\x01", xbase::kErrExpression, "unexpected character 0x01 at position 2"},
      {"substr(id)", xbase::kErrExpression, "SUBSTR() takes 2 to 3 arguments, not 1, at position 1"},
      {"deleted(1)", xbase::kErrExpression, "DELETED() takes 0 arguments, not 1, at position 1"},
      {"'abc'+cleared", xbase::kErrType, "'+' cannot combine Character and Logical at position 6"},
      {"qty*'2'", xbase::kErrType, "'*' cannot combine Numeric and Character at position 4"},
      {"starton+starton", xbase::kErrType, "'+' cannot combine Date and Date at position 8"},
      {"starton<'2026-01-01'", xbase::kErrType, "'<' cannot compare Date and Character at position 8"},
      {"qty$'7'", xbase::kErrType, "'$' cannot compare Numeric and Character at position 4"},
      {"status='N'.OR.1.AND.2", xbase::kErrType, "'.AND.' needs Logical operands, not Numeric at position 16"},
      {"status & cleared", xbase::kErrType, "'&' needs Logical operands, not Character at position 8"},
      {"!status", xbase::kErrType, "'!' needs Logical operands, not Character at position 1"},
      {"-id", xbase::kErrType, "'-' needs a Numeric operand, not Character at position 1"},
      {"upper(qty)", xbase::kErrType, "UPPER() argument 1 must be Character, not Numeric, at position 1"},
      {"iif(cleared,1,'a')", xbase::kErrType, "IIF() cannot choose between Numeric and Character at position 1"},
  };
  auto table = IssueTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    try {
      Expression::Parse(c.expression, table);
      ADD_FAILURE() << "parsed";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Deep nesting, 100000 prefix operators, a sum of 20001 terms, an overlong name, stray closing
// parentheses and a NUL byte. Each must be refused with kErrExpression, and none may parse.
TEST(ExprParse, HostileInputIsRefusedWithoutCrashing) {
  auto table = IssueTable();
  const std::vector<std::string> inputs = {
      std::string(100000, '('), std::string(100000, '-') + "1", std::string(100000, '!') + ".T.",
      "1" + [] { std::string s; for (int i = 0; i < 20000; ++i) s += "+1"; return s; }(),
      "upper(" + std::string(5000, 'x') + std::string(3, ')'),
      std::string(50000, ')'), std::string("\0\x01", 2),
  };
  for (const auto& text : inputs) {
    try {
      Expression::Parse(text, table);
      ADD_FAILURE() << "parsed input of " << text.size() << " characters";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.code(), xbase::kErrExpression) << e.what();
    }
  }
}

TEST(ExprParse, MangledExpressionsFailOnlyWithEngineErrors) {
  // Every mutation of a few real filters either parses and evaluates, or is
  // refused with an xbase::Error; no other exception, no crash.
  const std::string seeds[] = {
      "status<>'C'&cleared=.F.&upper(id)='AB-'",
      "iif(empty(nodate),dtos(starton),str(qty,5,1))+substr(subject,2,3)",
      "starton-stod('20250101')>30 .or. !deleted() .and. 'x'$desc",
      "padl(trim(id),12,'*')+replicate('-',3)+ts->status",
  };
  // Operators, delimiters, a few letters and digits, so that mutations tend to stay close to valid
  // syntax.
  const std::string alphabet = "()'\"[].,+-*/^=<>#!$&|abcTFNxyz0123456789 ->";
  // A fixed seed with a linear congruential step makes the 4000 rounds identical on every run, so
  // a failure reproduces. The shift drops the low 8 bits.
  std::uint32_t random = 12345;
  auto next = [&random] { random = random * 1103515245u + 12345u; return random >> 8; };
  auto table = IssueTable();
  int parsed = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = seeds[next() % std::size(seeds)];
    // One to three edits per round, each an insert, a delete or a replace at a position up to the
    // text's end. A delete or replace at the end position changes nothing.
    for (int edits = 1 + next() % 3; edits > 0; --edits) {
      const std::size_t at = next() % (text.size() + 1);
      const char c = alphabet[next() % alphabet.size()];
      switch (next() % 3) {
        case 0: text.insert(at, 1, c); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = c; break;
      }
    }
    // Parse and Evaluate share the try, so evaluation failures count too. An xbase::Error is
    // accepted, and any other std::exception is a failure.
    try {
      const auto e = Expression::Parse(text, table);
      ++parsed;
      e.Evaluate(table);
    } catch (const xbase::Error&) {
    } catch (const std::exception& other) {
      ADD_FAILURE() << text << ": " << other.what();
    }
  }
  // At least one mutant must reach Evaluate; otherwise the evaluation path would go unexercised.
  EXPECT_GT(parsed, 0);
}

// 5002 alternatives joined by '|', with the only match last, so evaluation has to get through the
// whole chain.
TEST(ExprParse, LongChainsOfConditionsStayUsable) {
  // A long list of alternatives, as a user might type in a filter.
  auto table = IssueTable();
  std::string text = "id='nothing'";
  for (int i = 0; i < 5000; ++i) text += "|id='X" + std::to_string(i) + "'";
  text += "|id='AB-12'";
  EXPECT_TRUE(Expression::Parse(text, table).Evaluate(table).logical);
}

// Length is what an index key would hold. Fields give their declared width, and trim(id)+subject
// counts id at its full 10 plus 20. str without a width gives 10 unless its argument is a bare
// numeric field (str(qty) is 4). recno() is 8 and logicals are 1. iif takes its longer branch
// (20). Source returns the text exactly as given.
TEST(ExprParse, TypeAndLengthOfTheResult) {
  struct Case {
    const char* expression;
    ValueType type;
    int length;
  };
  const Case cases[] = {
      {"id", ValueType::Character, 10},
      {"upper(id)", ValueType::Character, 10},
      {"trim(id)+subject", ValueType::Character, 30},
      {"substr(subject,3,5)", ValueType::Character, 5},
      {"left(id,4)", ValueType::Character, 4},
      {"str(qty,6,1)", ValueType::Character, 6},
      {"str(qty)", ValueType::Character, 4},
      {"str(qty+1)", ValueType::Character, 10},
      {"dtos(starton)+id", ValueType::Character, 18},
      {"'abc'", ValueType::Character, 3},
      {"iif(cleared,id,subject)", ValueType::Character, 20},
      {"amount", ValueType::Numeric, 10},
      {"qty", ValueType::Numeric, 4},
      {"recno()", ValueType::Numeric, 8},
      {"starton", ValueType::Date, 8},
      {"starton+1", ValueType::Date, 8},
      {"cleared", ValueType::Logical, 1},
      {"status='N'&!cleared", ValueType::Logical, 1},
  };
  auto table = IssueTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const auto e = Expression::Parse(c.expression, table);
    EXPECT_EQ(e.Type(), c.type);
    EXPECT_EQ(e.Length(), c.length);
    EXPECT_EQ(e.Source(), c.expression);
  }
}

// Latin1Table overrides ToTableText, which Parse applies to string constants. One two-byte
// sequence maps to a single table byte, and any text with a particular lead byte throws
// kErrCodePage. status is set to that single byte, so the comparison is true only if the constant
// was converted.
TEST(ExprParse, ConstantsAreConvertedToTheTableCodePage) {
  struct Latin1Table : expr_test::FakeTable {
    Latin1Table() : FakeTable(expr_test::IssueTable()) {}
    std::string ToTableText(std::string_view utf8) const override {
      if (utf8 == "\xC3\xA9") return "\xE9";
      if (utf8.find('\xE2') != std::string_view::npos) {
        throw xbase::Error(xbase::kErrCodePage, "not in the code page");
      }
      return std::string(utf8);
    }
  } table;
  table.Set("status", xbase::Value::Char("\xE9"));
  EXPECT_TRUE(Expression::Parse("status='\xC3\xA9'", table).Evaluate(table).logical);
  // Characters the code page cannot hold, and text that is not UTF-8 at all
  // (a lone byte, a cut sequence, an overlong form, a surrogate).
  for (const char* text : {"status='\xE2\x82\xAC'", "status='\xFF'", "status='\xE2\x82'", "\xFF=1",
                           "status='\xC0\xAF'", "status='\xED\xA0\x80'"}) {
    SCOPED_TRACE(text);
    try {
      Expression::Parse(text, table);
      ADD_FAILURE() << "parsed";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.code(), xbase::kErrCodePage) << e.what();
    }
  }
}

}  // namespace
