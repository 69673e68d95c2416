// Damaged files give an error code and text, never a crash, a hang or a write
// over the data that is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A table of three records with a memo field and one tag.
void MakeTable(const testing_support::TempDir& dir) {
  CODE4 c4;
  DATA4* d4 = d4create(&c4, dir.File("t.dbf").c_str(), {{"name", 'C', 10, 0}, {"notes", 'M', 10, 0}},
                       {{"NAME", "name", "", false, false}});
  ASSERT_NE(d4, nullptr) << c4.errorText;
  for (const char* n : {"one", "two", "three"}) {
    d4append_start(d4, 0);
    d4blank(d4);
    f4assign(d4field(d4, "name"), n);
    f4memo_assign(d4field(d4, "notes"), std::string("memo of ") + n);
    ASSERT_EQ(d4append(d4), 0);
  }
}

struct OpenCase {
  const char* what;
  const char* file;  // which file to damage
  std::function<void(std::string&)> damage;
  int code;  // expected error of d4open
};

TEST(DbfDamage, OpeningADamagedTableFailsWithTheCode) {
  const OpenCase cases[] = {
      {"short table file", "t.dbf", [](std::string& b) { b.resize(10); }, xbase::kErrData},
      {"unknown version", "t.dbf", [](std::string& b) { b[0] = 0x7F; }, xbase::kErrData},
      {"record count past the end", "t.dbf", [](std::string& b) { b[4] = 50; }, xbase::kErrData},
      {"header length past the end", "t.dbf", [](std::string& b) { b[8] = 0; b[9] = 0x40; }, xbase::kErrData},
      {"descriptors do not fit", "t.dbf", [](std::string& b) { b[8] = 80; b[9] = 0; }, xbase::kErrData},
      {"record length too short", "t.dbf", [](std::string& b) { b[10] = 5; b[11] = 0; }, xbase::kErrData},
      {"memo field of wrong width", "t.dbf", [](std::string& b) { b[64 + 16] = 3; }, xbase::kErrData},
      {"short memo file", "t.fpt", [](std::string& b) { b.resize(100); }, xbase::kErrMemo},
      {"memo block size 0", "t.fpt", [](std::string& b) { b[6] = 0; b[7] = 0; }, xbase::kErrMemo},
      {"short index file", "t.cdx", [](std::string& b) { b.resize(700); }, xbase::kErrIndex},
      {"index root page out of range", "t.cdx", [](std::string& b) { std::memset(b.data(), 0x7F, 4); }, xbase::kErrIndex},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    MakeTable(dir);
    std::string target = dir.File(c.file);
    std::string bytes = ReadAll(target);
    c.damage(bytes);
    WriteAll(target, bytes);
    std::string table = ReadAll(dir.File("t.dbf"));
    CODE4 c4;
    EXPECT_EQ(d4open(&c4, dir.File("t.dbf").c_str()), nullptr) << c.what;
    EXPECT_EQ(c4.errorCode, c.code) << c.what << ": " << c4.errorText;
    EXPECT_FALSE(c4.errorText.empty()) << c.what;
    EXPECT_EQ(ReadAll(target), bytes) << c.what << ": the damaged file was written";
    EXPECT_EQ(ReadAll(dir.File("t.dbf")), table) << c.what;
  }
}

