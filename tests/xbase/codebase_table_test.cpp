// Tables through the CodeBase-style calls: create, append, read back, change,
// navigate in tag order, seek, several handles, saved state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"

namespace {

using xbase::FieldDef;
using xbase::TagDef;

// Each field gives name, type, length and decimals. percent is N(5,1), so at most five characters
// including the point. desc is a memo.
const std::vector<FieldDef> kFields = {
    {"id", 'C', 10, 0}, {"subject", 'C', 30, 0}, {"percent", 'N', 5, 1},
    {"roll", 'L', 1, 0}, {"starton", 'D', 8, 0}, {"desc", 'M', 10, 0},
};
// T14 indexes upper(id), so ids sort without regard to case. T1 sorts first by name and so becomes
// the default tag.
const std::vector<TagDef> kTags = {
    {"T14", "upper(id)", "", false, false},
    {"T1", "subject", "", false, false},
};

class CodeBaseTable : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.File("ts.dbf");
    d4 = d4create(&c4, path.c_str(), kFields, kTags);
    ASSERT_NE(d4, nullptr) << c4.errorText;
  }
  // Add appends a blanked record, and the memo is set only when it is non-empty. A failed ASSERT
  // here ends only Add, not the calling test.
  void Add(const std::string& id, const std::string& subject, const std::string& memo = "") {
    ASSERT_EQ(d4append_start(d4, 0), 0);
    d4blank(d4);
    ASSERT_EQ(f4assign(d4field(d4, "id"), id), 0) << c4.errorText;
    ASSERT_EQ(f4assign(d4field(d4, "subject"), subject), 0) << c4.errorText;
    if (!memo.empty()) {
      ASSERT_EQ(f4memo_assign(d4field(d4, "desc"), memo), 0);
    }
    ASSERT_EQ(d4append(d4), 0) << c4.errorText;
  }
  // WalkIds walks in whatever order is selected at the time: a tag, or record order.
  std::vector<std::string> WalkIds(DATA4* d) {
    std::vector<std::string> ids;
    for (int r = d4top(d); r == r4success; r = d4skip(d, 1)) ids.push_back(f4trmstr(d4field(d, "id")));
    return ids;
  }

  testing_support::TempDir dir;
  CODE4 c4;
  std::string path;
  DATA4* d4 = nullptr;
};

TEST_F(CodeBaseTable, FieldsReadBackAsAssigned) {
  Add("A1", "First", std::string(5000, 'x') + "end");
  FIELD4* pct = d4field(d4, "PERCENT");
  ASSERT_NE(pct, nullptr);
  // The value is kept with one decimal and right-aligned in width 5: " 12.3".
  EXPECT_EQ(f4assign(pct, "12.34"), 0);
  EXPECT_EQ(f4str(pct), " 12.3");
  EXPECT_DOUBLE_EQ(f4double(pct), 12.3);
  EXPECT_EQ(f4assign(d4field(d4, "roll"), "T"), 0);
  EXPECT_EQ(f4true(d4field(d4, "roll")), 1);
  EXPECT_EQ(f4assign(d4field(d4, "starton"), "20240229"), 0);
  EXPECT_EQ(f4str(d4field(d4, "starton")), "20240229");
  // Character fields read back blank-padded to their full width of 10.
  EXPECT_EQ(f4str(d4field(d4, "id")), "A1        ");
  EXPECT_EQ(f4memo_len(d4field(d4, "desc")), 5003);

  // Reopened in another environment the values are on disk.
  CODE4 other;
  DATA4* again = d4open(&other, path.c_str());
  ASSERT_NE(again, nullptr) << other.errorText;
  EXPECT_EQ(d4reccount(again), 1);
  ASSERT_EQ(d4go(again, 1), r4success);
  EXPECT_EQ(f4trmstr(d4field(again, "subject")), "First");
  EXPECT_EQ(f4memo_str(d4field(again, "desc")), std::string(5000, 'x') + "end");
  EXPECT_EQ(f4str(d4field(again, "percent")), " 12.3");
  // An unknown field name gives nullptr without setting an error code.
  EXPECT_EQ(d4field(again, "nosuch"), nullptr);
  EXPECT_EQ(other.errorCode, 0);
}

