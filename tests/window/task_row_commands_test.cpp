/*
 * Checks the task_rows commands against an issue table of five records. QueryRowCommand reports
 * whether a command is enabled and how many selected rows are eligible or already checked.
 * ApplyRowCommand and DeleteRows change the rows and return one outcome per selected record, in
 * selection order. The fixture installs FakeFrame as the main window with jdoe signed in and fixes
 * the clock at kNow, so every stamp a command writes equals kNowText. Clear and Delete follow the
 * record's creator, while Complete also accepts rows assigned to kEveryone.
 */
#include "window/task_row_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/task_callback.h"
#include "grid/codebase_data_set.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/issue_record.h"
#include "tests/store/issue_table.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"

namespace {

using task_rows::RowCommand;
using task_rows::RowResult;
using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;

// ScopedClock makes this moment the current time, so date stamps can be compared as text.
const double kNow = platform::OleFromYmdHms(2026, 3, 2, 10, 0, 0);
const std::string kNowText = platform::DateTimeToStringA(kNow, 0);
constexpr const char* kEveryone = "AERq8FuI0H2LWHLNo6P8yi";

// Records 1..5: jdoe's A1 (not started), A2 (completed), A3 (cleared);
// bsmith's B1 assigned to bsmith, B2 assigned to Everyone. jdoe is signed in.
class RowCommandsTest : public testing::Test {
 protected:
  // currentUser is mixed case, yet stamps are written as "jdoe" and jdoe's rows are recognised, so
  // the user id is matched and stamped in lower case.
  RowCommandsTest() : window_(&frame), clock_(kNow) {
    frame.currentUser = "JDoe";
    Add("A1", "jdoe", "bsmith", "N", "F");
    Add("A2", "jdoe", "bsmith", "C", "F");
    Add("A3", "jdoe", "bsmith", "I", "T");
    Add("B1", "bsmith", "bsmith", "N", "F");
    Add("B2", "bsmith", kEveryone, "C", "F");
  }
  // Record numbers follow the order of the Add calls, 1 to 5 here; percent is 100 for completed
  // rows and 30 otherwise.
  void Add(const std::string& id, const std::string& creator, const std::string& assignee, const std::string& status,
           const std::string& cleared) {
    store_test::AppendRecord(t.table, {{"kxguid", "G" + id}, {"id", id}, {"createdby", creator},
                                       {"assignedto", assignee}, {"status", status}, {"cleared", cleared},
                                       {"percent", status == "C" ? "100" : "30"}});
  }
  // Field moves the table to the record before reading, so every call changes the table's current
  // record.
  std::string Field(long record, const char* name) {
    d4go(t.table, record);
    return GetIssueFieldText(t.table, name);
  }
  // Keeps only each outcome's result so that whole sequences can be compared in one check.
  std::vector<RowResult> Results(const std::vector<task_rows::RowOutcome>& outcomes) {
    std::vector<RowResult> r;
    for (const auto& o : outcomes) r.push_back(o.result);
    return r;
  }

