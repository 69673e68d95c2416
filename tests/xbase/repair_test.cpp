// papyrel-dbf repair: damage that recovery leaves to a person is mended on
// demand, with copies of the files as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/codebase.h"
#include "xbase/error.h"
#include "xbase/table.h"
#include "xbase/table_repair.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const std::vector<xbase::TagDef> kTags = {{"NAME", "NAME", "", false, false}, {"UP", "UPPER(NAME)", "", false, true}};

void MakeTable(const std::string& path) {
  CODE4 c4;
  DATA4* d4 = d4create(&c4, path.c_str(), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}}, kTags);
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (int i = 1; i <= 6; ++i) {
    d4append_start(d4, 0);
    f4assign(d4field(d4, "NAME"), "r" + std::to_string(i));
    f4memo_assign(d4field(d4, "NOTES"), std::string(100, 'a' + static_cast<char>(i)));
    ASSERT_EQ(d4append(d4), 0);
  }
  d4close(d4);
}

struct RepairCase {
  const char* what;
  std::function<void(const testing_support::TempDir&)> damage;
  std::vector<xbase::TagDef> known;
  long records;            // after repair
  int blankMemos;          // memos lost
  const char* changeText;  // part of a reported change
};

TEST(Repair, MendsWhatRecoveryLeavesAndKeepsCopies) {
  const RepairCase cases[] = {
      {"a header that counts fewer records than the file holds", [](const testing_support::TempDir& dir) {
         std::string dbf = ReadAll(dir.File("t.dbf"));
         dbf[4] = 4;
         WriteAll(dir.File("t.dbf"), dbf);
       }, {}, 6, 0, "counted 2 record(s)"},
      {"a header that counts more records than the file holds", [](const testing_support::TempDir& dir) {
         std::string dbf = ReadAll(dir.File("t.dbf"));
         dbf[4] = 9;
         WriteAll(dir.File("t.dbf"), dbf);
       }, {}, 6, 0, "the file holds 6"},
      {"an index that cannot be read, rebuilt from the known tags", [](const testing_support::TempDir& dir) {
         std::string cdx = ReadAll(dir.File("t.cdx"));
         std::memset(cdx.data(), 0x7F, 64);
         WriteAll(dir.File("t.cdx"), cdx);
       }, kTags, 6, 0, "built anew with 2 tag(s)"},
      {"a damaged tree", [](const testing_support::TempDir& dir) {
         std::string cdx = ReadAll(dir.File("t.cdx"));
         std::memset(cdx.data() + 3 * 1024, 0x55, 512);  // the first tag's first page
         WriteAll(dir.File("t.cdx"), cdx);
       }, {}, 6, 0, "rebuilt the index"},
      {"memo pointers past the end of the memo file", [](const testing_support::TempDir& dir) {
         std::string fpt = ReadAll(dir.File("t.fpt"));
         fpt.resize(fpt.size() - 300);
         WriteAll(dir.File("t.fpt"), fpt);
       }, {}, 6, 3, "blanked a memo pointer"},  // memos of 128 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    MakeTable(dir.File("t.dbf"));
    c.damage(dir);
    const std::string damaged = ReadAll(dir.File("t.dbf")) + ReadAll(dir.File("t.fpt")) + ReadAll(dir.File("t.cdx"));
    xbase::RepairResult result;
    try {
      result = xbase::RepairTable(dir.File("t.dbf"), c.known);
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    std::string changes;
    for (const auto& line : result.changes) changes += line + "\n";
    EXPECT_NE(changes.find(c.changeText), std::string::npos) << changes;
    ASSERT_EQ(result.copies.size(), 3u);
    std::string copied;
    for (const auto& copy : result.copies) copied += ReadAll(copy);
    EXPECT_EQ(copied, damaged) << "the copies hold the files as they were";

    CODE4 c4;
    DATA4* d4 = d4open(&c4, dir.File("t.dbf").c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    EXPECT_EQ(d4reccount(d4), c.records);
    int blank = 0;
    for (long r = 1; r <= d4reccount(d4); ++r) {
      d4go(d4, r);
      if (f4memo_str(d4field(d4, "NOTES")).empty()) ++blank;
    }
    EXPECT_EQ(blank, c.blankMemos);
    // Writers take the table again.
    d4append_start(d4, 0);
    EXPECT_EQ(d4append(d4), 0) << c4.errorText;
    d4close(d4);
    EXPECT_TRUE(xbase::Table::Open(dir.File("t.dbf"))->Check().empty());
  }
}

TEST(Repair, AnUnreadableIndexWithoutKnownTagsIsReportedAndLeftAlone) {
  testing_support::TempDir dir;
  MakeTable(dir.File("t.dbf"));
  std::string cdx = ReadAll(dir.File("t.cdx"));
  std::memset(cdx.data(), 0x7F, 64);
  WriteAll(dir.File("t.cdx"), cdx);
  try {
    xbase::RepairTable(dir.File("t.dbf"));
    FAIL() << "repaired";
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.code(), xbase::kErrIndex);
    EXPECT_NE(std::string(e.what()).find("not known"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadAll(dir.File("t.cdx")), cdx);
}

}  // namespace