// Damage that still lets the table open is found by reading and by the check.
TEST(DbfDamage, MemoPointersAndTagsAreCheckedAfterOpening) {
  struct Case {
    const char* what;
    std::function<void(const testing_support::TempDir&)> damage;
    const char* reported;  // part of a problem text of the check
  } cases[] = {
      {"memo pointer past the end",
       [](const testing_support::TempDir& dir) {
         std::string b = ReadAll(dir.File("t.dbf"));
         std::size_t rec2 = static_cast<unsigned char>(b[8]) + 256 * static_cast<unsigned char>(b[9]) + 21;
         std::memcpy(b.data() + rec2 + 11, "    999999", 10);
         WriteAll(dir.File("t.dbf"), b);
       },
       "past the end"},
      {"memo pointer inside the memo file's header",
       [](const testing_support::TempDir& dir) {
         std::string b = ReadAll(dir.File("t.dbf"));
         std::size_t rec2 = static_cast<unsigned char>(b[8]) + 256 * static_cast<unsigned char>(b[9]) + 21;
         std::memcpy(b.data() + rec2 + 11, "         1", 10);
         WriteAll(dir.File("t.dbf"), b);
       },
       "record 2 field NOTES: memo block 1 lies inside the memo file's header"},
      {"memo length past the end",
       [](const testing_support::TempDir& dir) {
         std::string b = ReadAll(dir.File("t.fpt"));
         b[512 + 4] = 0x10;  // first memo claims 256 MB
         WriteAll(dir.File("t.fpt"), b);
       },
       "runs past the end"},
      {"extra bytes after the records",
       [](const testing_support::TempDir& dir) { WriteAll(dir.File("t.dbf"), ReadAll(dir.File("t.dbf")) + "garbage"); },
       "after the last record"},
      {"tag entry missing",
       [](const testing_support::TempDir& dir) {
         auto cdx = xbase::CdxFile::Open(dir.File("t.cdx"));
         cdx->FindTag("NAME")->Remove(std::string("two       "), 2);
       },
       "is missing"},
      {"extra tag entry",
       [](const testing_support::TempDir& dir) {
         auto cdx = xbase::CdxFile::Open(dir.File("t.cdx"));
         cdx->FindTag("NAME")->Insert(std::string("zzz       "), 3);
       },
       "extra entry"},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    MakeTable(dir);
    c.damage(dir);
    auto table = xbase::Table::Open(dir.File("t.dbf"));
    auto problems = table->Check();
    bool seen = false;
    for (const auto& p : problems) seen = seen || p.find(c.reported) != std::string::npos;
    EXPECT_TRUE(seen) << c.what << ": " << (problems.empty() ? "no problem reported" : problems.front());
  }

  // Reading the bad pointer gives the memo error, and the record is kept.
  testing_support::TempDir dir;
  MakeTable(dir);
  cases[0].damage(dir);
  CODE4 c4;
  DATA4* d4 = d4open(&c4, dir.File("t.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  ASSERT_EQ(d4go(d4, 2), r4success);
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "");
  EXPECT_EQ(c4.errorCode, xbase::kErrMemo);
  EXPECT_EQ(f4trmstr(d4field(d4, "name")), "two");
  // A new memo text replaces the bad pointer without following it.
  error4set(&c4, 0);
  EXPECT_EQ(f4memo_assign(d4field(d4, "notes"), "repaired"), 0) << c4.errorText;
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "repaired");
  ASSERT_EQ(d4go(d4, 3), r4success);
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "memo of three");
}

// An index file's bytes without its change counter (offset 8, 4 bytes).
std::string WithoutChangeCounter(std::string cdx) {
  if (cdx.size() >= 12) cdx.replace(8, 4, 4, '\0');
  return cdx;
}

// A pack that fails half-way (a memo it cannot read) leaves the files as
// they were and no files beside them.
TEST(DbfDamage, FailedPackLeavesTheFilesAsTheyWere) {
  testing_support::TempDir dir;
  MakeTable(dir);
  std::string b = ReadAll(dir.File("t.dbf"));
  std::size_t rec3 = static_cast<unsigned char>(b[8]) + 256 * static_cast<unsigned char>(b[9]) + 2 * 21;
  std::memcpy(b.data() + rec3 + 11, "    999999", 10);
  WriteAll(dir.File("t.dbf"), b);
  const std::string dbf = ReadAll(dir.File("t.dbf")), fpt = ReadAll(dir.File("t.fpt")), cdx = ReadAll(dir.File("t.cdx"));
  {
    CODE4 c4;
    DATA4* d4 = d4open(&c4, dir.File("t.dbf").c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    d4go(d4, 1);
    d4delete(d4);
    d4flush(d4);
    const std::string marked = ReadAll(dir.File("t.dbf"));
    EXPECT_NE(d4pack(d4), 0);
    EXPECT_EQ(c4.errorCode, xbase::kErrMemo);
    d4close(d4);
    EXPECT_EQ(ReadAll(dir.File("t.dbf")), marked);
  }
  EXPECT_EQ(ReadAll(dir.File("t.fpt")), fpt);
  // The index is as it was but for its change counter, which every change
  // that takes the index lock moves on, finished or not.
  EXPECT_EQ(WithoutChangeCounter(ReadAll(dir.File("t.cdx"))), WithoutChangeCounter(cdx));
  std::vector<std::string> names;
  // (The commit journal of the delete stays beside the table: not a leftover.)
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".dbj") names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"t.cdx", "t.dbf", "t.fpt"}));
}

