// The copy, precheck, sync and sample words as a user meets them: what they
// refuse, and what they report.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/client_session.h"
#include "app/commands.h"
#include "platform/date_time.h"
#include "store/codebase_rowset.h"
#include "tests/app/client_fixture.h"
#include "xbase/codebase/codebase.h"

namespace {

namespace fs = std::filesystem;

using app_test::Outcome;
using app_test::RunWord;

// A sampled master and a checked-out copy of it (its files copied).
class CheckedOutCopy : public ::testing::Test {
 protected:
  // The master is a fresh client file with 3 sampled issues from seed 5.
  void SetUp() override {
    master = app_test::MakeClientFile(dir);
    ASSERT_EQ(RunWord(app::SampleCommand, app::SampleCommandOptions{master, 3, 5, "jdoe"}).status, 0);
    copy = dir.File("copy");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      // Every file whose name starts with "acme" is copied with those four characters replaced by
      // "copy" (for example acmets.dbf → copyts.dbf), giving a byte-identical copy.
      if (name.rfind("acme", 0) == 0) fs::copy_file(entry.path(), copy + name.substr(4));
    }
  }
  app::SyncOptions Options(const std::string& from, const std::string& to) const {
    // Every sync-style call uses the same fixed time text and user, so that reports can be
    // compared between runs.
    return {from, to, "2026-12-05T00:00:00Z", "mvries"};
  }

  testing_support::TempDir dir;
  std::string master;
  std::string copy;
};

TEST_F(CheckedOutCopy, PrecheckPrintsPlainLinesWithNamesTypesAndLocalDates) {
  // DateTimeToStringA with 0 gives the text form that is stored in the table. The report must show
  // the reminder in some other, local form, never this exact text.
  const std::string reminderStored = platform::DateTimeToStringA(platform::OleFromYmdHms(2026, 12, 20, 9, 30, 0), 0);
  const std::string changed = platform::DateTimeToStringA(platform::OleFromYmdHms(2026, 12, 10, 9, 0, 0), 0);
  {
    CODE4 c4;
    // The copy's issue table is opened through a rowset, and MoveFirst selects its first record
    // for the edits below.
    CodeBaseRowset::Rowset issues(&c4, copy + "ts.dbf", "T1");
    issues.MoveFirst();
    // All three stamp fields get the same time text so the record reads as modified in the copy.
    for (const char* stamp : {"modifiedon", "kxdated", "kxdater"}) issues.SetValue(stamp, VariantVariable::Variable(changed));
    issues.SetValue("assignedto", VariantVariable::Variable("lchen"));
    issues.SetValue("type", VariantVariable::Variable("RN"));
    issues.SetValue("reminder", VariantVariable::Variable(reminderStored));
    // Update writes the record. The block then closes the rowset, so precheck can open the files
    // afterwards.
    issues.Update();
  }
  const Outcome r = RunWord(app::PrecheckCommand, Options(copy, master));
  ASSERT_EQ(r.status, 0) << r.err;
  // Report lines end in LF only, and there are never two blank lines in a row.
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n\n\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The following issues have been modified in the checked out copy:\n"
                       "Issues that are most recent in the checked out copy:\n  Issue '"),
            std::string::npos)
      << r.out;
  // The stored assignee id is printed as that user's display name.
  EXPECT_NE(r.out.find("' assigned to 'Li Chen'\n"), std::string::npos) << r.out;
  // The stored type code is printed as the type's name.
  EXPECT_NE(r.out.find("    Field 'Type' has been changed to 'Review note'\n"), std::string::npos) << r.out;

  EXPECT_EQ(r.out.find(reminderStored), std::string::npos) << r.out;  // not the stored GMT text
  EXPECT_NE(r.out.find("    Field 'Reminder' has been changed to '"), std::string::npos) << r.out;
}

TEST_F(CheckedOutCopy, SyncPrintsItsCountsAndRefusesAFileThatIsNoCopy) {
  Outcome r = RunWord(app::SyncCommand, Options(copy, master));
  ASSERT_EQ(r.status, 0) << r.err;
  // An untouched copy synced back reports all five counts as zero.
  EXPECT_NE(r.out.find("issues changed in the master: 0\nissues changed in the copy: 0\n"
                       "issues added to the master: 0\nissues deleted from the master: 0\n"
                       "conflicts (changed on both sides): 0\n"),
            std::string::npos)
      << r.out;

  const std::string stranger = dir.File("stranger");
  ASSERT_EQ(RunWord(app::InitCommand, app::InitOptions{stranger, "", "jdoe"}).status, 0);
  const std::string before = app_test::FileBytes(master + "ts.dbf");
  // Precheck of an unrelated client file only reports the mismatch and exits 0.
  r = RunWord(app::PrecheckCommand, Options(stranger, master));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("holds none of the master's issues"), std::string::npos) << r.out;
  r = RunWord(app::SyncCommand, Options(stranger, master));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holds none of the master's issues"), std::string::npos) << r.err;
  // Sync refuses the same unrelated file with status 1, and the master's issue table is
  // byte-for-byte unchanged.
  EXPECT_EQ(app_test::FileBytes(master + "ts.dbf"), before);
}

