/*
 * Tests the issue grids made by CreateTaskBrowse and CreateTaskListBrowse over IssueGridFile's
 * issue table. RecordingWindow keeps the new-issue, edit and link requests a grid sends to its
 * window, and ScopedRecordingServices keeps message boxes, help calls and queued answers. The
 * tests cover the insert row, the selection handed to the editor, which cells may be edited, user
 * filters, cell styles, keys, commands, menus and hover tips.
 */
#include "window/task_browse.h"

#include <gtest/gtest.h>

#include "edit/task_callback.h"
#include "grid/browse.h"
#include "tests/window/issue_grid_fixture.h"
#include "window/task_browse_equip.h"
#include "window/task_command_ids.h"

namespace {

using grid_test::IssueGridFile;
using grid_test::RecordingWindow;

// Members are built in declaration order, so file exists before window takes the address of its
// code base.
class TaskBrowseTest : public testing::Test {
 protected:
  // Every issue grid uses the same column list and the "id;1;" text, so rows sit at the same
  // positions in each test.
  std::unique_ptr<CKXTaskBrowse> Grid(const std::optional<std::string>& filter = std::nullopt) {
    return CreateTaskBrowse(&window, nullptr, "Acme Ltd", std::string("id;subject;status;percent;reminder;docid;roll;"),
                            filter, std::nullopt, std::string("id;1;"), nullptr);
  }
  // Looks a field up by name, because column indexes follow the column list; gives -1 if the field
  // is absent.
  int Column(grid::CBrowse& g, const std::string& field) {
    for (int c = 0; c < g.GetColumnCount(); ++c)
      if (g.GetColumn(c)->GetFieldName() == field) return c;
    return -1;
  }

  IssueGridFile file;
  RecordingWindow window{&file.code};
  testing_support::ScopedRecordingServices services;
};

// OnEditto on the insert row opens a new-issue editor for the client with no object after the bar.
// The half-typed row is discarded, not written.
TEST_F(TaskBrowseTest, TheInsertRowOpensANewIssueEditorAndLeavesNoPendingRow) {
  auto grid = Grid();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetInsertRowText(), "Click here to add a new issue");
  grid->SetCurrentPosition(grid::kInsertRow);
  grid->SetNewRowValue(Column(*grid, "subject"), "half typed");
  grid->OnEditto();
  EXPECT_EQ(window.newTasks, std::vector<std::string>{"Acme Ltd|"});
  EXPECT_FALSE(grid->HasPendingNewRow());
}

// Rows 0, 2 and 3 are selected, with the later clicks adding to the selection. The current row at
// position 2 is the second selected issue, so editPosition is 1, and editedRecord is its record
// number, 3.
TEST_F(TaskBrowseTest, TheEditorGetsTheSelectedIssuesAndThePlaceOfTheCurrentOne) {
  auto grid = Grid();
  grid->ClickRow(0, false, false);
  grid->ClickRow(2, false, true);
  grid->ClickRow(3, false, true);
  grid->SetCurrentPosition(2);
  grid->OnEditto();
  EXPECT_EQ(window.editList, (std::vector<std::string>{"GUIDA1xxxxxxxxxxxxxxxx", "GUIDA3xxxxxxxxxxxxxxxx",
                                                       "GUIDB1xxxxxxxxxxxxxxxx"}));
  EXPECT_EQ(window.editPosition, 1);
  EXPECT_EQ(window.editedRecord, 3);

  grid->ClearSelection();  // nothing selected: every row, and none stays selected
  grid->SetCurrentPosition(4);
  grid->OnEditto();
  EXPECT_EQ(window.editList.size(), 5u);
  EXPECT_EQ(window.editPosition, 4);
  EXPECT_EQ(grid->GetSelectedCount(), 0);
}

