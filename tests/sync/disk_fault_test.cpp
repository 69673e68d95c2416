// Copy and sync when the device will not take a file: real papyrel-issues
// processes with the file layer's fault hook (PAPYREL_FAIL_SYNC_OF names the
// file whose fdatasync fails, as a failing disk's does). When only the
// operation's last step (putting its tables on the disk) fails, the command
// says what it did and which file it could not put on the disk, and exits 1;
// when a commit along the way fails, it stops with one line naming the file
// and exit 1. Either way every issue that was there is still there, the
// tables pass the check and the history verifies.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/sync/processes.h"
#include "xbase/codebase/codebase.h"

namespace {

namespace fs = std::filesystem;
using sync_test::DbfProgram;
using sync_test::Finished;
using sync_test::IssuesProgram;
using sync_test::RunProcess;

constexpr const char* kLongAgo = "2000-01-01T00:00:00Z";

// The kxguid of every issue not deleted.
std::set<std::string> LiveIssues(const std::string& base) {
  std::set<std::string> guids;
  CODE4 c4;
  DATA4* table = d4open(&c4, (base + "ts.dbf").c_str());
  EXPECT_NE(table, nullptr) << c4.errorText;
  if (table == nullptr) return guids;
  d4tag_select(table, nullptr);
  for (int rc = d4top(table); rc == r4success && !d4eof(table); rc = d4skip(table, 1))
    if (!d4deleted(table)) guids.insert(f4str(d4field(table, "kxguid")));
  d4close(table);
  return guids;
}

class DiskFaultTest : public ::testing::Test {
 protected:
  std::string Scratch() {
    const std::string scratch = dir_.File("scratch");
    fs::create_directories(scratch);
    return scratch;
  }
  void Issues(const std::vector<std::string>& args) {
    const Finished r = RunProcess(IssuesProgram(), args, Scratch());
    ASSERT_EQ(r.status, 0) << args.front() << ": " << r.err;
  }
  // A sampled master, a checked-out copy of it with issues of its own (for
  // sync), and another client file (for copy), each in its own folder.
  void SetUp() override {
    master_ = dir_.File("master") + "/cf";
    copy_ = dir_.File("copy") + "/cf";
    other_ = dir_.File("other") + "/cf";
    for (const char* folder : {"master", "other"}) fs::create_directories(dir_.File(folder));
    ASSERT_NO_FATAL_FAILURE(Issues({"init", master_}));
    ASSERT_NO_FATAL_FAILURE(Issues({"sample", master_, "--issues", "12", "--seed", "1"}));
    fs::copy(dir_.File("master"), dir_.File("copy"), fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(Issues({"sample", copy_, "--issues", "5", "--seed", "2"}));
    ASSERT_NO_FATAL_FAILURE(Issues({"init", other_}));
    ASSERT_NO_FATAL_FAILURE(Issues({"sample", other_, "--issues", "7", "--seed", "3"}));
  }

  testing_support::TempDir dir_;
  std::string master_, copy_, other_;
};

TEST_F(DiskFaultTest, AFailedSyncToTheDiskIsReportedAndNothingIsLost) {
  struct Case {
    const char* name;
    bool sync;               // sync copy_ into master_; otherwise copy other_ into master_
    const char* failing;     // the file (of which client file, which table) the device refuses
    const char* said;        // how the error line starts
    bool done;               // whether the operation's changes were all made
  };
  const Case cases[] = {
      // Written by nothing but the final step: the work is done, only the promise failed.
      {"copy, the final step", false, "master/cfan.dbf", "copy made, but cannot put ", true},
      {"sync, the final step", true, "copy/cfts.dbf", "synchronised, but cannot put ", true},
      // The history's entries, committed after the issues they record.
      {"sync, its history", true, "master/cfhi.fpt", "synchronised, but the history ", true},
      // The commit journal of the table the operation writes: its first commit fails.
      {"copy, a commit", false, "master/cfts.dbj", "copy stopped: ", false},
      {"sync, a commit", true, "master/cfts.dbj", "sync stopped: ", false},
  };
  const std::string pristine = dir_.File("pristine");
  fs::create_directories(pristine);
  for (const char* folder : {"master", "copy", "other"})
    fs::copy(dir_.File(folder), pristine + "/" + std::string(folder), fs::copy_options::recursive);
  const std::set<std::string> masterBefore = LiveIssues(master_);
  const std::set<std::string> brought = LiveIssues(other_);
  const std::set<std::string> checkedOut = LiveIssues(copy_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* folder : {"master", "copy", "other"}) {
      fs::remove_all(dir_.File(folder));
      fs::copy(pristine + "/" + std::string(folder), dir_.File(folder), fs::copy_options::recursive);
    }
    const std::string failing = dir_.File(c.failing);
    const std::vector<std::string> args =
        c.sync ? std::vector<std::string>{"sync", copy_, master_, "--last-sync", kLongAgo}
               : std::vector<std::string>{"copy", other_, master_, "--issues", "--completed", "--cleared"};
    const Finished r = RunProcess(IssuesProgram(), args, Scratch(), {"PAPYREL_FAIL_SYNC_OF=" + failing});

    ASSERT_FALSE(r.killed) << r.err;
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err.rfind(std::string("papyrel-issues: ") + c.said, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find(failing), std::string::npos) << "names the file: " << r.err;
    // Every issue that was there is there; a finished merge brought the others.
    std::set<std::string> expected = masterBefore;
    const std::set<std::string>& merged = c.sync ? checkedOut : brought;
    if (c.done) expected.insert(merged.begin(), merged.end());
    const std::set<std::string> now = LiveIssues(master_);
    if (c.done) {
      EXPECT_EQ(now, expected);
    } else {
      for (const std::string& guid : masterBefore) EXPECT_EQ(now.count(guid), 1u) << guid << " was lost";
    }
    for (const std::string& base : {master_, copy_}) {
      for (const char* table : {"ts", "hi"}) {
        const Finished check = RunProcess(DbfProgram(), {"check", base + table + ".dbf"}, Scratch());
        EXPECT_EQ(check.status, 0) << base << table << ".dbf: " << check.out << check.err;
      }
    }
    // The history holds together and agrees with the issues.
    for (const std::string& base : {master_, copy_}) {
      const Finished verify = RunProcess(IssuesProgram(), {"verify", base}, Scratch());
      EXPECT_EQ(verify.status, 0) << base << ": " << verify.out << verify.err;
    }
  }
}

}  // namespace
