// Expressions and the filter iterator over a table: walking and seeking in
// tag order under a filter, skipping deleted records, names answered by the
// caller, and parse errors.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

// The six records, in record order, are E, A, D, B, C, AB; starton is left blank. Records with
// status 'N' are E, B and AB, which T14 (ascending id) orders AB, B, E.
class CodeBaseFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    d4 = d4create(&c4, dir.File("ts.dbf").c_str(),
                  {{"id", 'C', 6, 0}, {"status", 'C', 1, 0}, {"percent", 'N', 3, 0}, {"starton", 'D', 8, 0}},
                  {{"T14", "id", "", false, false}});
    ASSERT_NE(d4, nullptr) << c4.errorText;
    const struct {
      const char* id;
      const char* status;
      int percent;
    } rows[] = {{"E", "N", 0}, {"A", "C", 100}, {"D", "I", 50}, {"B", "N", 10}, {"C", "C", 100}, {"AB", "N", 5}};
    for (const auto& r : rows) {
      d4append_start(d4, 0);
      d4blank(d4);
      f4assign(d4field(d4, "id"), r.id);
      f4assign(d4field(d4, "status"), r.status);
      f4assign_long(d4field(d4, "percent"), r.percent);
      ASSERT_EQ(d4append(d4), 0);
    }
  }
  // Walk collects trimmed ids from x4top onward and stops at the first result other than
  // r4success, whether r4eof or an error.
  std::vector<std::string> Walk(X4FILTER& x) {
    std::vector<std::string> ids;
    for (int r = x4top(&x); r == r4success; r = x4skip(&x, 1)) ids.push_back(f4trmstr(d4field(d4, "id")));
    return ids;
  }

  testing_support::TempDir dir;
  CODE4 c4;
  DATA4* d4 = nullptr;
};

TEST_F(CodeBaseFilter, WalksInTagOrderUnderTheFilter) {
  d4tag_select(d4, d4tag(d4, "T14"));
  X4FILTER x;
  // With x4includeDeleted, deleted records that match are still visited.
  ASSERT_EQ(x4init_info(&x, d4, "status='N'", x4includeDeleted), 0) << c4.errorText;
  EXPECT_EQ(Walk(x), (std::vector<std::string>{"AB", "B", "E"}));
  EXPECT_EQ(x4bottom(&x), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "E");
  EXPECT_EQ(x4skip(&x, -1), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "B");
  // Going back 5 from B passes AB and reaches the start. The result is r4bof, and the table is
  // left on the first match, AB.
  EXPECT_EQ(x4skip(&x, -5), r4bof);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "AB");

  // Seek among matching records: found when a matching key starts with the text.
  EXPECT_EQ(x4seek(&x, "A"), r4success);  // "A" itself is status C; "AB" matches
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "AB");
  // C itself has status C and D has status I, so the next matching key is E, and the result is
  // r4after.
  EXPECT_EQ(x4seek(&x, "C"), r4after);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "E");
  // No matching key sorts at or after "F".
  EXPECT_EQ(x4seek(&x, "F"), r4eof);

  // Deleted records are skipped with the flag, visited without it.
  ASSERT_EQ(d4seek(d4, "B"), r4success);
  d4delete(d4);
  // B is now deleted, but x includes deleted records, so the walk is unchanged.
  EXPECT_EQ(Walk(x), (std::vector<std::string>{"AB", "B", "E"}));
  X4FILTER live;
  ASSERT_EQ(x4init_info(&live, d4, "status='N'", x4skipDeleted), 0);
  EXPECT_EQ(Walk(live), (std::vector<std::string>{"AB", "E"}));
  ASSERT_EQ(d4seek(d4, "B"), r4success);
  // x4matches judges only the current record, B. It is deleted, so live rejects it while x accepts
  // it.
  EXPECT_EQ(x4matches(&live), 0);
  EXPECT_EQ(x4matches(&x), 1);

  // An empty filter selects every record; without a tag, in record order.
  X4FILTER all;
  // The filter is built while T14 is selected, yet its walk follows the tag selected when the walk
  // runs, which is record order here.
  ASSERT_EQ(x4init_info(&all, d4, "", x4includeDeleted), 0);
  d4tag_select(d4, nullptr);
  EXPECT_EQ(Walk(all), (std::vector<std::string>{"E", "A", "D", "B", "C", "AB"}));
  X4FILTER none;
  ASSERT_EQ(x4init_info(&none, d4, "percent > 1000", x4includeDeleted), 0);
  EXPECT_EQ(x4top(&none), r4eof);
  EXPECT_EQ(x4bottom(&none), r4eof);
  x4release(&x);
  // After x4release the filter no longer walks, and x4top returns a negative code.
  EXPECT_LT(x4top(&x), 0);
}