// Roll depends on the issue type's flag. Subject may be edited only on the user's own issues.
// Status may also be edited on issues assigned to Everyone.
TEST_F(TaskBrowseTest, RightsAndTypeFlagsDecideWhichCellsAreEditable) {
  auto grid = Grid();
  grid::CBrowseField* roll = grid->FindField("roll");
  grid::CBrowseField* subject = grid->FindField("subject");
  grid::CBrowseField* status = grid->FindField("status");
  EXPECT_TRUE(grid->IsNonEditable(1, roll));      // RN does not allow it, even for its creator
  EXPECT_FALSE(grid->IsNonEditable(2, roll));
  EXPECT_FALSE(grid->IsNonEditable(1, subject));
  EXPECT_TRUE(grid->IsNonEditable(4, subject));   // bsmith's
  EXPECT_TRUE(grid->IsNonEditable(4, status));
  EXPECT_FALSE(grid->IsNonEditable(5, status));   // assigned to Everyone
  EXPECT_TRUE(grid->IsNonEditable(5, subject));

  grid->SetCurrentPosition(0);
  grid->SetCurrentColumn(Column(*grid, "subject"));
  // Updates what IsFieldEditable and CurrentLineHasDocument report for the new row and column.
  grid->ReflectMovement();
  EXPECT_TRUE(grid->IsFieldEditable());
  EXPECT_TRUE(grid->CurrentLineHasDocument());
  grid->SetCurrentPosition(3);
  grid->ReflectMovement();
  EXPECT_FALSE(grid->IsFieldEditable());
  EXPECT_FALSE(grid->CurrentLineHasDocument());
}

// A list grid has no insert row and a read-only id. It shows docid only when its last argument is
// 1. The issue grid's id stays editable.
TEST_F(TaskBrowseTest, ListGridsHaveNoInsertRowAReadOnlyNumberAndTheDocumentOnlyWhenAsked) {
  auto list = CreateTaskListBrowse(&window, nullptr, "Acme", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   nullptr, 0);
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->HasInsertRow());
  EXPECT_TRUE(list->FindField("id")->Has(grid::kFieldReadOnly));
  EXPECT_EQ(list->FindField("docid"), nullptr);
  auto withDocument = CreateTaskListBrowse(&window, nullptr, "Acme", std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, nullptr, 1);
  EXPECT_NE(withDocument->FindField("docid"), nullptr);
  EXPECT_FALSE(Grid()->FindField("id")->Has(grid::kFieldReadOnly));
}

// "XME" is expanded for the current user into isassigned, which matches both Everyone's issue and
// "JDOE" written in capitals.
TEST_F(TaskBrowseTest, AnAssignedToMeFilterShowsWhatIsAssignedToTheUser) {
  file.AddIssue("C1", "bsmith", "JDOE", "N");
  auto grid = Grid(std::string("assignedto='XME'"));
  EXPECT_EQ(grid->DataSetFilter(), "isassigned('jdoe',assignedto)");
  ASSERT_EQ(grid->GetRowCount(), 2);  // Everyone's B2 and jdoe's C1
  EXPECT_EQ(grid->GetCellText(0, Column(*grid, "id")), "B2");
  EXPECT_EQ(grid->GetCellText(1, Column(*grid, "id")), "C1");
}

// A completed status is struck out unless the view already filters on status='C'. An overdue
// reminder is bold and coloured. A docid cell shows the document's text and is a link only when
// the issue has a document; clicking it follows that record.
TEST_F(TaskBrowseTest, CompletedIssuesOverdueRemindersAndDocumentLinksAreDrawnSo) {
  auto grid = Grid();
  const int status = Column(*grid, "status");
  EXPECT_FALSE(grid->GetCellStyle(0, status).strikeOut);
  EXPECT_TRUE(grid->GetCellStyle(1, status).strikeOut);
  EXPECT_EQ(grid->GetCellText(1, status), "Completed");
  const auto reminder = grid->GetCellStyle(2, Column(*grid, "reminder"));
  EXPECT_TRUE(reminder.bold);
  EXPECT_EQ(reminder.textColor, 0xFF6464u);
  const int document = Column(*grid, "docid");
  EXPECT_EQ(grid->GetCellText(0, document), "A1 Bank reconciliation");
  EXPECT_TRUE(grid->GetCellStyle(0, document).link);
  EXPECT_FALSE(grid->GetCellStyle(1, document).link);
  grid->LinkClicked(0, document);
  EXPECT_EQ(window.followedLinks, std::vector<long>{1});

  // The chooser's None row clears the issue's document.
  grid->FindField("docid")->PrepareList(*grid->GetDataSet());
  // The chooser's first item is labelled "None", and writing its value empties the stored docid.
  EXPECT_EQ(grid->FindField("docid")->GetItems().front().label, "None");
  ASSERT_TRUE(grid->SetCellText(0, document, grid->FindField("docid")->GetItems().front().value));
  EXPECT_EQ(file.Field(1, "docid"), "");
  EXPECT_FALSE(grid->GetCellStyle(0, document).link);

  auto completedView = Grid(std::string("status='C'"));
  EXPECT_FALSE(completedView->GetCellStyle(0, status).strikeOut);
}

