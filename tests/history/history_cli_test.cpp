// The history as users and other programs meet it: real papyrel-issues
// processes write issues, another program (Python's dbf, the peer xBase
// engine) changes the table or the history behind the module's back, and
// `verify` must name what it did.

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <json/reader.h>
#include <json/value.h>

#include "tests/app/run_program.h"
#include "tests/support/run_python.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::ProgramResult;
using app_test::RunProgram;

// Every command runs the issues program as a separate process. Each test starts with a client file
// initialised at base_ for jdoe inside a temporary directory.
class HistoryCli : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("acme");
    ASSERT_EQ(Run({"init", base_, "--user", "jdoe"}).status, 0);
  }

  // The scratch directory is created if it is missing, then used as the child's working directory.
  // The result carries the exit status, stdout and stderr.
  ProgramResult Run(const std::vector<std::string>& args) {
    std::filesystem::create_directories(scratch_);
    return RunProgram(app_test::IssuesProgram(), args, scratch_.string());
  }
  // Runs a word that must succeed.
  void Must(const std::vector<std::string>& args) {
    // A failed ASSERT here returns only from Must. The calling test goes on with its next
    // statement.
    const ProgramResult r = Run(args);
    ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err << r.out;
  }
  // A few issues with a history of five entries: two new issues, an edit,
  // a completion and a clearing.
  void MakeFiveEntries(const std::string& base) {
    // The entries come out in this order: new 1, new 2, edit 1, complete 2, clear 1. Issue numbers
    // follow creation order.
    Must({"new", base, "--user", "jdoe", "--subject", "Printer jams", "--description", "Tray 2"});
    Must({"new", base, "--user", "jdoe", "--subject", "Scanner"});
    Must({"edit", base, "1", "--user", "jdoe", "--subject", "Printer jams daily"});
    Must({"complete", base, "2", "--user", "jdoe"});
    Must({"clear", base, "1", "--user", "jdoe"});
  }
  // The text is wrapped in single quotes so a path can be pasted into the Python scripts as a
  // string literal.
  static std::string Quote(const std::string& text) { return "'" + text + "'"; }
  // Each search restarts one character after the last match, so overlapping matches count: for
  // example, "aa" occurs twice in "aaa".
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testing_support::TempDir dir_;
  // This initialiser uses dir_, which works only because dir_ is declared above and is therefore
  // built first.
  std::filesystem::path scratch_ = dir_.path() / "scratch";
  std::string base_;
};

