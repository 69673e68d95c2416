// Copy and sync as several users meet them: real papyrel-issues processes on
// one client file at once, and copies and syncs killed at each step of their
// writes (the file layer's kill hook, PAPYREL_KILL_AT_STEP). Nothing another
// user did may be lost, nothing may be left behind, and every table must
// pass the check at its next open.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
using sync_test::Process;
using sync_test::RunProcess;

constexpr const char* kLongAgo = "2000-01-01T00:00:00Z";
constexpr const char* kTables[] = {"ts", "sh", "an", "ac"};

// kxguid -> subject of every issue not deleted.
std::map<std::string, std::string> LiveIssues(const std::string& base) {
  std::map<std::string, std::string> issues;
  CODE4 c4;
  DATA4* table = d4open(&c4, (base + "ts.dbf").c_str());
  EXPECT_NE(table, nullptr) << c4.errorText;
  if (table == nullptr) return issues;
  d4tag_select(table, nullptr);
  for (int rc = d4top(table); rc == r4success && !d4eof(table); rc = d4skip(table, 1)) {
    if (d4deleted(table)) continue;
    std::string subject = f4str(d4field(table, "subject"));
    subject.erase(subject.find_last_not_of(' ') + 1);
    issues[f4str(d4field(table, "kxguid"))] = subject;
  }
  d4close(table);
  return issues;
}

std::set<std::string> Guids(const std::map<std::string, std::string>& issues) {
  std::set<std::string> guids;
  for (const auto& [guid, subject] : issues) guids.insert(guid);
  return guids;
}

// The issues of `base` that `other` lacks.
std::set<std::string> IssuesNotIn(const std::string& base, const std::string& other) {
  std::set<std::string> guids = Guids(LiveIssues(base));
  for (const std::string& guid : Guids(LiveIssues(other))) guids.erase(guid);
  return guids;
}

std::vector<std::string> Missing(const std::set<std::string>& wanted, const std::set<std::string>& have) {
  std::vector<std::string> missing;
  for (const std::string& guid : wanted)
    if (have.count(guid) == 0) missing.push_back(guid);
  return missing;
}

// Every file name under `folder`, sub-folders included.
// The files of a folder, but a table's commit journal (`.dbj`): it stays
// beside a table that was committed to, and holds records until a
// checkpoint, which a killed writer never reaches (docs/xbase.md).
std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".dbj") continue;
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

class SeveralUsersTest : public ::testing::Test {
 protected:
  std::string Scratch() {
    const std::string scratch = dir_.File("scratch");
    fs::create_directories(scratch);
    return scratch;
  }
  // Runs papyrel-issues and expects it to succeed.
  Finished Issues(const std::vector<std::string>& args) {
    Finished r = RunProcess(IssuesProgram(), args, Scratch());
    EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
    return r;
  }
  // A new client file in its own folder with `issues` sample issues.
  std::string ClientFile(const std::string& folder, int issues, int seed) {
    fs::create_directories(dir_.File(folder));
    const std::string base = dir_.File(folder) + "/cf";
    Issues({"init", base});
    Issues({"sample", base, "--issues", std::to_string(issues), "--seed", std::to_string(seed)});
    return base;
  }
  // A checked-out copy of `master` in its own folder, with `issues` new issues.
  std::string CheckedOut(const std::string& master, const std::string& folder, int issues, int seed) {
    fs::create_directories(dir_.File(folder));
    CopyFiles(fs::path(master).parent_path().string(), dir_.File(folder));
    const std::string base = dir_.File(folder) + "/cf";
    Issues({"sample", base, "--issues", std::to_string(issues), "--seed", std::to_string(seed)});
    return base;
  }
  static void CopyFiles(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
      fs::copy(entry.path(), fs::path(to) / entry.path().filename(), fs::copy_options::recursive);
  }
  // Every table of the client file passes the check (which first mends what
  // a writer cut short left, as every open does).
  void ExpectTablesPass(const std::string& base, const std::string& when,
                        const std::vector<std::string>& tables = {std::begin(kTables), std::end(kTables)}) {
    for (const std::string& table : tables) {
      const Finished r = RunProcess(DbfProgram(), {"check", base + table + ".dbf"}, Scratch());
      EXPECT_EQ(r.status, 0) << when << ": " << table << ".dbf: " << r.out << r.err;
    }
  }

  testing_support::TempDir dir_;
};