// Typing 100 into percent sets status to C and completeby to the current user. 120 is refused and
// leaves the stored 100 as it was.
TEST_F(TaskBrowseTest, TypingAHundredIntoPercentCompletesTheIssue) {
  auto grid = Grid();
  ASSERT_TRUE(grid->SetCellText(0, Column(*grid, "percent"), "100"));
  EXPECT_EQ(file.Field(1, "status"), "C");
  EXPECT_EQ(file.Field(1, "completeby"), "jdoe");
  EXPECT_EQ(file.Field(1, "percent"), "100");
  EXPECT_FALSE(grid->SetCellText(0, Column(*grid, "percent"), "120"));
  EXPECT_EQ(file.Field(1, "percent"), "100");
}

// Escape drops the pending row without writing and clears the current column. Enter writes the row
// and makes it the current record.
TEST_F(TaskBrowseTest, EnterWritesTheInsertRowEscapeDropsItAndClearsTheColumn) {
  auto grid = Grid();
  const long before = d4reccount(file.issues);
  const int subject = Column(*grid, "subject");
  grid->SetCurrentPosition(grid::kInsertRow);
  grid->SetCurrentColumn(subject);
  grid->SetNewRowValue(subject, "dropped");
  EXPECT_TRUE(grid->OnKeyDown(grid::GridKey::Escape, false));
  EXPECT_FALSE(grid->HasPendingNewRow());
  EXPECT_EQ(grid->GetCurrentColumn(), -1);
  EXPECT_EQ(d4reccount(file.issues), before);

  grid->SetCurrentColumn(subject);
  grid->SetNewRowValue(subject, "Confirm the accruals");
  EXPECT_TRUE(grid->OnKeyDown(grid::GridKey::Enter, false));
  ASSERT_EQ(d4reccount(file.issues), before + 1);
  EXPECT_EQ(file.Field(before + 1, "subject"), "Confirm the accruals");
  EXPECT_EQ(grid->GetCurrentRecord(), before + 1);
  EXPECT_TRUE(window.newTasks.empty()) << "writing the row opens no editor";

  // A row the callback refuses is dropped after its message.
  grid->SetCurrentPosition(grid::kInsertRow);
  // Percent 120 makes the row invalid, so Enter shows one message and drops the row unwritten.
  grid->SetNewRowValue(Column(*grid, "percent"), "120");
  EXPECT_TRUE(grid->OnKeyDown(grid::GridKey::Enter, false));
  EXPECT_FALSE(grid->HasPendingNewRow());
  EXPECT_EQ(d4reccount(file.issues), before + 1);
  EXPECT_EQ(services.MessageBoxes().size(), 1u);

  // On an issue Enter opens its editor, unless a cell editor has the key.
  grid->SetCurrentPosition(grid->PositionOf(1));
  // Passing true means a cell editor has the key: the grid leaves Enter unhandled and opens no
  // editor.
  EXPECT_FALSE(grid->OnKeyDown(grid::GridKey::Enter, true));
  EXPECT_EQ(window.editedRecord, -1);
  EXPECT_TRUE(grid->OnKeyDown(grid::GridKey::Enter, false));
  EXPECT_EQ(window.editedRecord, 1);
}