TEST_F(HistoryCli, EveryWordOfTheModuleLeavesEntriesThatReplayToTheTable) {
  MakeFiveEntries(base_);
  // Deleting needs --yes. The delete is recorded as a sixth entry.
  Must({"delete", base_, "2", "--user", "jdoe", "--yes"});
  const ProgramResult history = Run({"history", base_, "--format", "json"});
  ASSERT_EQ(history.status, 0) << history.err;
  Json::Value entries;
  ASSERT_TRUE(Json::Reader().parse(history.out, entries)) << history.out;
  std::vector<std::string> actions;
  // Each entry is reduced to its action and issue number so the whole sequence can be compared at
  // once.
  for (const Json::Value& e : entries) actions.push_back(e["action"].asString() + " " + e["number"].asString());
  EXPECT_EQ(actions, (std::vector<std::string>{"new 1", "new 2", "edit 1", "complete 2", "clear 1", "delete 2"}));
  // The edit names each changed field with its value before and after.
  bool subject = false;
  for (const Json::Value& c : entries[2]["changes"])
    if (c["field"] == "subject") subject = c["before"] == "Printer jams" && c["after"] == "Printer jams daily";
  EXPECT_TRUE(subject) << entries[2].toStyledString();
  EXPECT_EQ(entries[2]["user"].asString(), "jdoe");
  // The timestamp is UTC to the second with a trailing Z.
  EXPECT_TRUE(std::regex_match(entries[2]["at"].asString(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  // One issue's history, under its number.
  const ProgramResult one = Run({"history", base_, "1"});
  // Entries are counted by lines starting with "entry ". The first line has no newline before it
  // and is added separately. Issue 1 has three entries: new, edit and clear.
  EXPECT_EQ(Count(one.out, "\nentry ") + (one.out.rfind("entry ", 0) == 0), 3) << one.out;

  // --seal adds a line giving the seal as 64 lower-case hex digits.
  const ProgramResult verify = Run({"verify", base_, "--seal"});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_NE(verify.out.find("the chain is whole and every issue matches its history"), std::string::npos) << verify.out;
  EXPECT_TRUE(std::regex_search(verify.out, std::regex("seal: [0-9a-f]{64}\n"))) << verify.out;
}

TEST_F(HistoryCli, ChangesThatDoNotHappenLeaveNoEntry) {
  MakeFiveEntries(base_);
  // Refused (no right to the creation part), then a save that stores what is there.
  EXPECT_NE(Run({"edit", base_, "1", "--user", "mallory", "--subject", "Mine now"}).status, 0);
  // This save stores the subject the issue already has. Because nothing changes, no sixth entry
  // appears.
  Must({"edit", base_, "1", "--user", "jdoe", "--subject", "Printer jams daily"});
  const ProgramResult history = Run({"history", base_});
  EXPECT_EQ(history.out.find("entry 6"), std::string::npos) << history.out;
  EXPECT_EQ(Run({"verify", base_}).status, 0);
}

TEST_F(HistoryCli, ASaveTheDiskRefusesLeavesNeitherTheChangeNorItsEntry) {
  MakeFiveEntries(base_);
  // The issue table's commit journal holds the record of the issue and its
  // entry together; the device refuses to take it.
  const std::string journal = base_ + "ts.dbj";
  // The variable is set in this process and inherited by the child it starts. It is unset right
  // away so later runs sync normally.
  setenv("PAPYREL_FAIL_SYNC_OF", journal.c_str(), 1);
  const ProgramResult refused = Run({"edit", base_, "1", "--user", "jdoe", "--subject", "Never stored"});
  unsetenv("PAPYREL_FAIL_SYNC_OF");
  EXPECT_NE(refused.status, 0);
  // The error message must name the journal file that could not be synced.
  EXPECT_NE(refused.err.find(journal), std::string::npos) << refused.err;
  // Neither the table nor the history may show the refused value, and verify must still pass.
  EXPECT_EQ(Run({"show", base_, "1"}).out.find("Never stored"), std::string::npos);
  const ProgramResult history = Run({"history", base_});
  EXPECT_EQ(history.out.find("Never stored"), std::string::npos) << history.out;
  EXPECT_EQ(Run({"verify", base_}).status, 0);
  // The next save goes through as if nothing had happened.
  Must({"edit", base_, "1", "--user", "jdoe", "--subject", "Stored"});
  EXPECT_NE(Run({"history", base_, "1"}).out.find("Stored"), std::string::npos);
  EXPECT_EQ(Run({"verify", base_}).status, 0);
}

TEST_F(HistoryCli, SeveralUsersSavingAtOnceKeepOneWholeChain) {
  MakeFiveEntries(base_);
  constexpr int kWriters = 3, kEach = 4;
  std::vector<std::thread> writers;
  std::vector<int> failures(kWriters, 0);
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value and everything else by reference. Each thread writes only
    // failures[w], so no slot is shared.
    writers.emplace_back([&, w] {
      // Each writer thread gets its own working directory.
      const std::string scratch = (dir_.path() / ("writer" + std::to_string(w))).string();
      std::filesystem::create_directories(scratch);
      for (int i = 0; i < kEach; ++i) {
        // Even rounds create a new issue and odd rounds edit issue 2, so issue 2 is edited by all
        // writers.
        const std::vector<std::string> args =
            i % 2 ? std::vector<std::string>{"edit", base_, "2", "--user", "jdoe", "--subject",
                                             "writer " + std::to_string(w) + " edit " + std::to_string(i)}
                  : std::vector<std::string>{"new", base_, "--user", "jdoe", "--subject",
                                             "writer " + std::to_string(w) + " new " + std::to_string(i)};
        if (RunProgram(app_test::IssuesProgram(), args, scratch).status != 0) ++failures[w];
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  const ProgramResult verify = Run({"verify", base_});
  EXPECT_EQ(verify.status, 0) << verify.out;
  // For example, 5 + 3 × 4 = 17 entries are expected in one unbroken chain.
  EXPECT_NE(verify.out.find("history: " + std::to_string(5 + kWriters * kEach) + " entries"), std::string::npos)
      << verify.out;
}

TEST_F(HistoryCli, SampleIssuesAreInTheHistoryFromTheStart) {
  struct Case {
    const char* name;
    bool issueBefore;     // an issue made (with its entry) before the sample
    const char* action;   // what the history says of the sample's issues
  };
  // Sample issues in a new file are recorded as baseline. In a file that already has a history
  // they are recorded as new issues.
  const Case cases[] = {{"a new client file", false, "baseline"}, {"a file with a history", true, "new"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string base = dir.File("acme");
    ASSERT_EQ(Run({"init", base, "--user", "jdoe"}).status, 0);
    if (c.issueBefore) Must({"new", base, "--user", "jdoe", "--subject", "Made first"});
    Must({"sample", base, "--issues", "30", "--seed", "5", "--user", "jdoe"});
    const ProgramResult verify = Run({"verify", base});
    EXPECT_EQ(verify.status, 0) << verify.out;
    // The next change writes its own entry only.
    Must({"new", base, "--user", "jdoe", "--subject", "After the sample"});
    const ProgramResult history = Run({"history", base, "--format", "json"});
    Json::Value entries;
    ASSERT_TRUE(Json::Reader().parse(history.out, entries)) << history.out;
    // Skips the entry of the issue made before the sample, if there is one. For example, 1 + 30 +
    // 1 = 32 entries in that case.
    const int before = c.issueBefore ? 1 : 0;
    ASSERT_EQ(entries.size(), static_cast<Json::ArrayIndex>(before + 30 + 1));
    std::set<std::string> guids;
    for (Json::ArrayIndex i = before; i < before + 30; ++i) {
      EXPECT_EQ(entries[i]["action"].asString(), c.action) << i;
      guids.insert(entries[i]["kxguid"].asString());
    }
    // Thirty distinct kxguids mean each sample issue has exactly one entry.
    EXPECT_EQ(guids.size(), 30u);
    EXPECT_EQ(entries[before + 30]["action"].asString(), "new");
    EXPECT_EQ(Run({"verify", base}).status, 0);
  }
}

// A Python snippet that changes the issue table outside the module, and the text verify must print
// for it.
struct OutsideChange {
  const char* name;
  const char* python;   // runs with `t` open on acmets.dbf
  const char* finding;  // what verify names
};

TEST_F(HistoryCli, VerifyNamesEachIssueChangedOutsideTheModule) {
  const OutsideChange cases[] = {
      {"field rewritten", "for r in t:\n    if r.id.strip() == '2':\n        with r: r.subject = 'Rewritten'\n",
       "changed outside: issue 2: subject is \"Rewritten\" in the table but \"Scanner\" in its history"},
      {"record deleted", "for r in t:\n    if r.id.strip() == '2':\n        dbf.delete(r)\n",
       "changed outside: issue 2: deleted outside the module"},
      {"record added", "t.append({'kxguid': 'PYTHONADDEDxxxxxxxxxxx', 'id': 'PY1', 'subject': 'Sneaked in'})\n",
       "changed outside: issue PY1: not in the history (added outside the module)"},
  };
  for (const OutsideChange& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string base = dir.File("acme");
    ASSERT_EQ(Run({"init", base, "--user", "jdoe"}).status, 0);
    MakeFiveEntries(base);
    ASSERT_EQ(Run({"verify", base}).status, 0);
    std::string out;
    // The script exits with 77 when the dbf module cannot be imported.
    const int rc = testing_support::RunPython(
        dir, std::string("import sys\ntry:\n    import dbf\nexcept ImportError:\n    sys.exit(77)\n") +
                 "t = dbf.Table(" + Quote(base + "ts.dbf") + ")\nt.open(dbf.READ_WRITE)\n" + c.python + "t.close()\n",
        out);
    // GTEST_SKIP ends the whole test, so any remaining cases are not run either.
    if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbf is missing";
    ASSERT_EQ(rc, 0) << out;
    const ProgramResult verify = Run({"verify", base});
    // Changes made outside the module make verify exit with 1. The chain itself stays whole.
    EXPECT_EQ(verify.status, 1) << verify.out;
    EXPECT_NE(verify.out.find(c.finding), std::string::npos) << verify.out;
    EXPECT_EQ(verify.out.find("broken chain"), std::string::npos) << verify.out;
  }
}

TEST_F(HistoryCli, VerifyNamesIssuesTheOtherXbaseProgramAppended) {
  const std::filesystem::path peer = std::filesystem::path(PAPYREL_PEERS) / "hbappend";
  if (!std::filesystem::exists(peer)) GTEST_SKIP() << "the peer programs are missing: " << peer;
  MakeFiveEntries(base_);
  // The peer program appends to the issue table directly. verify must report two issues that are
  // not in the history.
  const ProgramResult appended = RunProgram(peer.string(), {base_ + "ts.dbf", "2", "HX"}, scratch_.string());
  ASSERT_EQ(appended.status, 0) << appended.err;
  const ProgramResult verify = Run({"verify", base_});
  EXPECT_EQ(verify.status, 1) << verify.out;
  EXPECT_EQ(Count(verify.out, ": not in the history (added outside the module)"), 2) << verify.out;
}

// A Python snippet that edits the history table directly; `rows` is zero-based, so rows[2] is
// record 3.
struct HistoryTampering {
  const char* name;
  const char* python;   // runs with `t` open on acmehi.dbf and `rows` its records
  const char* finding;  // the first bad entry, as verify names it
};

TEST_F(HistoryCli, VerifyNamesTheFirstBadEntryOfATamperedHistory) {
  const HistoryTampering cases[] = {
      {"entry edited", "with rows[2]: rows[2].entry = rows[2].entry.replace('Printer jams daily', 'Printer fine')\n",
       "broken chain: entry 3 (record 3) was changed: it does not match its hash"},
      {"entry removed", "dbf.delete(rows[2])\nt.pack()\n", "broken chain: entry 3 is missing (record 3 holds entry 4)"},
      {"entries reordered",
       "a = [rows[2][f] for f in t.field_names]\nb = [rows[3][f] for f in t.field_names]\n"
       "with rows[2]:\n    for f, v in zip(t.field_names, b): rows[2][f] = v\n"
       "with rows[3]:\n    for f, v in zip(t.field_names, a): rows[3][f] = v\n",
       "broken chain: entry 4 (record 3) is out of order: entry 3 belongs here"},
      {"entry marked deleted", "dbf.delete(rows[2])\n", "broken chain: entry 3 (record 3) is marked deleted"},
  };
  for (const HistoryTampering& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string base = dir.File("acme");
    ASSERT_EQ(Run({"init", base, "--user", "jdoe"}).status, 0);
    MakeFiveEntries(base);
    std::string out;
    const int rc = testing_support::RunPython(
        dir, std::string("import sys\ntry:\n    import dbf\nexcept ImportError:\n    sys.exit(77)\n") +
                 "t = dbf.Table(" + Quote(base + "hi.dbf") + ")\nt.open(dbf.READ_WRITE)\nrows = list(t)\n" + c.python +
                 "t.close()\n",
        out);
    if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbf is missing";
    ASSERT_EQ(rc, 0) << out;
    const ProgramResult verify = Run({"verify", base});
    EXPECT_EQ(verify.status, 1) << verify.out;
    EXPECT_NE(verify.out.find(c.finding), std::string::npos) << verify.out;
    // verify stops at the first broken link, so exactly one finding is printed.
    EXPECT_EQ(Count(verify.out, "broken chain:"), 1) << verify.out;  // only the first bad link
  }
}

// Describes how a history file is damaged and the text verify must print for the new chain
// segment.
struct HistoryDamage {
  const char* name;
  const char* file;  // suffix of the history file damaged
  long keep;         // bytes kept (negative: counted from the end); 0: the header overwritten
  const char* segment;
};

TEST_F(HistoryCli, ADamagedHistoryNeverStopsWorkAndNewEntriesStartASegmentNamingTheBreak) {
  const HistoryDamage cases[] = {
      // past the padding of the last memo block, into its text
      {"memo file cut short", "hi.fpt", -100, "starts a new chain segment: the chain broke"},
      {"table cut short", "hi.dbf", -60, "starts a new chain segment: "},
      {"header overwritten", "hi.dbf", 0, "starts a new chain segment: the history could not be opened"},
  };
  for (const HistoryDamage& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string base = dir.File("acme");
    ASSERT_EQ(Run({"init", base, "--user", "jdoe"}).status, 0);
    MakeFiveEntries(base);
    const std::string path = base + c.file;
    // Opening with both in and out does not truncate the file, so only the first 32 bytes are
    // overwritten.
    if (c.keep == 0) {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.write(std::string(32, '\x7f').data(), 32);
    } else {
      // For example, a keep of -100 removes the last 100 bytes.
      std::filesystem::resize_file(path, std::filesystem::file_size(path) + c.keep);
    }
    // The module goes on working on the file.
    const ProgramResult list = Run({"list", base});
    EXPECT_EQ(list.status, 0) << list.err;
    const ProgramResult edit = Run({"edit", base, "2", "--user", "jdoe", "--subject", "After the damage"});
    EXPECT_EQ(edit.status, 0) << edit.err;
    // Work on a damaged history writes nothing to stderr.
    EXPECT_EQ(edit.err, "");
    const ProgramResult verify = Run({"verify", base});
    EXPECT_EQ(verify.status, 1) << verify.out;
    EXPECT_NE(verify.out.find(c.segment), std::string::npos) << verify.out;
    // The entry after the break is chained to it: nothing is broken after it.
    const ProgramResult again = Run({"edit", base, "2", "--user", "jdoe", "--subject", "And again"});
    EXPECT_EQ(again.status, 0) << again.err;
    const ProgramResult history = Run({"history", base, "2"});
    // The second edit's before value is the first edit's after value, which shows both entries
    // were stored after the break.
    EXPECT_NE(history.out.find("subject: \"After the damage\" -> \"And again\""), std::string::npos) << history.out;
  }
}

TEST_F(HistoryCli, HistorySurvivesCopyAndSyncInOrderMarkedWithItsFile) {
  MakeFiveEntries(base_);
  const std::string copy = dir_.File("laptop");
  Must({"init", copy, "--user", "jdoe"});
  // The copy carries the master's entries, each marked with the master's history file and its own
  // entry number.
  Must({"copy", base_, copy, "--issues", "--completed", "--cleared"});
  // Each of the master's five entries, in its order, marked with the master's history file.
  const std::string text = Run({"history", copy}).out;
  std::size_t at = 0;
  for (int seq = 1; seq <= 5; ++seq) {
    const std::string mark = "(from " + base_ + "hi.dbf, its entry " + std::to_string(seq) + ")";
    // Each search starts at the last match, so the five marks must appear in order 1 to 5.
    const std::size_t found = text.find(mark, at);
    ASSERT_NE(found, std::string::npos) << mark << "\n" << text;
    at = found;
  }
  const ProgramResult copyVerified = Run({"verify", copy});
  EXPECT_EQ(copyVerified.status, 0) << copyVerified.out;

  // Work on the copy, then back into the master.
  Must({"edit", copy, "2", "--user", "jdoe", "--subject", "Scanner, in the copy"});
  Must({"new", copy, "--user", "jdoe", "--subject", "Made in the copy"});
  // The early last-sync time makes every change in the copy count as new.
  Must({"sync", copy, base_, "--last-sync", "2000-01-01T00:00:00Z"});
  const std::string master = Run({"history", base_}).out;
  ASSERT_NE(master.find("(from " + copy + "hi.dbf, its entry"), std::string::npos) << master;
  // The copy's edit must come before its new issue, keeping the order in which the work was done.
  EXPECT_LT(master.find("edit  issue 2  (from " + copy + "hi.dbf"), master.find("new  issue 3  (from " + copy + "hi.dbf"))
      << master;
  // The master's entries carried into the copy must not be carried back into the master.
  EXPECT_EQ(Count(master, "(from " + base_ + "hi.dbf"), 0) << "the master's own entries are not carried back";
  const ProgramResult verify = Run({"verify", base_});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(Run({"verify", copy}).status, 0);
  // A second sync carries nothing twice.
  Must({"sync", copy, base_, "--last-sync", "2000-01-01T00:00:00Z"});
  // The count of carried entries must not change after the second sync.
  EXPECT_EQ(Count(Run({"history", base_}).out, "(from " + copy + "hi.dbf"), Count(master, "(from " + copy + "hi.dbf"));
}

// A copy larger than one of its parts (its issues are committed and their
// entries appended part by part) records every issue once, in kxguid order,
// at one time, and its history replays to the table.
TEST_F(HistoryCli, ACopyOfSeveralPartsRecordsEveryIssueOnceInOrder) {
  // The number of issues is enough to make the copy span more than one part.
  constexpr int kIssues = 2500;
  Must({"sample", base_, "--issues", std::to_string(kIssues), "--seed", "7"});
  const std::string copy = dir_.File("laptop");
  Must({"init", copy, "--user", "jdoe"});
  Must({"copy", base_, copy, "--issues", "--completed", "--cleared"});
  const ProgramResult history = Run({"history", copy, "--format", "json"});
  ASSERT_EQ(history.status, 0) << history.err;
  Json::Value entries;
  ASSERT_TRUE(Json::Reader().parse(history.out, entries)) << history.err;
  std::vector<std::string> guids;
  std::set<std::string> times;
  for (const Json::Value& e : entries) {
    // Entries carried from the master have an origin. Only the copy's own new-issue entries are
    // checked.
    if (!e["origin"].asString().empty()) continue;
    EXPECT_EQ(e["action"].asString(), "new");
    EXPECT_EQ(e["note"].asString(), "copy");
    guids.push_back(e["kxguid"].asString());
    times.insert(e["at"].asString());
  }
  ASSERT_EQ(guids.size(), static_cast<std::size_t>(kIssues));
  EXPECT_TRUE(std::is_sorted(guids.begin(), guids.end()));
  EXPECT_EQ(std::set<std::string>(guids.begin(), guids.end()).size(), guids.size()) << "one entry per issue";
  // One timestamp across all of them shows that the whole copy is recorded at a single time.
  EXPECT_EQ(times.size(), 1u);
  const ProgramResult verify = Run({"verify", copy});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

// A copy over a file that already has the issues records only the issue it
// overwrote with other values, as it was there before.
TEST_F(HistoryCli, ACopyOverExistingIssuesRecordsOnlyWhatItChanged) {
  MakeFiveEntries(base_);
  const std::string copy = dir_.File("laptop");
  Must({"init", copy, "--user", "jdoe"});
  Must({"copy", base_, copy, "--issues", "--completed", "--cleared"});
  Must({"edit", base_, "2", "--user", "jdoe", "--subject", "Scanner, in the master"});
  // With --overwrite, only issue 2 differs, so it is the only issue recorded again.
  Must({"copy", base_, copy, "--issues", "--completed", "--cleared", "--overwrite"});
  const ProgramResult history = Run({"history", copy, "--format", "json"});
  ASSERT_EQ(history.status, 0) << history.err;
  Json::Value entries;
  ASSERT_TRUE(Json::Reader().parse(history.out, entries)) << history.out;
  std::vector<std::string> own;  // the copy's own records of its work, in order
  std::string subject;
  for (const Json::Value& e : entries) {
    if (!e["origin"].asString().empty()) continue;
    own.push_back(e["action"].asString() + " " + e["number"].asString());
    for (const Json::Value& c : e["changes"])
      if (e["action"] == "copy" && c["field"] == "subject") subject = c["before"].asString() + " -> " + c["after"].asString();
  }
  // The first copy's two new issues (in kxguid order), then the overwrite.
  ASSERT_EQ(own.size(), 3u) << history.out;
  EXPECT_EQ(own.back(), "copy 2");
  // The first two entries follow kxguid order rather than issue number, so they are sorted before
  // comparing. The overwrite stays last.
  std::sort(own.begin(), own.end() - 1);
  EXPECT_EQ(own, (std::vector<std::string>{"new 1", "new 2", "copy 2"})) << history.out;
  EXPECT_EQ(subject, "Scanner -> Scanner, in the master");
  const ProgramResult verify = Run({"verify", copy});
  EXPECT_EQ(verify.status, 0) << verify.out;
}

TEST_F(HistoryCli, BadInputGetsOneMessageAndANonZeroExit) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"history", dir_.File("nowhere")}, "no client file at"},
      {{"verify", dir_.File("nowhere")}, "no client file at"},
      {{"history", base_, "--format", "xml"}, "unknown format 'xml'"},
      {{"history", base_, "NOSUCH"}, "no issue numbered NOSUCH"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = Run(c.args);
    EXPECT_NE(r.status, 0) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Each error appears exactly once, prefixed with the program's name.
    EXPECT_EQ(Count(r.err, "papyrel-issues:"), 1) << r.err;
  }
}

}  // namespace
