// Reference numbers: the next free number and the rules a number must keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/profile.h"
#include "store/reference_number.h"
#include "tests/store/issue_table.h"
#include "tests/support/fake_frame.h"

namespace {

using store_test::IssueTable;

// Points the profile at files in a temporary folder, with "IssuesPadding"
// set in the version file only (the default the profile falls back to).
class ScopedPadding {
 public:
  // Each instance writes its own version file in a fresh temporary folder, so the padding of one
  // case cannot leak into the next; the profile file is named but never written, so the lookup has
  // to fall back to the version file.
  explicit ScopedPadding(int padding) {
    const std::string version = dir_.File("version.ini");
    std::ofstream(version) << "[Settings\\Issue]\nIssuesPadding=" << padding << "\n";
    platform::SetProfilePaths(dir_.File("profile.ini"), version);
  }
  // Clearing both paths on destruction stops a later test from reading a folder that TempDir has
  // already removed.
  ~ScopedPadding() { platform::SetProfilePaths("", ""); }

 private:
  testing_support::TempDir dir_;
};

// Stands in for the editors: GetOpenIssueNumbers hands back the given list unchanged, and no code
// base is offered.
class OpenNumbers : public IssueTaskContext {
 public:
  explicit OpenNumbers(std::vector<std::string> numbers) : numbers_(std::move(numbers)) {}
  CODE4* GetCodeBase() const override { return nullptr; }
  std::vector<std::string> GetOpenIssueNumbers() const override { return numbers_; }