TEST_F(TaskBrowseTest, HelpShowsTheHostsIssuesTopicWhenTheHostHasOne) {
  // Returns 1 and shows the topic when the host finds one. When FindHelp finds nothing it returns
  // 0 and shows nothing.
  EXPECT_EQ(CKXTaskBrowse::OnCommandHelp(), 1);
  const auto shown = services.HelpShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Issues");

  struct WithoutHelp : testing_support::RecordingServices {
    std::optional<host::HelpTopic> FindHelp(const std::string&) override { return std::nullopt; }
  } withoutHelp;
  // Replaces the fixture's services with withoutHelp for the rest of the test.
  host::ScopedHostServices scoped(withoutHelp);
  EXPECT_EQ(CKXTaskBrowse::OnCommandHelp(), 0);
  EXPECT_TRUE(withoutHelp.HelpShown().empty());
}

// Complete is checked because the selection includes completed A2. Running it writes only the
// issues the user may complete.
TEST_F(TaskBrowseTest, CompleteAndDeleteGoThroughTheGridsCommands) {
  auto grid = Grid();
  for (long p : {0L, 1L, 3L}) grid->ClickRow(p, false, true);
  grid::CommandUI ui = grid->UpdateCommand(task_commands::kComplete);
  EXPECT_TRUE(ui.enabled);
  EXPECT_TRUE(ui.checked);  // A2 is completed
  ASSERT_TRUE(grid->ExecuteCommand(task_commands::kComplete));
  EXPECT_EQ(file.Field(1, "status"), "C");
  EXPECT_EQ(file.Field(4, "status"), "N");  // bsmith's, not eligible

  grid->ClearSelection();
  for (long p = 0; p < 5; ++p) grid->ClickRow(p, false, true);
  // The queued IDYES answers the delete confirmation. Issues the user did not create stay, with a
  // second message, leaving two rows.
  services.Answer({host::IDYES});
  ASSERT_TRUE(grid->ExecuteCommand(task_commands::kDeleteIssue));
  EXPECT_EQ(grid->GetRowCount(), 2);
  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the selected issues?");
  EXPECT_EQ(boxes[1].text, "You cannot delete an issue that you did not create.");
}

// Excluded items are skipped and a renamed item keeps its position with the new text.
TEST_F(TaskBrowseTest, MenusCarryTheIssueCommandsAndTheirCustomisations) {
  auto grid = Grid();
  grid->ExcludeMenuItem(task_commands::kDrillDown);
  grid->ExcludeMenuItem(task_commands::kSendAsEmail);
  grid->ModifyMenuItemString(task_commands::kComplete, "Done");
  grid::Menu menu;
  grid->AddBodyMenuItems(menu, 0);
  ASSERT_GE(menu.size(), 5u);
  EXPECT_EQ(menu[0].id, task_commands::kNewIssue);
  EXPECT_EQ(menu[3].id, task_commands::kComplete);
  EXPECT_EQ(menu[3].text, "Done");

  grid::Menu separators{{}, {1, "a", {}}, {}, {}, {2, "b", {}}};
  // Once the item with id 1 is dropped, the leading, doubled and trailing empty entries are
  // removed too, leaving only the item with id 2.
  CustomizeMenu(separators, {{1, 1, {}}}, 1);
  ASSERT_EQ(separators.size(), 1u);
  EXPECT_EQ(separators[0].id, 2u);
}

// While the read-only target is registered with the grid's commands, issue commands are disabled
// and Complete writes nothing.
TEST_F(TaskBrowseTest, TheReadOnlyTargetDisablesTheIssueCommands) {
  auto grid = Grid();
  CTaskReadOnlyCommandTarget target;
  target.Setup(grid.get());
  EXPECT_FALSE(grid->UpdateCommand(task_commands::kComplete).enabled);
  EXPECT_FALSE(grid->UpdateCommand(task_commands::kNewIssue).enabled);
  grid->ClickRow(0, false, false);
  grid->ExecuteCommand(task_commands::kComplete);
  EXPECT_EQ(file.Field(1, "status"), "N");
  // The target is destroyed before the grid, so it is unregistered first.
  grid->Commands().Unregister(&target);
}

}  // namespace

