// papyrel-dbf repair: damage that recovery leaves to a person is mended on
// demand, with copies of the files as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "xbase/base/error.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"
#include "xbase/table/table_repair.h"

// Lets posix_spawn hand the spawned repair program this test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Truncates first, so the file holds exactly `bytes` afterwards, even when it was longer before.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same two tags are used to create the table and, in one case, as the known tags to rebuild an
// unreadable index from; the second has the descending flag set.
const std::vector<xbase::TagDef> kTags = {{"NAME", "NAME", "", false, false}, {"UP", "UPPER(NAME)", "", false, true}};

// Six records, each with a 100-byte memo of one letter ('b' for r1 up to 'g' for r6), so every
// record has a non-blank memo before damage.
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

// One kind of damage and what repair must make of it: the record count and number of blank memos
// afterwards, and a phrase that one reported change must contain.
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
         // Byte 4 holds the low byte of the record count; 4 of the 6 records leaves 2 uncounted,
         // hence "counted 2 record(s)".
         dbf[4] = 4;
         WriteAll(dir.File("t.dbf"), dbf);
       }, {}, 6, 0, "counted 2 record(s)"},
      {"a header that counts more records than the file holds", [](const testing_support::TempDir& dir) {
         std::string dbf = ReadAll(dir.File("t.dbf"));
         // Counting 9 records when only 6 are stored, so repair must lower the count to what the
         // file holds.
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
         // With each memo taking 128 bytes, cutting 300 bytes leaves the last three memos reaching
         // past the end, two wholly and one in part, so three pointers are blanked.
         fpt.resize(fpt.size() - 300);
         WriteAll(dir.File("t.fpt"), fpt);
       }, {}, 6, 3, "blanked a memo pointer"},  // memos of 128 bytes
      {"a memo pointer into the memo file's header", [](const testing_support::TempDir& dir) {
         std::string dbf = ReadAll(dir.File("t.dbf"));
         // Bytes 8 and 9 hold the header length, low byte first.
         const std::size_t headerLength = static_cast<unsigned char>(dbf[8]) + 256 * static_cast<unsigned char>(dbf[9]);
         // A record is 21 bytes (a delete flag, NAME's 10, NOTES's 10), so header plus 21 starts
         // record 2 and plus 11 more reaches its memo pointer.
         std::memcpy(dbf.data() + headerLength + 21 + 11, "         3", 10);  // record 2's memo
         WriteAll(dir.File("t.dbf"), dbf);
       }, {}, 6, 1, "lies in the memo file's header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    MakeTable(dir.File("t.dbf"));
    c.damage(dir);
    // The three files are joined in table, memo, index order, so the copies compared later must
    // come back in that same order.
    const std::string damaged = ReadAll(dir.File("t.dbf")) + ReadAll(dir.File("t.fpt")) + ReadAll(dir.File("t.cdx"));
    xbase::RepairResult result;
    try {
      result = xbase::RepairTable(dir.File("t.dbf"), c.known);
    } catch (const std::exception& e) {
      // Turns a thrown error into a test failure that shows its text instead of ending the loop.
      FAIL() << e.what();
    }
    // The streamed message runs only on failure, so front() is reached only when problems is not
    // empty.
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
    // Appending succeeds again, where an unrepaired table is refused for writing.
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
    // Reached only if RepairTable returned instead of throwing.
    FAIL() << "repaired";
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.code(), xbase::kErrIndex);
    EXPECT_NE(std::string(e.what()).find("not known"), std::string::npos) << e.what();
  }
  // The index is left byte for byte as the damage left it.
  EXPECT_EQ(ReadAll(dir.File("t.cdx")), cdx);
}

// papyrel-dbf repair on a full disk (no file may grow past a limit, as on a
// disk without room): it says so, exits 1, leaves the files as they were and
// no copies, whole or partial, beside them.
TEST(Repair, OnAFullDiskSaysSoAndChangesNothing) {
  struct FullDiskCase {
    const char* what;
    std::function<rlim_t(const testing_support::TempDir&)> limit;
  };
  const FullDiskCase cases[] = {
      {"no room for the first copy", [](const testing_support::TempDir&) { return rlim_t{100}; }},
      {"room for the table's copy, not for the memo file's", [](const testing_support::TempDir& dir) {
         // One byte more than the table lets its copy fit; the check below makes sure the memo
         // file is larger, so its copy cannot.
         return static_cast<rlim_t>(fs::file_size(dir.File("t.dbf")) + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    MakeTable(dir.File("t.dbf"));
    std::string damaged = ReadAll(dir.File("t.dbf"));
    damaged[4] = 4;  // counts fewer records than it holds: something to mend
    WriteAll(dir.File("t.dbf"), damaged);
    ASSERT_LT(fs::file_size(dir.File("t.dbf")), fs::file_size(dir.File("t.fpt")));
    std::map<std::string, std::string> before;
    // Every file in the directory, keyed by path, so the comparison afterwards catches changed
    // files and leftover copies alike.
    for (const auto& e : fs::directory_iterator(dir.path())) before[e.path().string()] = ReadAll(e.path());

    // What it says comes through a pipe, which the limit does not cut short.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::vector<std::string> args = {PAPYREL_DBF, "repair", dir.File("t.dbf")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's standard error goes to the pipe's write end, and it gets no copy of the read
    // end.
    posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&files, pipeEnds[0]);
    pid_t pid = 0;
    {
      // The limit and the ignored signal go over to the process started.
      const testing_support::FileSizeLimit limit(c.limit(dir));
      ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
    }
    posix_spawn_file_actions_destroy(&files);
    // The parent's write end must close, or the read loop would never see end of file after the
    // child exits.
    close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Ending by a signal, rather than by exiting, fails here before the exit code is read.
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("the disk is full"), std::string::npos) << said;
    EXPECT_NE(said.find("nothing was changed"), std::string::npos) << said;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(dir.path())) after[e.path().string()] = ReadAll(e.path());
    // Equal maps mean no file changed and no copy, whole or partial, was left behind.
    EXPECT_EQ(after, before) << "files changed or left beside the table";
  }
}

}  // namespace