TEST_F(SeveralUsersTest, TwoSyncsIntoOneMasterAtOnceBothLand) {
  const std::string master = ClientFile("master", 30, 1);
  const std::string a = CheckedOut(master, "a", 20, 2);
  const std::string b = CheckedOut(master, "b", 20, 3);
  const std::set<std::string> newInA = IssuesNotIn(a, master), newInB = IssuesNotIn(b, master);
  ASSERT_EQ(newInA.size(), 20u);
  ASSERT_EQ(newInB.size(), 20u);
  std::set<std::string> wanted = Guids(LiveIssues(master));
  wanted.insert(newInA.begin(), newInA.end());
  wanted.insert(newInB.begin(), newInB.end());

  Process syncA(IssuesProgram(), {"sync", a, master, "--last-sync", kLongAgo}, Scratch());
  Process syncB(IssuesProgram(), {"sync", b, master, "--last-sync", kLongAgo}, Scratch());
  for (Process* sync : {&syncA, &syncB}) {
    const Finished r = sync->Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("issues added to the master: 20\n"), std::string::npos) << r.out;
  }
  const std::set<std::string> have = Guids(LiveIssues(master));
  EXPECT_EQ(Missing(wanted, have), std::vector<std::string>{});
  EXPECT_EQ(have.size(), wanted.size());
  ExpectTablesPass(master, "after both syncs");
}

// `new` in a loop on the master while a sync or a copy writes into it: every
// issue reported created is there afterwards, and so is everything the
// sync or copy brought.
TEST_F(SeveralUsersTest, NewIssuesWhileASyncOrACopyRunsAreKept) {
  struct Case {
    const char* name;
    bool sync;
  };
  for (const Case& c : {Case{"sync", true}, Case{"copy", false}}) {
    SCOPED_TRACE(c.name);
    const std::string master = ClientFile(std::string(c.name) + "-master", 30, 1);
    const std::string other = c.sync ? CheckedOut(master, std::string(c.name) + "-laptop", 600, 4)
                                     : ClientFile(std::string(c.name) + "-source", 600, 5);
    const std::set<std::string> brought = IssuesNotIn(other, master);
    const std::vector<std::string> args =
        c.sync ? std::vector<std::string>{"sync", other, master, "--last-sync", kLongAgo}
               : std::vector<std::string>{"copy", other, master, "--issues", "--completed", "--cleared"};

    Process operation(IssuesProgram(), args, Scratch());
    std::set<std::string> created;
    // Some before the operation ends (however quick it is), a few after.
    for (int i = 0, after = 0; i < 400 && after < 3; ++i) {
      if (operation.Ended()) ++after;
      const std::string subject = std::string(c.name) + " meanwhile " + std::to_string(i);
      const Finished r = RunProcess(IssuesProgram(), {"new", master, "--subject", subject}, Scratch());
      if (r.status == 0) created.insert(subject);
    }
    const Finished done = operation.Wait();
    ASSERT_EQ(done.status, 0) << done.err;

    std::set<std::string> subjects;
    for (const auto& [guid, subject] : LiveIssues(master)) subjects.insert(subject);
    EXPECT_EQ(Missing(created, subjects), std::vector<std::string>{});
    EXPECT_EQ(Missing(brought, Guids(LiveIssues(master))), std::vector<std::string>{});
    ExpectTablesPass(master, "afterwards");
  }
}