// Show-column commands must match whole fields in the column text. The number column counts as
// hidden even though "docid;" ends in "id;". Toggling status appends it to the column text and
// then removes it again.
TEST_F(TaskBrowseTest, AListGridsCommandsWorkOnItsColumnsFilterAndOrder) {
  auto list = CreateTaskListBrowse(&window, nullptr, "Acme", std::string("subject;docid;"), std::nullopt,
                                   std::nullopt, std::string("id;1;"), nullptr, 1);
  ASSERT_TRUE(list);
  CKXTaskCommandHandler& handler = *list->CommandHandler();
  constexpr unsigned kShowNumber = 57409, kShowStatus = 57399;
  // 57409 and 57399 are the show-column command ids for Number and Status; the names are the
  // test's own.
  EXPECT_EQ(handler.OnUpdate(kShowNumber).check, 0) << "Number is not shown, though \"docid;\" ends in \"id;\"";
  EXPECT_EQ(handler.OnUpdate(kShowStatus).check, 0);
  ASSERT_TRUE(list->ExecuteCommand(kShowStatus));
  EXPECT_EQ(list->GetVisibleColumns(), "subject;docid;status;");
  EXPECT_EQ(handler.OnUpdate(kShowStatus).check, 1);
  list->ExecuteCommand(kShowStatus);
  EXPECT_EQ(list->GetVisibleColumns(), "subject;docid;");

  // The view texts as the issue grid applies them: a refused filter says so
  // and keeps the rows; a grouping replaces the sort columns.
  const long rows = list->GetRowCount();
  list->Control().ApplyFilter("status=");
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].caption, "Error");
  EXPECT_EQ(list->GetRowCount(), rows);
  list->Control().ApplyGrouping("status;1;");
  EXPECT_TRUE(list->IsGrouped());
  EXPECT_EQ(list->GetSortFields(), "");

  // Edit Issue opens the editor on the current issue; Drill Down is not in its menu.
  list->ClickRow(1, false, false);
  list->ExecuteCommand(task_commands::kEditIssue);
  EXPECT_EQ(window.editedRecord, list->GetCurrentRecord());
  grid::Menu menu;
  list->AddBodyMenuItems(menu, 0);
  for (const grid::MenuItem& item : menu) EXPECT_NE(item.id, task_commands::kDrillDown);
}

// The description memo is written straight into the table before the grid is built, so the grid
// reads it as stored.
TEST_F(TaskBrowseTest, ASubjectShowsItsDescriptionAfterTheMouseRestsHalfASecond) {
  d4go(file.issues, 1);
  f4memo_assign(d4field(file.issues, "desc"), "{\\rtf1\\ansi Tie the {\\b balance} to the statement.\\par}");
  d4flush(file.issues);
  auto list = CreateTaskListBrowse(&window, nullptr, "Acme", std::string("id;subject;"), std::nullopt, std::nullopt,
                                   std::string("id;1;"), nullptr, 0);
  const int subject = Column(*list, "subject");
  // A tip needs the mouse to rest 500 ms from the first hover at 1000, so 1499 is too early. At
  // 1500 the RTF appears as plain text.
  EXPECT_FALSE(list->HoverAt(0, subject, 1000));
  EXPECT_FALSE(list->HoverAt(0, subject, 1499));
  EXPECT_EQ(list->HoverAt(0, subject, 1500).value_or("").substr(0, 32), "Tie the balance to the statement");
  EXPECT_FALSE(list->HoverAt(1, subject, 1600)) << "another row: the wait starts again";
  EXPECT_FALSE(list->HoverAt(1, subject, 2100)) << "an issue without a description shows nothing";
}
