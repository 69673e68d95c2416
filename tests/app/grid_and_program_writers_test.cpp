// An issue grid and a papyrel-issues process adding issues to one client
// file at once, as two people do: the grid's insert row and its in-cell
// number changes are written under the table's append lock, as the editor's
// save is, so no reference number is held by two issues.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "app/client_session.h"
#include "edit/task_callback.h"
#include "grid/browse.h"
#include "grid/codebase_data_set.h"
#include "store/issue_record.h"
#include "store/reference_number.h"
#include "tests/app/run_program.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "users/user_text.h"
#include "window/task_browse.h"
#include "window/task_browse_equip.h"
#include "xbase/codebase/codebase.h"

namespace {

using app_test::IssuesProgram;
using app_test::ProgramResult;
using app_test::RunProgram;

int Column(grid::CBrowse& grid, const std::string& field) {
  for (int c = 0; c < grid.GetColumnCount(); ++c)
    if (grid.GetColumn(c)->GetFieldName() == field) return c;
  return -1;
}

std::string FirstLine(const std::string& text) { return user_text::Trim(text.substr(0, text.find('\n'))); }

// The live issues' numbers as `list` shows them; a number held twice fails.
std::vector<std::string> ListedNumbers(const std::string& base, const std::string& scratch) {
  const ProgramResult listed = RunProgram(IssuesProgram(), {"list", base, "--filter", ".T.", "--format", "json"}, scratch);
  EXPECT_EQ(listed.status, 0) << listed.err;
  Json::Value rows;
  std::istringstream(listed.out) >> rows;
  std::vector<std::string> numbers;
  std::set<std::string> seen;
  for (const Json::Value& row : rows) {
    numbers.push_back(user_text::Trim(row["id"].asString()));
    EXPECT_TRUE(seen.insert(numbers.back()).second) << "number " << numbers.back() << " is held by two issues";
  }
  return numbers;
}

// The grid's data set and callback, driven in the grid's order and stopped
// inside a transaction while another process tries to add an issue: the
// other process cannot, until the grid's record is written, so its number
// check never misses the grid's number.
TEST(GridAndProgramWriters, AnotherProcessWaitsWhileTheGridWritesANumber) {
  testing_support::TempDir dir, scratch;
  const std::string base = dir.File("acme");
  ASSERT_EQ(RunProgram(IssuesProgram(), {"init", base, "--user", "jdoe"}, scratch.path()).status, 0);
  std::string error;
  auto session = app::ClientSession::Open(base, "jdoe", error);
  ASSERT_TRUE(session) << error;
  testing_support::ScopedRecordingServices services;
  DATA4* issues = session->Issues();
  grid::CCodebaseDataSet data(issues);
  CKXTaskCallback callback(issues, nullptr, nullptr);
  data.SetCallback(&callback);
  auto added = [&](const std::string& subject) {
    return RunProgram(IssuesProgram(), {"new", base, "--subject", subject, "--user", "jdoe"}, scratch.path());
  };

  // A row of the insert row: its number chosen, the record not yet written.
  data.StartTransaction();
  ASSERT_TRUE(data.Append());
  ASSERT_EQ(callback.Append(0), 1);
  const std::string gridNumber = GetIssueFieldText(issues, "id");
  ProgramResult r = added("while the grid appends");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("lock"), std::string::npos) << r.err;
  ASSERT_TRUE(data.Update());
  ASSERT_NE(data.CommitTransaction(), 0);
  const long gridRecord = d4recno(issues);
  r = added("after the grid's row");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(FirstLine(r.out), gridNumber);

  // An in-cell change of the row's number to the next one to be given out,
  // checked and not yet stored.
  const std::string next = GetNextIssueNumber(issues, nullptr);
  ASSERT_EQ(d4go(issues, gridRecord), 0);
  data.StartTransaction();
  std::string value = next;
  ASSERT_EQ(callback.CheckField(d4field(issues, "id"), value, nullptr), 1);
  r = added("while the grid changes a number");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("lock"), std::string::npos) << r.err;
  ASSERT_TRUE(data.SetFieldString("id", value));
  ASSERT_NE(data.CommitTransaction(), 0);
  r = added("after the grid's change");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(FirstLine(r.out), next);

  EXPECT_EQ(ListedNumbers(base, scratch.path()).size(), 3u);
}

TEST(GridAndProgramWriters, TheGridsRowsAndTheProgramsIssuesNeverShareANumber) {
  constexpr int kRounds = 40;
  testing_support::TempDir dir, scratch;
  const std::string base = dir.File("acme");
  ASSERT_EQ(RunProgram(IssuesProgram(), {"init", base, "--user", "jdoe"}, scratch.path()).status, 0);

  std::string error;
  auto session = app::ClientSession::Open(base, "jdoe", error);
  ASSERT_TRUE(session) << error;
  testing_support::ScopedRecordingServices services;
  auto grid = CreateTaskBrowse(nullptr, &session->CodeBase(), "Acme Ltd", std::string("id;subject;"), std::nullopt,
                               std::nullopt, std::string("id;1;"), nullptr);
  ASSERT_TRUE(grid);
  const int id = Column(*grid, "id");
  const int subject = Column(*grid, "subject");
  ASSERT_GE(id, 0);
  ASSERT_GE(subject, 0);

  // The other person: `new` after `new` from another process.
  std::vector<std::string> failures;
  int reported = 0;
  std::thread program([&] {
    testing_support::TempDir own;
    for (int i = 0; i < kRounds; ++i) {
      const ProgramResult r = RunProgram(
          IssuesProgram(), {"new", base, "--subject", "program " + std::to_string(i), "--user", "jdoe"}, own.path());
      if (r.status == 0) ++reported;
      else failures.push_back(r.err);
    }
  });

  // This person: a row typed into the insert row and written with Enter;
  // then its number changed in the cell to the one the other process is
  // likely to give out next (refused when already taken).
  for (int i = 0; i < kRounds; ++i) {
    grid->SetCurrentPosition(grid::kInsertRow);
    grid->SetCurrentColumn(subject);
    grid->SetNewRowValue(subject, "grid " + std::to_string(i));
    grid->OnKeyDown(grid::GridKey::Enter, false);
    EXPECT_FALSE(grid->HasPendingNewRow());
    const long position = grid->GetCurrentPosition();
    ASSERT_GE(position, 0) << grid->LastError();
    grid->SetCellText(position, id, std::to_string(d4reccount(session->Issues()) + 1));
  }
  program.join();
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(reported, kRounds);
  for (const auto& box : services.MessageBoxes())
    EXPECT_NE(box.text.find("Duplicate reference number"), std::string::npos) << box.text;

  EXPECT_EQ(ListedNumbers(base, scratch.path()).size(), 2u * kRounds);
  const ProgramResult listed =
      RunProgram(IssuesProgram(), {"list", base, "--filter", ".T.", "--format", "json"}, scratch.path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  Json::Value rows;
  std::istringstream(listed.out) >> rows;
  std::set<std::string> subjects;
  for (const Json::Value& row : rows) subjects.insert(user_text::Trim(row["subject"].asString()));
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(subjects.count("grid " + std::to_string(i)), 1u) << i;
    EXPECT_EQ(subjects.count("program " + std::to_string(i)), 1u) << i;
  }
}

}  // namespace