TEST_F(CodeBaseTable, BadValuesAreRefusedAndLeaveTheRecord) {
  Add("A1", "First");
  struct Case {
    const char* field;
    const char* text;
    int code;
  } cases[] = {
      {"percent", "abc", xbase::kErrType},
      {"percent", "123456", xbase::kErrType},  // does not fit N(5,1)
      {"starton", "20241340", xbase::kErrType},
      {"roll", "maybe", xbase::kErrType},
      {"subject", "Привет", xbase::kErrCodePage},
      {"desc", "漢字", xbase::kErrCodePage},
  };
  // Each case clears the error first, so errorCode belongs to that case alone.
  for (const auto& c : cases) {
    error4set(&c4, 0);
    EXPECT_LT(f4assign(d4field(d4, c.field), c.text), 0) << c.field << " " << c.text;
    EXPECT_EQ(c4.errorCode, c.code) << c.field << " " << c.text;
    EXPECT_FALSE(c4.errorText.empty());
  }
  // The text of the last failure names the memo field by its upper-case name.
  EXPECT_NE(c4.errorText.find("DESC"), std::string::npos) << c4.errorText;
  // The failed assignments left the record as it was.
  EXPECT_EQ(f4trmstr(d4field(d4, "subject")), "First");
  // "€" is in code page 1252 and round-trips.
  error4set(&c4, 0);
  EXPECT_EQ(f4assign(d4field(d4, "subject"), "5 € – café"), 0) << c4.errorText;
  EXPECT_EQ(f4trmstr(d4field(d4, "subject")), "5 € – café");
}

TEST_F(CodeBaseTable, TagOrderSeekAndDefaultTag) {
  // The ids become records 1 to 4 in the order C3, A1, B2, a0.
  for (const char* id : {"C3", "A1", "B2", "a0"}) Add(id, std::string("subject ") + id);
  // The default tag is the first in directory order (by name): T1.
  ASSERT_NE(d4tag_default(d4), nullptr);
  EXPECT_STREQ(t4alias(d4tag_default(d4)), "T1");
  EXPECT_EQ(d4tag(d4, "t14"), d4tag(d4, "T14"));
  d4tag_select(d4, d4tag(d4, "t14"));
  // Under upper(id), "a0" sorts as "A0", ahead of A1.
  EXPECT_EQ(WalkIds(d4), (std::vector<std::string>{"a0", "A1", "B2", "C3"}));
  EXPECT_EQ(d4seek(d4, "B2"), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "B2");
  EXPECT_EQ(d4seek(d4, "B"), r4success);  // a shorter key matches as a prefix
  // There is no B3, so the seek lands on the next key, C3, with r4after.
  EXPECT_EQ(d4seek(d4, "B3"), r4after);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "C3");
  EXPECT_EQ(d4seek(d4, "Z"), r4eof);
  EXPECT_EQ(d4eof(d4), 1);
  // From end of file, one step back lands on the last entry in tag order.
  EXPECT_EQ(d4skip(d4, -1), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "C3");

  // A changed key moves the record in the tag at once.
  ASSERT_EQ(d4seek(d4, "A1"), r4success);
  // Changing the key field moves the record within T14 at once. A1 becomes Z9 and goes to the end.
  ASSERT_EQ(f4assign(d4field(d4, "id"), "Z9"), 0);
  EXPECT_EQ(WalkIds(d4), (std::vector<std::string>{"a0", "B2", "C3", "Z9"}));
  EXPECT_EQ(d4seek(d4, "A1"), r4after);

  // Record order without a tag; bof and eof at the ends.
  d4tag_select(d4, nullptr);
  // Record order: 1 is C3, 2 is Z9 (formerly A1), 3 is B2 and 4 is a0.
  EXPECT_EQ(WalkIds(d4), (std::vector<std::string>{"C3", "Z9", "B2", "a0"}));
  EXPECT_EQ(d4top(d4), r4success);
  // Stepping before the first record returns r4bof and stays on record 1.
  EXPECT_EQ(d4skip(d4, -1), r4bof);
  EXPECT_EQ(d4bof(d4), 1);
  EXPECT_EQ(d4recno(d4), 1);
  EXPECT_EQ(d4bottom(d4), r4success);
  EXPECT_EQ(d4skip(d4, 1), r4eof);
  // Record 99 is past the 4 records, so the move fails with kErrRead.
  EXPECT_LT(d4go(d4, 99), 0);
  EXPECT_EQ(c4.errorCode, xbase::kErrRead);
}

