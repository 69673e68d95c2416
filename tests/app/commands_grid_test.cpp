/*
 * Tests the words that act on a selection of issues at once: complete, clear and delete. They run
 * over the client file that MakeGridCases builds, in which jdoe created the A-numbered issues and
 * the B-numbered ones are not wholly his to change. Most tests call the command functions
 * in-process through RunWord and read the issue table directly with Field; the last one runs the
 * whole program so that the event log can be checked. Each word reports one line per issue, with
 * changes going to out and refusals or kept issues going to err.
 */
#include "app/commands_grid.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/client_session.h"
#include "store/issue_record.h"
#include "tests/app/grid_cases.h"
#include "tests/app/run_program.h"
#include "xbase/codebase/codebase.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Unlike app_test::RunWord, the options type here is fixed to RowWordOptions, so callers can pass
// braced option lists that a deduced template parameter could not take.
template <typename Command>
Outcome RunWord(Command command, const app::RowWordOptions& options) {
  std::ostringstream out, err;
  Outcome r;
  r.status = command(options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The named fields of the issue with this number.
std::string Field(const std::string& base, const std::string& number, const char* field) {
  // Scans every record, deleted ones included, and keeps the text of the last record whose id
  // field matches the number exactly; "(missing)" means no record matched.
  CODE4 c4;
  DATA4* issues = d4open(&c4, (base + "ts.dbf").c_str());
  std::string text = "(missing)";
  for (d4top(issues); !d4eof(issues); d4skip(issues, 1)) {
    if (GetIssueFieldText(issues, "id") == number) text = d4deleted(issues) ? "(deleted)" : GetIssueFieldText(issues, field);
  }
  d4close(issues);
  return text;
}

TEST(CompleteWord, CompletesTheOpenIssuesOfAMixedSelectionAndRefusesOthersRights) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeGridCases(dir);
  // The number a1 finds A1, and the report shows it upper-cased. In this mixed selection only the
  // open issues are completed, so A2, which is already completed, is reported as unchanged.
  const Outcome r = RunWord(app::CompleteCommand, {base, {"a1", "A2", "B1", "B2", "Z9"}, "jdoe", false});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "A1: completed\nA2: unchanged\nB2: completed\n");
  EXPECT_NE(r.err.find("Z9: refused: no issue has this number"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("B1: refused: you may not change the assigning part"), std::string::npos) << r.err;
  EXPECT_EQ(Field(base, "A1", "status"), "C");
  EXPECT_EQ(Field(base, "A1", "percent"), "100");
  EXPECT_EQ(Field(base, "A1", "completeby"), "jdoe");
  // B1's refusal leaves its status at N.
  EXPECT_EQ(Field(base, "B1", "status"), "N");

  // Now every eligible one is completed: Complete reopens them.
  const Outcome again = RunWord(app::CompleteCommand, {base, {"A1", "A2"}, "jdoe", false});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "A1: reopened\nA2: reopened\n");
  // Reopening sets percent back to 0.
  EXPECT_EQ(Field(base, "A2", "percent"), "0");
}

TEST(ClearWord, ClearsWhatTheCreationPartAllows) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeGridCases(dir);
  // Clearing needs the creation part, which jdoe holds for A1 but not for B2.
  const Outcome r = RunWord(app::ClearCommand, {base, {"A1", "B2"}, "jdoe", false});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "A1: cleared\n");
  EXPECT_NE(r.err.find("B2: refused: you may not change the creation part"), std::string::npos) << r.err;
  EXPECT_EQ(Field(base, "A1", "cleared"), "T");
  EXPECT_EQ(Field(base, "A1", "clearedby"), "jdoe");
}

TEST(DeleteWord, ListsWithoutYesAndChangesNothing) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeGridCases(dir);
  const std::string before = app_test::FileBytes(base + "ts.dbf");
  // With the last option false, delete only lists what it would do, and status 1 comes with the
  // kept issue.
  const Outcome r = RunWord(app::DeleteCommand, {base, {"A1", "B1", "A2", "B2", "A3"}, "jdoe", false});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "A1: would be deleted\nA2: would be deleted\nA3: would be deleted\n"
                   "(nothing deleted: add --yes to delete)\n");
  EXPECT_NE(r.err.find("B1: would be kept: You cannot delete an issue that you did not create."), std::string::npos)
      << r.err;
  EXPECT_EQ(app_test::FileBytes(base + "ts.dbf"), before);
}

// The program itself, with its scripting library: three deletions, three events 38.
TEST(DeleteWord, DeletesThreeOfFiveAndLogsThreeEvents) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeGridCases(dir);
  // Runs the program with its scripting library in the temporary folder, with --yes given this
  // time.
  const auto r = app_test::RunProgram(app_test::IssuesProgram(),
                                      {"delete", base, "B1", "A1", "B2", "A2", "A3", "--user", "jdoe", "--yes"},
                                      dir.path().string());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "A1: deleted\nA2: deleted\nA3: deleted\n");
  EXPECT_NE(r.err.find("B1: kept: You cannot delete"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("B2: kept: You cannot delete"), std::string::npos) << r.err;
  // Deleted records stay in the table marked as deleted, and Field reports them as "(deleted)".
  for (const char* n : {"A1", "A2", "A3"}) EXPECT_EQ(Field(base, n, "id"), "(deleted)") << n;
  EXPECT_EQ(Field(base, "B1", "id"), "B1");

  std::istringstream log(app_test::FileBytes(base + "events.jsonl"));
  std::string line;
  std::vector<std::string> numbers;
  while (std::getline(log, line)) {
    EXPECT_NE(line.find("\"event\":38"), std::string::npos) << line;
    const auto at = line.find("\"number\":\"");
    // Takes the two characters after the number key, which fits the two-character numbers used in
    // these cases.
    if (at != std::string::npos) numbers.push_back(line.substr(at + 10, 2));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"A1", "A2", "A3"}));
}

}  // namespace