  FakeFrame frame;
  ScopedMainWindow window_;
  platform::ScopedClock clock_;
  store_test::IssueTable t;
};

TEST_F(RowCommandsTest, CompleteOnAMixedSelectionCompletesOnlyTheOpenEligibleRows) {
  // The selection 1, 2, 4, 5 is A1, A2, B1, B2.
  const auto state = task_rows::QueryRowCommand(t.table, {1, 2, 4, 5}, RowCommand::Complete);
  EXPECT_TRUE(state.enabled);
  EXPECT_EQ(state.eligible, 3);  // B1 is bsmith's and assigned to him
  EXPECT_EQ(state.check, 2);     // A2 and B2 are completed
  // radio is set when only some eligible rows are checked (2 of 3 here); Apply then completes the
  // open rows instead of reopening the completed ones.
  EXPECT_TRUE(state.radio);

  const auto outcomes = task_rows::ApplyRowCommand(t.table, {1, 2, 4, 5}, RowCommand::Complete);
  EXPECT_EQ(Results(outcomes),
            (std::vector<RowResult>{RowResult::Completed, RowResult::Unchanged, RowResult::NoRight, RowResult::Unchanged}));
  EXPECT_EQ(Field(1, "status"), "C");
  EXPECT_EQ(Field(1, "percent"), "100");
  EXPECT_EQ(Field(1, "completeby"), "jdoe");
  EXPECT_EQ(Field(1, "completeon"), kNowText);
  EXPECT_EQ(Field(1, "kxdater"), kNowText);
  EXPECT_EQ(Field(1, "modifiedon"), kNowText);
  // A2 was already completed, so it is reported Unchanged and not stamped again.
  EXPECT_EQ(Field(2, "kxdater"), "");  // left as it was
  EXPECT_EQ(Field(4, "status"), "N");
  EXPECT_EQ(Field(4, "kxdater"), "");
}

TEST_F(RowCommandsTest, CompleteWhereEveryEligibleRowIsCompletedReopensThem) {
  // Puts a non-empty completeby on the table's current record, so the reopen below is seen to
  // blank it.
  SetIssueFieldText(t.table, "completeby", "x");
  const auto state = task_rows::QueryRowCommand(t.table, {2, 5}, RowCommand::Complete);
  EXPECT_EQ(state.check, 2);
  // Both eligible rows are checked (2 of 2), so radio is off and Complete reopens them.
  EXPECT_FALSE(state.radio);
  const auto outcomes = task_rows::ApplyRowCommand(t.table, {2, 5}, RowCommand::Complete);
  EXPECT_EQ(Results(outcomes), (std::vector<RowResult>{RowResult::Reopened, RowResult::Reopened}));
  for (long r : {2L, 5L}) {
    EXPECT_EQ(Field(r, "status"), "N");
    // Reopening sets percent to 0, even for A2, which held 100, and empties both completion
    // stamps.
    EXPECT_EQ(Field(r, "percent"), "0");
    EXPECT_EQ(Field(r, "completeby"), "");
    EXPECT_EQ(Field(r, "completeon"), "");
  }
}

TEST_F(RowCommandsTest, ClearFollowsTheCreationPart) {
  // B2 is bsmith's: its creation part is not jdoe's even though it is assigned to Everyone.
  auto outcomes = task_rows::ApplyRowCommand(t.table, {1, 3, 5}, RowCommand::Clear);
  // A1 is cleared; A3 was already cleared and stays Unchanged; B2 is refused because bsmith
  // created it.
  EXPECT_EQ(Results(outcomes), (std::vector<RowResult>{RowResult::Cleared, RowResult::Unchanged, RowResult::NoRight}));
  EXPECT_EQ(Field(1, "cleared"), "T");
  EXPECT_EQ(Field(1, "clearedby"), "jdoe");
  EXPECT_EQ(Field(1, "clearedon"), kNowText);
  EXPECT_EQ(Field(5, "cleared"), "F");

  // Every selected row is now cleared, so the same command unclears both, just as Complete
  // reopens.
  outcomes = task_rows::ApplyRowCommand(t.table, {1, 3}, RowCommand::Clear);
  EXPECT_EQ(Results(outcomes), (std::vector<RowResult>{RowResult::Uncleared, RowResult::Uncleared}));
  EXPECT_FALSE(GetIssueFieldLogical(t.table, "cleared"));
  EXPECT_EQ(Field(3, "clearedby"), "");
}

TEST_F(RowCommandsTest, ReadOnlyRowsAndABlockedHostChangeNothing) {
  const auto readOnly = [](long record) { return record == 1; };
  // Neither row can change: record 1 is read-only through the predicate, and B1 is not jdoe's. The
  // command is therefore disabled.
  EXPECT_FALSE(task_rows::QueryRowCommand(t.table, {1, 4}, RowCommand::Complete, readOnly).enabled);
  EXPECT_EQ(Results(task_rows::ApplyRowCommand(t.table, {1}, RowCommand::Complete, readOnly)),
            std::vector<RowResult>{RowResult::NoRight});
  // A blocked host disables the command and reports Blocked rather than NoRight.
  frame.customizeBlocked = true;
  EXPECT_FALSE(task_rows::QueryRowCommand(t.table, {1}, RowCommand::Complete).enabled);
  EXPECT_EQ(Results(task_rows::ApplyRowCommand(t.table, {1}, RowCommand::Complete)),
            std::vector<RowResult>{RowResult::Blocked});
  EXPECT_EQ(Field(1, "status"), "N");
}

TEST_F(RowCommandsTest, AStampTheTableRefusesKeepsTheRowAsItWasAndSaysWhy) {
  // Assigned to kEveryone so the rights check passes, leaving only the stamp to fail.
  Add("E1", "bsmith", kEveryone, "N", "F");  // record 6: anyone may complete it
  frame.currentUser = "Жанна";                // the table's code page (1252) cannot hold the name
  const auto outcomes = task_rows::ApplyRowCommand(t.table, {6}, RowCommand::Complete);
  ASSERT_EQ(outcomes.size(), 1u);
  // When the name cannot be stored, the row is Kept: status, percent and kxdater all keep their
  // old values, so no field of the row is written.
  EXPECT_EQ(outcomes[0].result, RowResult::Kept);
  EXPECT_NE(outcomes[0].reason.find("could not be written"), std::string::npos) << outcomes[0].reason;
  EXPECT_EQ(Field(6, "status"), "N");
  EXPECT_EQ(Field(6, "percent"), "30");
  EXPECT_EQ(Field(6, "kxdater"), "");
}

TEST_F(RowCommandsTest, DeletingFiveOfWhichTwoAreSomeoneElsesDeletesThree) {
  testing_support::ScopedRecordingServices services;
  // Queued answers for the two message boxes the delete raises.
  services.Answer({host::IDOK, host::IDYES});
  CKXTaskCallback callback(t.table, nullptr, nullptr);
  grid::CCodebaseDataSet data(t.table);
  data.SetCallback(&callback);
  // Selection order 4, 1, 5, 2, 3 decides the order of outcomes; records 4 and 5 belong to bsmith.
  const auto outcomes = task_rows::DeleteRows(data, {4, 1, 5, 2, 3}, callback);
  EXPECT_EQ(Results(outcomes), (std::vector<RowResult>{RowResult::Kept, RowResult::Deleted, RowResult::Kept,
                                                       RowResult::Deleted, RowResult::Deleted}));
  EXPECT_EQ(outcomes[0].reason, "You cannot delete an issue that you did not create.");
  EXPECT_EQ(services.MessageBoxes().size(), 2u);
  // Only records 1 to 3, jdoe's own, are marked deleted.
  for (long r = 1; r <= 5; ++r) {
    d4go(t.table, r);
    EXPECT_EQ(d4deleted(t.table) != 0, r <= 3) << r;
  }
}

}  // namespace