TEST_F(CodeBaseTable, TwoHandlesKeepTheirPositionsAndSeeChanges) {
  for (const char* id : {"A", "B", "C"}) Add(id, id);
  CODE4 second;
  DATA4* other = d4open(&second, path.c_str());
  ASSERT_NE(other, nullptr) << second.errorText;
  d4tag_select(d4, nullptr);
  d4tag_select(other, nullptr);
  ASSERT_EQ(d4go(d4, 2), r4success);
  ASSERT_EQ(d4bottom(other), r4success);
  EXPECT_EQ(d4recno(d4), 2);
  EXPECT_EQ(d4recno(other), 3);

  // Both on record 2: a change through one is read through the other.
  ASSERT_EQ(d4go(other, 2), r4success);
  // d4 changes record 2 while other sits on the same record. other reads the new values without
  // moving.
  ASSERT_EQ(f4assign(d4field(d4, "subject"), "changed"), 0);
  ASSERT_EQ(f4memo_assign(d4field(d4, "desc"), "memo text"), 0);
  EXPECT_EQ(f4trmstr(d4field(other, "subject")), "changed");
  EXPECT_EQ(f4memo_str(d4field(other, "desc")), "memo text");
  d4delete(other);
  // A deletion through other shows in d4's flag.
  EXPECT_EQ(d4deleted(d4), 1);

  // An append through one handle is counted by the other.
  Add("D", "D");
  EXPECT_EQ(d4reccount(other), 4);
  EXPECT_EQ(d4recno(other), 2);

  // The same file opened twice in one environment shares the table too.
  DATA4* third = d4open(&c4, path.c_str());
  ASSERT_NE(third, nullptr);
  d4alias_set(third, "ts2");
  EXPECT_EQ(d4data(&c4, "TS2"), third);
  EXPECT_EQ(d4data(&c4, "ts"), d4);
  EXPECT_EQ(d4reccount(third), 4);
  d4close(third);
  EXPECT_EQ(d4data(&c4, "TS2"), nullptr);
}

TEST_F(CodeBaseTable, SavedStateKeepsARecordBeingAppended) {
  Add("A", "A");
  Add("B", "B");
  ASSERT_EQ(d4append_start(d4, 0), 0);
  d4blank(d4);
  ASSERT_EQ(f4assign(d4field(d4, "id"), "NEW"), 0);
  ASSERT_EQ(f4memo_assign(d4field(d4, "desc"), "pending memo"), 0);
  // An append that is started but not finished has record number 0 and leaves the count unchanged.
  EXPECT_EQ(d4recno(d4), 0);
  EXPECT_EQ(d4reccount(d4), 2);  // nothing written yet
  auto state = d4save_state(d4);
  d4tag_select(d4, nullptr);
  ASSERT_EQ(d4go(d4, 1), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "A");
  // Restoring brings back the pending buffer, with its memo, and the selected tag. d4append then
  // writes that buffer as record 3.
  ASSERT_EQ(d4restore_state(d4, state), 0);
  EXPECT_EQ(d4recno(d4), 0);
  EXPECT_STREQ(t4alias(d4tag_selected(d4)), "T1");
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "NEW");
  ASSERT_EQ(d4append(d4), 0);
  EXPECT_EQ(d4recno(d4), 3);
  EXPECT_EQ(f4memo_str(d4field(d4, "desc")), "pending memo");
}

