// What a writer that was cut short leaves (set by hand here; the kill test
// script makes it by killing writers) is mended when the table is next
// opened, and a table damaged otherwise is refused for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
void SetMark(std::string& dbf) { dbf[14] = 1; }

// Records "r1".."rN" with memos, one tag on the name.
void MakeTable(const std::string& path, int records, bool deleteEven = false) {
  CODE4 c4;
  DATA4* d4 = d4create(&c4, path.c_str(), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}},
                       {{"NAME", "NAME", "", false, false}});
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (int i = 1; i <= records; ++i) {
    d4append_start(d4, 0);
    f4assign(d4field(d4, "NAME"), "r" + std::to_string(i));
    f4memo_assign(d4field(d4, "NOTES"), "memo of r" + std::to_string(i));
    ASSERT_EQ(d4append(d4), 0);
    if (deleteEven && i % 2 == 0) d4delete(d4);
  }
  d4close(d4);
}

// Names and memos of the records, in record order.
std::vector<std::string> Contents(const std::string& path) {
  CODE4 c4;
  DATA4* d4 = d4open(&c4, path.c_str());
  EXPECT_NE(d4, nullptr) << c4.errorText;
  std::vector<std::string> out;
  if (!d4) return out;
  for (long r = 1; r <= d4reccount(d4); ++r) {
    d4go(d4, r);
    out.push_back(f4str(d4field(d4, "NAME")) + "|" + f4memo_str(d4field(d4, "NOTES")));
  }
  d4close(d4);
  return out;
}

std::vector<std::string> Problems(const std::string& path) { return xbase::Table::Open(path)->Check(); }

// The files of the table packed with every second of its five records
// deleted (packed.*), and the packed table in place of t.dbf with the change
// mark that the pack copies from the table it packs.
void PackedCopy(const testing_support::TempDir& dir) {
  MakeTable(dir.File("packed.dbf"), 5, true);
  CODE4 c4;
  DATA4* d4 = d4open(&c4, dir.File("packed.dbf").c_str());
  ASSERT_EQ(d4pack(d4), 0) << c4.errorText;
  d4close(d4);
  std::string dbf = ReadAll(dir.File("packed.dbf"));
  SetMark(dbf);
  WriteAll(dir.File("t.dbf"), dbf);
}

struct CrashCase {
  const char* what;
  // Changes the files of a sound table of five records as a writer cut
  // short would have left them.
  std::function<void(const testing_support::TempDir&)> crash;
  std::size_t records;  // what the table holds when opened again
};

TEST(Recovery, OpeningMendsWhatAWriterCutShortLeft) {
  const CrashCase cases[] = {
      {"an append cut short after its record", [](const testing_support::TempDir& dir) {
         std::string dbf = ReadAll(dir.File("t.dbf"));
         SetMark(dbf);
         dbf.pop_back();  // the end marker
         const std::size_t length = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
         dbf += " r6" + std::string(length - 3, ' ');
         WriteAll(dir.File("t.dbf"), dbf);
       }, 5},
      {"part of a record", [](const testing_support::TempDir& dir) {
         std::string dbf = ReadAll(dir.File("t.dbf"));
         SetMark(dbf);
         WriteAll(dir.File("t.dbf"), dbf + " r6  ");
       }, 5},
      {"an index that lags behind its table", [](const testing_support::TempDir& dir) {
         // The index of four records beside a table of five.
         MakeTable(dir.File("four.dbf"), 4);
         fs::copy_file(dir.File("four.cdx"), dir.File("t.cdx"), fs::copy_options::overwrite_existing);
         std::string dbf = ReadAll(dir.File("t.dbf"));
         SetMark(dbf);
         WriteAll(dir.File("t.dbf"), dbf);
       }, 5},
      {"an index with entries past the counted records", [](const testing_support::TempDir& dir) {
         MakeTable(dir.File("seven.dbf"), 7);
         fs::copy_file(dir.File("seven.cdx"), dir.File("t.cdx"), fs::copy_options::overwrite_existing);
         std::string dbf = ReadAll(dir.File("t.dbf"));
         SetMark(dbf);
         WriteAll(dir.File("t.dbf"), dbf);
       }, 5},
      {"a reindex cut short", [](const testing_support::TempDir& dir) {
         WriteAll(dir.File("t.cdx.new"), std::string(1500, 'x'));
         std::string dbf = ReadAll(dir.File("t.dbf"));
         SetMark(dbf);
         WriteAll(dir.File("t.dbf"), dbf);
       }, 5},
      {"a pack cut short before its files moved", [](const testing_support::TempDir& dir) {
         WriteAll(dir.File("t.dbf.new"), ReadAll(dir.File("t.dbf")).substr(0, 100));
         WriteAll(dir.File("t.fpt.new"), std::string(512, '\0'));
         WriteAll(dir.File("t.cdx.new"), std::string(1500, 'x'));
         std::string dbf = ReadAll(dir.File("t.dbf"));
         SetMark(dbf);
         WriteAll(dir.File("t.dbf"), dbf);
       }, 5},
      {"a pack cut short between moving the table and its memo file", [](const testing_support::TempDir& dir) {
         PackedCopy(dir);
         fs::copy_file(dir.File("packed.fpt"), dir.File("t.fpt.new"));
         fs::copy_file(dir.File("packed.cdx"), dir.File("t.cdx.new"));
       }, 3},
      {"a pack cut short between moving the memo file and the index", [](const testing_support::TempDir& dir) {
         PackedCopy(dir);
         fs::copy_file(dir.File("packed.fpt"), dir.File("t.fpt"), fs::copy_options::overwrite_existing);
         fs::copy_file(dir.File("packed.cdx"), dir.File("t.cdx.new"));
       }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    MakeTable(dir.File("t.dbf"), 5);
    c.crash(dir);
    const auto contents = Contents(dir.File("t.dbf"));
    ASSERT_EQ(contents.size(), c.records);
    for (const auto& row : contents) {
      const std::string name = row.substr(0, row.find(' '));
      EXPECT_EQ(row.substr(row.find('|') + 1), "memo of " + name);
    }
    const auto problems = Problems(dir.File("t.dbf"));
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (const char* leftover : {"t.dbf.new", "t.fpt.new", "t.cdx.new"}) EXPECT_FALSE(fs::exists(dir.File(leftover)));
    EXPECT_EQ(ReadAll(dir.File("t.dbf"))[14], 0) << "the change mark is cleared";
  }
}

TEST(Recovery, RecordsAfterTheCountWithoutAMarkAreRefusedForWriting) {
  testing_support::TempDir dir;
  MakeTable(dir.File("t.dbf"), 5);
  std::string dbf = ReadAll(dir.File("t.dbf"));
  dbf[4] = 3;  // the header counts 3 of 5 records
  WriteAll(dir.File("t.dbf"), dbf);

  CODE4 c4;
  DATA4* d4 = d4open(&c4, dir.File("t.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  EXPECT_EQ(d4reccount(d4), 3);
  ASSERT_EQ(d4go(d4, 1), 0);
  EXPECT_LT(f4assign(d4field(d4, "NAME"), "changed"), 0);
  EXPECT_EQ(c4.errorCode, xbase::kErrData);
  EXPECT_NE(c4.errorText.find("papyrel-dbf repair"), std::string::npos) << c4.errorText;
  d4append_start(d4, 0);
  EXPECT_LT(d4append(d4), 0);
  EXPECT_LT(d4pack(d4), 0);
  d4close(d4);
  EXPECT_EQ(ReadAll(dir.File("t.dbf")), dbf) << "nothing was written";
}

}  // namespace