// Extra columns of the caller, resolved by name.
class ExtraColumns : public xbase::NameResolver {
 public:
  explicit ExtraColumns(DATA4* d4) : d4_(d4) {}
  // A name the resolver doesn't know gets nullopt. Only "score" and "SCORE" are known here.
  std::optional<xbase::ValueType> TypeOf(std::string_view name) override {
    if (name == "score" || name == "SCORE") return xbase::ValueType::Numeric;
    return std::nullopt;
  }
  // The name is ignored. The value is the current record's score, and operator[] inserts 0 for any
  // record with no score.
  xbase::Value ValueOf(std::string_view) override { return xbase::Value::Num(scores[d4recno(d4_)]); }
  std::map<long, double> scores;

 private:
  DATA4* d4_;
};

TEST_F(CodeBaseFilter, NamesThatAreNotFieldsComeFromTheResolver) {
  ExtraColumns extra(d4);
  // Records 2 (A) and 5 (C) score 7 and 9 and both have status C. Every other record scores 0 and
  // fails score > 5.
  extra.scores = {{2, 7}, {5, 9}};
  d4tag_select(d4, nullptr);
  X4FILTER x;
  ASSERT_EQ(x4init_info(&x, d4, "score > 5 .and. status = 'C'", x4skipDeleted, &extra), 0) << c4.errorText;
  EXPECT_EQ(Walk(x), (std::vector<std::string>{"A", "C"}));
}

TEST_F(CodeBaseFilter, ExpressionsEvaluateOnTheCurrentRecord) {
  d4tag_select(d4, nullptr);
  // Record 3 is D, with percent 50.
  ASSERT_EQ(d4go(d4, 3), r4success);
  ASSERT_EQ(f4assign(d4field(d4, "starton"), "20240105"), 0);
  EXPECT_EQ(f4assign(d4field(d4, "id"), "D€"), 0);
  struct Case {
    const char* text;
    char type;
    std::string str;
  } cases[] = {
      {"ts->percent * 2", 'N', "100"},
      {"trim(id) + '!'", 'C', "D€!"},
      {"starton", 'D', "20240105"},
      {"status = 'I' .and. percent >= 50", 'L', "T"},
  };
  for (const auto& c : cases) {
    EXPR4* e = expr4parse(d4, c.text);
    ASSERT_NE(e, nullptr) << c.text << ": " << c4.errorText;
    EXPECT_EQ(expr4type(e), c.type) << c.text;
    EXPECT_EQ(expr4str(e), c.str) << c.text;
    expr4free(e);
  }
  EXPR4* e = expr4parse(d4, "percent + 1");
  // percent is 50, so the result is 51.
  EXPECT_DOUBLE_EQ(expr4double(e), 51.0);
  expr4free(e);

  // These fail to parse: an incomplete sum, an unknown name, an unterminated string, a number
  // compared with text, and a character the table's code page can't hold.
  for (const char* bad : {"percent +", "nosuch = 1", "id = 'unterminated", "percent = 'x'", "id = 'Ж'"}) {
    // Clearing the error first makes each case show its own failure.
    error4set(&c4, 0);
    EXPECT_EQ(expr4parse(d4, bad), nullptr) << bad;
    EXPECT_LT(c4.errorCode, 0) << bad;
    EXPECT_FALSE(c4.errorText.empty()) << bad;
  }
  error4set(&c4, 0);
  X4FILTER x;
  // A filter must be logical, so a numeric expression is refused with kErrExpression, whatever the
  // flags.
  EXPECT_EQ(x4init_info(&x, d4, "percent + 1", 0), xbase::kErrExpression);
  EXPECT_EQ(c4.errorCode, xbase::kErrExpression);
}

TEST(CodeBaseCrc, MatchesTheUsualCrc32) {
  const char text[] = "123456789";
  // 0xCBF43926 is the standard CRC-32 check value for "123456789". Passing a previous CRC as the
  // seed continues over the next bytes, so two pieces give the same result as the whole.
  EXPECT_EQ(CRC32(0, text, 9), 0xCBF43926UL);
  EXPECT_EQ(CRC32(CRC32(0, text, 4), text + 4, 5), 0xCBF43926UL);
}

}  // namespace