TEST_F(CodeBaseTable, PackZapAndReindexKeepTagsRight) {
  // This makes records 1 to 20, ids N100 to N119, with memos where i is a multiple of 3.
  for (int i = 0; i < 20; ++i) Add("N" + std::to_string(100 + i), "s", i % 3 == 0 ? "memo " + std::to_string(i) : "");
  d4tag_select(d4, nullptr);
  // Deleting the odd record numbers removes even i. The survivors are N101, N103 and so on, so
  // after the pack record 2 is N103 (i = 3).
  for (int r = 1; r <= 20; r += 2) {
    ASSERT_EQ(d4go(d4, r), r4success);
    d4delete(d4);
  }
  ASSERT_EQ(d4pack(d4), 0) << c4.errorText;
  EXPECT_EQ(d4reccount(d4), 10);
  ASSERT_EQ(d4go(d4, 1), r4success);
  EXPECT_EQ(f4trmstr(d4field(d4, "id")), "N101");
  ASSERT_EQ(d4go(d4, 2), r4success);  // old record 4 (i = 3)
  EXPECT_EQ(f4memo_str(d4field(d4, "desc")), "memo 3");
  d4tag_select(d4, d4tag(d4, "T14"));
  EXPECT_EQ(d4seek(d4, "N119"), r4success);
  // N118 was packed away, so the seek lands on N119 with r4after.
  EXPECT_EQ(d4seek(d4, "N118"), r4after);
  ASSERT_EQ(d4reindex(d4), 0);
  EXPECT_EQ(d4seek(d4, "N119"), r4success);
  // Compressing the memo file keeps each record's memo reachable.
  ASSERT_EQ(d4memo_compress(d4), 0);
  ASSERT_EQ(d4go(d4, 2), r4success);
  EXPECT_EQ(f4memo_str(d4field(d4, "desc")), "memo 3");
  ASSERT_EQ(d4zap(d4), 0);
  EXPECT_EQ(d4reccount(d4), 0);
  EXPECT_EQ(d4top(d4), r4eof);
  EXPECT_EQ(d4seek(d4, "N119"), r4eof);
}

TEST_F(CodeBaseTable, WalksInRecordOrderSeeChangesAheadOfThem) {
  // At record 10, a second handle changes record 11, the next one, and record 1400, far ahead.
  // Both changes must show when the walk reaches them (forward[10] is record 11), and the backward
  // walk must see the same values.
  for (int i = 0; i < 1500; ++i) Add("R" + std::to_string(i), "s");
  CODE4 second;
  DATA4* other = d4open(&second, path.c_str());
  ASSERT_NE(other, nullptr);
  d4tag_select(d4, nullptr);
  std::vector<std::string> forward;
  for (int r = d4top(d4); r == r4success; r = d4skip(d4, 1)) {
    if (d4recno(d4) == 10) {
      // Change records just ahead of the walk and far ahead of it.
      ASSERT_EQ(d4go(other, 11), r4success);
      ASSERT_EQ(f4assign(d4field(other, "id"), "near"), 0);
      ASSERT_EQ(d4go(other, 1400), r4success);
      ASSERT_EQ(f4assign(d4field(other, "id"), "far"), 0);
    }
    forward.push_back(f4trmstr(d4field(d4, "id")));
  }
  ASSERT_EQ(forward.size(), 1500u);
  EXPECT_EQ(forward[10], "near");
  EXPECT_EQ(forward[1399], "far");
  std::vector<std::string> backward;
  for (int r = d4bottom(d4); r == r4success; r = d4skip(d4, -1)) backward.push_back(f4trmstr(d4field(d4, "id")));
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward);
}

TEST(CodeBaseOpen, MissingFilesAndRefusedCreate) {
  testing_support::TempDir dir;
  CODE4 c4;
  EXPECT_EQ(d4open(&c4, dir.File("none").c_str()), nullptr);
  EXPECT_EQ(c4.errorCode, xbase::kErrOpen);
  // The .dbf extension is added, and the alias is the upper-case base name, "T".
  DATA4* d4 = d4create(&c4, dir.File("t").c_str(), {{"a", 'C', 5, 0}});
  ASSERT_NE(d4, nullptr) << c4.errorText;
  EXPECT_EQ(std::string(d4alias(d4)), "T");
  error4set(&c4, 0);
  // T.DBF names the existing table apart from case, so create refuses it with kErrCreate.
  EXPECT_EQ(d4create(&c4, dir.File("T.DBF").c_str(), {{"a", 'C', 5, 0}}), nullptr);
  EXPECT_EQ(c4.errorCode, xbase::kErrCreate);
  error4set(&c4, 0);
  // A tag whose expression names an unknown field makes create fail and leaves no .dbf behind.
  EXPECT_EQ(d4create(&c4, dir.File("u").c_str(), {{"a", 'C', 5, 0}}, {{"K", "nosuch", "", false, false}}), nullptr);
  EXPECT_EQ(c4.errorCode, xbase::kErrExpression);
  EXPECT_FALSE(std::filesystem::exists(dir.File("u.dbf")));
  // Opened by name without regard to case of the extension.
  error4set(&c4, 0);
  // The handle is closed before the same table is opened again through the upper-case extension.
  d4close(d4);
  EXPECT_NE(d4open(&c4, dir.File("t.DBF").c_str()), nullptr) << c4.errorText;
}

}  // namespace