 private:
  std::vector<std::string> numbers_;
};

TEST(GetNextIssueNumber, FollowsTheHighestNumberUnderThePrefix) {
  struct Case {
    std::string prefix;
    int padding;
    std::vector<std::string> ids;
    std::vector<std::string> open;
    int idWidth;
    std::string expected;
    std::vector<int> deleted = {};  // records deleted before the number is asked for
  };
  // Worked example for the hexadecimal case: 999999999999 + 1 is 10^12, which the expected text
  // gives in hexadecimal. For width 3 with padding 4, "0001" alone already needs four characters,
  // so the expected answer is empty.
  const Case cases[] = {
      {"", 1, {"1", "2", "7A"}, {}, 20, "71"},                  // 7A reads as 70
      {"jd", 3, {}, {}, 20, "JD-001"},                          // prefix upper-cased, zero-padded
      {"JD", 3, {"JD-004", "XX-900", "12"}, {}, 20, "JD-005"},  // only numbers under the prefix count
      {"", 1, {"999999999999"}, {}, 20, "E8D4A51000"},          // hexadecimal from here on
      {"", 1, {"3"}, {"4", "5"}, 20, "6"},                      // numbers open in editors are passed over
      {"", 1, {"3"}, {" 4 "}, 20, "5"},
      {"", 4, {}, {}, 3, ""},                                   // does not fit the width of id
      {"ABCD", 2, {}, {}, 5, "ABC01"},                          // the prefix gives way to the number
      {"ABCD", 2, {"ABC01"}, {}, 5, "ABC02"},                   // and a shortened candidate is still checked
      {"", 1, {}, {}, 20, "1"},
      {"", 1, {"1", "2", "3"}, {}, 20, "4", {3}},                // a deleted issue keeps its number
      {"", 1, {"1", "3", "2"}, {}, 20, "4", {2}},
      {"JD", 1, {"JD-1", "JD-2"}, {}, 20, "JD-3", {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Made inside the loop so that each case gets its own padding, and the profile paths are reset
    // when the iteration ends.
    ScopedPadding padding(c.padding);
    testing_support::FakeFrame frame;
    frame.prefix = c.prefix;
    testing_support::ScopedMainWindow window(&frame);
    // The second argument is the width of the id field, the limit that the width cases test
    // against.
    IssueTable t(c.ids, c.idWidth);
    // Deleted records stay in the table, so these cases check that their numbers are still taken
    // into account.
    for (int record : c.deleted) {
      d4go(t.table, record);
      d4delete(t.table);
    }
    OpenNumbers open(c.open);
    EXPECT_EQ(GetNextIssueNumber(t.table, &open), c.expected);
    // The search must leave no error behind on the table's code base.
    EXPECT_EQ(t.code.errorCode, 0);
  }
}

TEST(GetNextIssueNumber, PrefixWithQuotesCannotChangeTheFilter) {
  ScopedPadding padding(1);
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow window(&frame);
  // The last prefix would match every record if it were pasted into a filter expression; the
  // answer still follows only head + "7", not "99" or "ZZ-50".
  for (const std::string prefix : {"O'B", "A\"B'C", "Q' .OR. .T. .OR. id='"}) {
    SCOPED_TRACE(prefix);
    frame.prefix = prefix;
    const std::string head = prefix + "-";
    // A width of 40 leaves room for the longest prefix plus its number.
    IssueTable t({head + "7", "99", "ZZ-50"}, 40);
    // The expectation goes through NormaliseReferenceNumber rather than a literal, because the
    // prefix comes back in its normalised form, for example upper-cased.
    EXPECT_EQ(GetNextIssueNumber(t.table, nullptr), NormaliseReferenceNumber(head + "8"));
  }
}

TEST(GetNextIssueNumber, KeepsTheTablesPositionTagAndNewRecord) {
  ScopedPadding padding(1);
  IssueTable t({"1", "2"});
  d4tag_select(t.table, d4tag(t.table, "T1"));
  d4go(t.table, 2);
  // The search may move the table or switch tags internally; the checks that follow require record
  // 2 and tag T1 to be in place afterwards.
  EXPECT_EQ(GetNextIssueNumber(t.table, nullptr), "3");
  EXPECT_EQ(d4recno(t.table), 2);
  EXPECT_STREQ(t4alias(d4tag_selected(t.table)), "T1");

  // With a record being appended, the answer is still "3": the pending record does not count, and
  // its buffer, holding "pending", must survive the search so that d4append can still finish it.
  ASSERT_EQ(d4append_start(t.table, 0), 0);
  d4blank(t.table);
  f4assign(d4field(t.table, "subject"), "pending");
  EXPECT_EQ(GetNextIssueNumber(t.table, nullptr), "3");
  EXPECT_EQ(f4trmstr(d4field(t.table, "subject")), "pending");
  EXPECT_EQ(d4append(t.table), 0);
}

TEST(ValidateReferenceNumber, AppliesTheRulesInOrder) {
  IssueTable t({"A-1", "B-2"});
  struct Case {
    std::string number;
    bool emptyAllowed;
    std::string unchangedFrom;
    std::string message;
  };
  const Case cases[] = {
      {"  ", false, "", kReferenceNumberEmptyMessage},
      {"", true, "", ""},
      {"A*1", true, "", kReferenceNumberCharactersMessage},
      {"it's", true, "", kReferenceNumberCharactersMessage},
      {"a|b", true, "", kReferenceNumberCharactersMessage},
      {"a-1", true, "", kReferenceNumberDuplicateMessage},  // compared without regard to case
      {"a-1", true, "A-1", ""},                             // the record's own number
      {"C-3", true, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidateReferenceNumber(t.table, c.number, c.emptyAllowed, c.unchangedFrom), c.message) << c.number;
  }
  // The exact wording is fixed, including the two blanks before the first character in the list.
  EXPECT_EQ(std::string(kReferenceNumberCharactersMessage),
            "A reference number cannot contain any of the following characters:  * \" ? ' ~ |");
  // A deleted record's number is free again.
  d4go(t.table, 2);
  d4delete(t.table);
  // Also shows that ReferenceNumberExists matches without regard to case, since "b-2" is looked up
  // for "B-2".
  EXPECT_FALSE(ReferenceNumberExists(t.table, "b-2"));
  EXPECT_TRUE(ReferenceNumberExists(t.table, "A-1"));
}

TEST(FindIssueByNumber, FindsTheLiveIssueAndTellsADeletedOne) {
  // Records: 1 "A-1" deleted, 2 "A-1" live, 3 "B-2" deleted.
  IssueTable t({"A-1", "A-1", "B-2"});
  for (int record : {1, 3}) {
    d4go(t.table, record);
    d4delete(t.table);
  }
  struct Case {
    std::string number;
    long record;
    bool deleted;
    std::string missing;
  };
  const Case cases[] = {
      {"a-1", 2, false, ""},
      {"B-2", 0, true, "issue B-2 is deleted"},
      {" c-3 ", 0, false, "no issue numbered c-3"},
      {"", 0, false, "no issue numbered "},
  };
  // Record 3 is deleted; starting there shows that every lookup returns to it, even the one that
  // found record 2.
  d4go(t.table, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const IssueNumberLookup found = FindIssueByNumber(t.table, c.number);
    EXPECT_EQ(found.record, c.record);
    EXPECT_EQ(found.deleted, c.deleted);
    if (found.record == 0) {
      EXPECT_EQ(MissingIssueText(found, c.number), c.missing);
    }
    EXPECT_EQ(d4recno(t.table), 3);  // the table's position is kept
    EXPECT_EQ(t.code.errorCode, 0);
  }
}

}  // namespace

namespace {

// In a long-running process the largest number found is kept and taken up
// again; every change since gives the same answer as a search afresh.
TEST(GetNextIssueNumber, GivesTheSameAnswerAfterEveryKindOfChange) {
  ScopedPadding padding(1);
  testing_support::FakeFrame frame;
  frame.prefix = "JD";
  testing_support::ScopedMainWindow window(&frame);
  IssueTable t({"JD-1", "JD-2"});
  // Shares t.code with the table under test, so any error from either handle lands in the same
  // errorCode checked below.
  DATA4* other = d4open(&t.code, t.path.c_str());  // another handle of the process
  ASSERT_NE(other, nullptr);
  // Flushing after each assignment makes the change visible to the other handle before the next
  // number is asked for.
  auto setId = [&](long record, const std::string& id) {
    ASSERT_EQ(d4go(other, record), 0);
    f4assign(d4field(other, "id"), id);
    ASSERT_EQ(d4flush(other), 0);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::string expected;
  };
  // Traced: JD-1, JD-2 gives JD-3. Appending JD-9 gives JD-10, and XX-99 changes nothing. Record 1
  // set to JD-40 gives JD-41; set back to JD-4, JD-9 is the largest again, so JD-10. Record 3 set
  // to XX-9 leaves JD-4 as the largest, so JD-5, and deleting it keeps JD-5. Pack removes record
  // 1, leaving JD-2, so JD-3; then appending JD-7 gives JD-8.
  const Step steps[] = {
      {"nothing changed", [] {}, "JD-3"},
      {"an append", [&] { store_test::AppendRecord(other, {{"id", "JD-9"}}); }, "JD-10"},
      {"an append under another prefix", [&] { store_test::AppendRecord(other, {{"id", "XX-99"}}); }, "JD-10"},
      {"a number changed upwards", [&] { setId(1, "JD-40"); }, "JD-41"},
      {"the largest changed downwards", [&] { setId(1, "JD-4"); }, "JD-10"},
      {"the largest moved under another prefix", [&] { setId(3, "XX-9"); }, "JD-5"},
      {"a deletion", [&] { d4go(other, 1); d4delete(other); d4flush(other); }, "JD-5"},
      {"pack", [&] { d4pack(other); }, "JD-3"},
      {"an append after pack", [&] { store_test::AppendRecord(other, {{"id", "JD-7"}}); }, "JD-8"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(GetNextIssueNumber(t.table, nullptr), step.expected);
    EXPECT_EQ(t.code.errorCode, 0) << t.code.errorText;
  }
  d4close(other);
}

}  // namespace

namespace {

// Appends a record to the table file alone, as a program that keeps no index
// would: a copy of the last record with another id, the count moved on.
void AppendBehindTheIndex(const std::string& path, const std::string& id) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open());
  unsigned char head[32];
  file.read(reinterpret_cast<char*>(head), 32);
  // head[7] is widened to 32 bits before the shift, because an int shifted left by 24 could run
  // into its sign bit.
  const std::uint32_t count = head[4] | head[5] << 8 | head[6] << 16 | std::uint32_t(head[7]) << 24;
  const std::uint16_t headerLength = static_cast<std::uint16_t>(head[8] | head[9] << 8);
  const std::uint16_t recordLength = static_cast<std::uint16_t>(head[10] | head[11] << 8);
  ASSERT_GT(count, 0u);
  // The id's place in the record, from the field descriptors.
  int offset = 1, width = 0;
  // Field descriptors are 32 bytes each and follow the 32-byte header; a carriage return ends the
  // list.
  for (std::streamoff at = 32; at + 32 <= headerLength; at += 32) {
    char field[32];
    file.seekg(at);
    file.read(field, 32);
    if (field[0] == '\r') break;
    const int length = static_cast<unsigned char>(field[16]);
    // The name sits in the first 11 bytes, padded with NULs, so strnlen cuts it at the first NUL.
    if (std::string(field, strnlen(field, 11)) == "ID") {
      width = length;
      break;
    }
    offset += length;
  }
  ASSERT_GT(width, 0);
  // Copies the last record, so every field other than id keeps a value the table already holds.
  std::string record(recordLength, ' ');
  file.seekg(headerLength + std::streamoff(count - 1) * recordLength);
  file.read(record.data(), recordLength);
  std::string padded = id;
  // Padding with blanks to the full field width overwrites any longer id left in the copied
  // record.
  padded.resize(static_cast<std::size_t>(width), ' ');
  record.replace(static_cast<std::size_t>(offset), padded.size(), padded);
  file.seekp(headerLength + std::streamoff(count) * recordLength);
  file.write(record.data(), recordLength);
  // The end-of-file marker byte follows the new last record.
  file.put('\x1A');
  const std::uint32_t grown = count + 1;
  // The grown record count goes back into header bytes 4 to 7, least significant byte first; the
  // index file is left alone, so T14 has no key for this record.
  const char bytes[4] = {char(grown), char(grown >> 8), char(grown >> 16), char(grown >> 24)};
  file.seekp(4);
  file.write(bytes, 4);
}

// The number read from the keys of "T14" is the number a walk over every
// record gives, whatever the ids hold and whatever the tag is.
TEST(GetNextIssueNumber, IsTheWalksAnswerWhateverTheIdsAndTheTag) {
  enum class Index { IdTag, UpperIdTag, ConditionTag, NoT14, RecordsBehindIt };
  struct Case {
    const char* what;
    Index index;
    std::string prefix;
    std::vector<std::string> ids;
    std::string expected;
    std::vector<int> deleted = {};
  };
  // Tag order is by characters, so "9" sorts after "10000", and the last key is not the largest
  // number. In "7é", each of the two bytes of é reads as 0, giving 700 and then 701. " JD-9" is
  // not under the prefix, but "jd-7" is. Even a tag that leaves deleted records out must not hide
  // 50.
  const Case cases[] = {
      {"plain numbers", Index::IdTag, "", {"1", "12", "9"}, "13"},
      {"leading blanks", Index::IdTag, "", {" 12", "9"}, "13"},
      {"letters read as 0", Index::IdTag, "", {"7A", "69"}, "71"},
      {"longer is not larger in the tag", Index::IdTag, "", {"9", "10000", "999"}, "10001"},
      {"a lower-case id under the prefix", Index::IdTag, "JD", {"jd-7", "JD-3"}, "JD-8"},
      {"a blank before the prefix", Index::IdTag, "JD", {" JD-9", "JD-3"}, "JD-4"},
      {"a character outside ASCII", Index::IdTag, "", {"7\xC3\xA9", "69"}, "701"},
      {"a deleted largest", Index::IdTag, "", {"1", "50", "2"}, "51", {2}},
      {"a tag on upper(id)", Index::UpperIdTag, "", {"1", "12", "9"}, "13"},
      {"a tag that leaves deleted issues out", Index::ConditionTag, "", {"1", "50", "2"}, "51", {2}},
      {"no tag on id", Index::NoT14, "", {"4", "40"}, "41"},
      {"records another program appended without the index", Index::RecordsBehindIt, "", {"4", "40"}, "91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedPadding padding(1);
    testing_support::FakeFrame frame;
    frame.prefix = c.prefix;
    testing_support::ScopedMainWindow window(&frame);
    testing_support::TempDir dir;
    // T1 on kxguid is always present; T14 is added, or left out, according to the case.
    std::vector<xbase::TagDef> tags = {{"T1", "kxguid", "", false, false}};
    if (c.index == Index::UpperIdTag) tags.push_back({"T14", "upper(id)", "", false, false});
    if (c.index == Index::ConditionTag) tags.push_back({"T14", "id", "!deleted()", false, false});
    if (c.index == Index::IdTag || c.index == Index::RecordsBehindIt) tags.push_back({"T14", "id", "", false, false});
    const std::string path = store_test::CreateTable(dir, "ts", store_test::IssueFields(), tags);
    CODE4 code;
    DATA4* table = d4open(&code, path.c_str());
    ASSERT_NE(table, nullptr) << code.errorText;
    // kxguid is derived from the id, so within each case every record gets its own T1 key.
    for (const auto& id : c.ids) store_test::AppendRecord(table, {{"kxguid", "G" + id}, {"id", id}});
    for (int record : c.deleted) {
      d4go(table, record);
      d4delete(table);
      d4flush(table);
    }
    if (c.index == Index::RecordsBehindIt) {
      // Closed first, so that the raw append works on the file alone; reopening reads the grown
      // count, and the search must find 90 although T14 does not hold it.
      d4close(table);
      AppendBehindTheIndex(path, "90");
      table = d4open(&code, path.c_str());
      ASSERT_NE(table, nullptr) << code.errorText;
    }
    EXPECT_EQ(GetNextIssueNumber(table, nullptr), c.expected);
    EXPECT_EQ(code.errorCode, 0) << code.errorText;
    d4close(table);
  }
}

}  // namespace