TEST_F(CheckedOutCopy, MeaninglessChoicesAreRefused) {
  struct Case {
    const char* what;
    Outcome outcome;
    int status;
    const char* message;
  };
  app::CopyOptions onlyNewer;
  onlyNewer.source = master;
  onlyNewer.destination = copy;
  onlyNewer.issues = true;
  // --only-newer is set without --overwrite; the copy word rejects this as a usage error with
  // status 2.
  onlyNewer.onlyNewer = true;
  app::CopyOptions ontoItself;
  ontoItself.source = master;
  ontoItself.destination = master;
  ontoItself.issues = true;
  // The three words run while the array is being built, in the order listed; the loop only checks
  // their outcomes.
  const Case cases[] = {
      {"--only-newer alone", RunWord(app::CopyCommand, onlyNewer), 2, "--only-newer needs --overwrite"},
      {"copy A A", RunWord(app::CopyCommand, ontoItself), 1, "same client file"},
      {"sync A A", RunWord(app::SyncCommand, Options(master, master)), 1, "same client file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.status, c.status) << c.what;
    EXPECT_NE(c.outcome.err.find(c.message), std::string::npos) << c.what << ": " << c.outcome.err;
    EXPECT_EQ(std::count(c.outcome.err.begin(), c.outcome.err.end(), '\n'), 1) << c.what;
  }
}

TEST_F(CheckedOutCopy, CopyingViewsSaysWhyNoPersonalViewsCame) {
  app::CopyOptions views;
  views.source = master;
  views.destination = copy;
  views.views = true;
  views.user = "nobody";
  Outcome r = RunWord(app::CopyCommand, views);
  ASSERT_EQ(r.status, 0) << r.err;
  // The per-user record name in the message is the user id in upper case after "U:".
  EXPECT_NE(r.out.find("no personal views copied: the source has no per-user record U:NOBODY"), std::string::npos)
      << r.out;
  // jdoe's record already holds the default views, so copying them reports "already there" counts
  // and not the no-views line.
  views.user = "jdoe";  // the user whose record holds the default views: they are there already
  r = RunWord(app::CopyCommand, views);
  EXPECT_EQ(r.out.find("no personal views copied"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" already there\n"), std::string::npos) << r.out;
  // The counts line must not be all zeros, which shows that at least one view was counted as
  // already there.
  EXPECT_EQ(r.out.find("views: 0 added, 0 overwritten, 0 removed, 0 already there"), std::string::npos) << r.out;
}

// A filter the filter editor writes, with its Not Started group before a
// later term, keeps that term when it is handed to the list.
TEST(ListCommand, AFilterKeepsTheTermAfterANotStartedGroup) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  ASSERT_EQ(RunWord(app::SampleCommand, app::SampleCommandOptions{base, 120, 3, "jdoe"}).status, 0);
  app::ListOptions list;
  list.base = base;
  list.user = "mvries";
  list.format = "csv";
  // Priority '0' is shown as High. Each row must also show Not Started, so both "N" and a blank
  // status print as Not Started.
  list.filter = "type<>'ZZ'&(status='N'|status=' ')&priority='0'";
  const Outcome r = RunWord(app::ListCommand, list);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // The heading line is read and dropped before counting rows.
  std::getline(lines, line);  // the heading
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_NE(line.find(",High,"), std::string::npos) << line;
    EXPECT_NE(line.find(",Not Started,"), std::string::npos) << line;
  }
  // At least one row must match; otherwise the checks in the loop would pass with nothing to
  // check.
  EXPECT_GT(rows, 0);
}

TEST(SampleCommand, ASecondSampleAddsIssuesOnly) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  ASSERT_EQ(RunWord(app::SampleCommand, app::SampleCommandOptions{base, 4, 1, "jdoe"}).status, 0);
  // A second run with another seed finds the sample documents and users already present and adds
  // only its 4 issues.
  const Outcome again = RunWord(app::SampleCommand, app::SampleCommandOptions{base, 4, 2, "jdoe"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Added 0 documents, 0 users and 4 issues"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("The sample documents and users were already there."), std::string::npos);
  CODE4 c4;
  CodeBaseRowset::Rowset documents(&c4, base + "sh.dbf");
  // The documents table still holds 8 records after two runs, so the second run duplicated no
  // sample document.
  EXPECT_EQ(documents.GetRecordCount(), 8);
}

}  // namespace