// A copy and a sync killed before each of their file changes in turn, until
// one runs to its end: every table passes at its next open, nothing is left
// behind, and running the operation again gives what it gives uninterrupted.
TEST_F(SeveralUsersTest, KilledAtEveryStepOfItsWritesLeavesConsistentTables) {
  struct Case {
    const char* name;
    bool sync;
  };
  for (const Case& c : {Case{"sync", true}, Case{"copy", false}}) {
    SCOPED_TRACE(c.name);
    const std::string pristine = dir_.File(std::string(c.name) + "-pristine");
    const std::string master = ClientFile(std::string(c.name) + "-pristine/master", 20, 1);
    if (c.sync) {
      CheckedOut(master, std::string(c.name) + "-pristine/other", 12, 2);
    } else {
      ClientFile(std::string(c.name) + "-pristine/other", 12, 3);
    }
    const std::set<std::string> files = FileNames(pristine);
    const std::string work = dir_.File(std::string(c.name) + "-work");
    const std::string workMaster = work + "/master/cf", workOther = work + "/other/cf";
    const std::vector<std::string> args =
        c.sync ? std::vector<std::string>{"sync", workOther, workMaster, "--last-sync", kLongAgo}
               : std::vector<std::string>{"copy", workOther, workMaster, "--issues", "--completed", "--cleared"};
    auto fresh = [&] {
      fs::remove_all(work);
      CopyFiles(pristine, work);
    };

    fresh();
    Issues(args);
    const std::set<std::string> expectedMaster = Guids(LiveIssues(workMaster));
    const std::set<std::string> expectedOther = Guids(LiveIssues(workOther));

    int step = 1;
    for (; step < 1000; ++step) {
      fresh();
      const Finished r =
          RunProcess(IssuesProgram(), args, Scratch(), {"PAPYREL_KILL_AT_STEP=" + std::to_string(step)});
      if (!r.killed) {
        EXPECT_EQ(r.status, 0) << r.err;
        break;
      }
      const std::string when = "killed at step " + std::to_string(step);
      // The tables the operation writes.
      ExpectTablesPass(workMaster, when, {"ts", "an"});
      ExpectTablesPass(workOther, when, {"ts"});
      EXPECT_EQ(FileNames(work), files) << when << ": files left behind or lost";
      const Finished again = RunProcess(IssuesProgram(), args, Scratch());
      EXPECT_EQ(again.status, 0) << when << ", run again: " << again.err;
      EXPECT_EQ(Guids(LiveIssues(workMaster)), expectedMaster) << when << ", run again";
      EXPECT_EQ(Guids(LiveIssues(workOther)), expectedOther) << when << ", run again";
      if (HasFailure()) break;
    }
    EXPECT_GT(step, 1) << "the operation wrote nothing";
    EXPECT_LT(step, 1000) << "the operation never ran to its end";
  }
}

// Another user holds the master's issue table (here: this test process,
// through the engine's file lock, as any xBase program takes it): a copy or
// sync says that it waits, gives up after --wait seconds with one line and
// exit 1, and changes nothing; once the table is free it goes through.
TEST_F(SeveralUsersTest, WaitsForAnotherUserAndGivesUpAfterTheWaitItWasGiven) {
  const std::string master = ClientFile("master", 10, 1);
  const std::string laptop = CheckedOut(master, "laptop", 5, 2);
  const std::string source = ClientFile("source", 5, 3);
  const std::vector<std::vector<std::string>> operations = {
      {"sync", laptop, master, "--last-sync", kLongAgo, "--wait", "1"},
      {"copy", source, master, "--issues", "--completed", "--cleared", "--wait", "1"},
  };
  const std::set<std::string> before = Guids(LiveIssues(master));
  {
    CODE4 other;
    DATA4* table = d4open(&other, (master + "ts.dbf").c_str());
    ASSERT_NE(table, nullptr) << other.errorText;
    ASSERT_EQ(d4lock_file(table), 0) << other.errorText;
    for (const std::vector<std::string>& args : operations) {
      SCOPED_TRACE(args.front());
      const Finished r = RunProcess(IssuesProgram(), args, Scratch());
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("Waiting for another user of " + master + "ts.dbf...\n"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("for more than 1 s; nothing was changed"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--wait SECONDS"), std::string::npos) << r.err;
    }
    d4close(table);
  }
  EXPECT_EQ(Guids(LiveIssues(master)), before);
  for (const std::vector<std::string>& args : operations) {
    const Finished r = Issues(args);
    EXPECT_EQ(r.err.find("Waiting"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Guids(LiveIssues(master)).size(), before.size() + 10);
}

// A staging folder that a copy or sync of an earlier version left when it
// was killed is removed by the next copy or sync into that folder; one
// whose process still runs is left alone.
TEST_F(SeveralUsersTest, StagingFoldersOfKilledProcessesGoAtTheNextCopyOrSync) {
  const std::string master = ClientFile("master", 5, 1);
  const std::string laptop = CheckedOut(master, "laptop", 3, 2);
  const std::string source = ClientFile("source", 3, 3);
  const std::string folder = fs::path(master).parent_path().string();
  const std::string gone = folder + "/.papyrel-staging-2147483646-0";
  const std::string running = folder + "/.papyrel-staging-" + std::to_string(::getpid()) + "-0";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sync", laptop, master, "--last-sync", kLongAgo},
        std::vector<std::string>{"copy", source, master, "--issues"}}) {
    SCOPED_TRACE(args.front());
    fs::create_directories(gone);
    std::ofstream(gone + "/cfts.dbf") << "a staged table";
    fs::create_directories(running);
    Issues(args);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(running));
  }
}

}  // namespace