// A pack builds the new table, memo file and index beside the old ones before
// it moves any of them: when one of them cannot be written (a folder stands
// where it would go), the pack fails and the table, its memo file and its
// records are as they were, with nothing left beside them.
TEST(DbfDamage, PackThatCannotWriteOneOfItsFilesChangesNothing) {
  for (const char* blocked : {"t.dbf.new", "t.fpt.new", "t.cdx.new"}) {
    SCOPED_TRACE(blocked);
    testing_support::TempDir dir;
    MakeTable(dir);
    CODE4 c4;
    c4.errOff = 1;
    DATA4* d4 = d4open(&c4, dir.File("t.dbf").c_str());
    ASSERT_NE(d4, nullptr) << c4.errorText;
    d4go(d4, 1);
    d4delete(d4);
    d4flush(d4);
    const std::string dbf = ReadAll(dir.File("t.dbf"));
    const std::string fpt = ReadAll(dir.File("t.fpt"));
    std::filesystem::create_directory(dir.File(blocked));
    EXPECT_NE(d4pack(d4), 0);
    EXPECT_NE(c4.errorText.find(blocked), std::string::npos) << c4.errorText;
    EXPECT_EQ(d4reccount(d4), 3);
    d4close(d4);
    std::filesystem::remove(dir.File(blocked));
    for (const char* leftover : {"t.dbf.new", "t.fpt.new", "t.cdx.new"}) {
      EXPECT_FALSE(std::filesystem::exists(dir.File(leftover))) << leftover;
    }
    EXPECT_EQ(ReadAll(dir.File("t.dbf")), dbf);
    EXPECT_EQ(ReadAll(dir.File("t.fpt")), fpt);
    auto table = xbase::Table::Open(dir.File("t.dbf"));
    EXPECT_EQ(table->RecordCount(), 3u);
    auto problems = table->Check();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

// A memo pointer into the memo file's header reads as an empty memo, without
// refusing the table, and a new text for it goes to fresh blocks.
TEST(DbfDamage, MemoPointerIntoTheHeaderReadsEmpty) {
  testing_support::TempDir dir;
  MakeTable(dir);
  std::string b = ReadAll(dir.File("t.dbf"));
  std::size_t rec2 = static_cast<unsigned char>(b[8]) + 256 * static_cast<unsigned char>(b[9]) + 21;
  std::memcpy(b.data() + rec2 + 11, "         1", 10);
  WriteAll(dir.File("t.dbf"), b);
  const std::string header = ReadAll(dir.File("t.fpt")).substr(0, 512);
  CODE4 c4;
  DATA4* d4 = d4open(&c4, dir.File("t.dbf").c_str());
  ASSERT_NE(d4, nullptr) << c4.errorText;
  ASSERT_EQ(d4go(d4, 2), r4success);
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "");
  EXPECT_EQ(c4.errorCode, 0) << c4.errorText;
  ASSERT_EQ(f4memo_assign(d4field(d4, "notes"), "fresh"), 0) << c4.errorText;
  EXPECT_EQ(f4memo_str(d4field(d4, "notes")), "fresh");
  d4close(d4);
  EXPECT_EQ(ReadAll(dir.File("t.fpt")).substr(0, 512).substr(8), header.substr(8));  // only the next-free pointer moved
}

}  // namespace
