// The issue grid on screen, offscreen: completing a mixed selection, typing
// 100 into % complete, deleting five issues of which two are someone
// else's (with the events the host receives), and a picture of the grid.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/suite_scripting.h"
#include "tests/support/ui/cell_typing.h"
#include "grid/ui/find_dialog.h"
#include "grid/ui/grid_item_model.h"
#include "platform/profile.h"
#include "tests/window/issue_grid_fixture.h"
#include "window/task_browse.h"
#include "window/task_browse_equip.h"
#include "window/task_command_ids.h"
#include "window/task_manager.h"
#include "window/ui/task_grid_view.h"

namespace {

using grid_test::IssueGridFile;
using grid_test::RecordingWindow;

// Builds a grid with CreateTaskBrowse over IssueGridFile's issue table and shows it in a
// TaskGridView. Tests drive the view with mouse and key events and read stored fields back from
// the file.
class IssueGridUiTest : public ::testing::Test {
 protected:
  // Scripting is loaded once for the whole suite; each SetUp points it at that test's client file.
  static void SetUpTestSuite() { testing_support::LoadSuiteScripting(); }
  static void TearDownTestSuite() { testing_support::ForgetSuiteClientFile(); }

  void SetUp() override {
    platform::SetProfilePaths(dir.File("profile.ini"), dir.File("version.ini"));
    testing_support::SuiteScripting()->SetClientFile(file.base);
    file.frame.users = {{"jdoe", "Jane Doe"}, {"bsmith", "Bob Smith"}};
    // The frame's users are set before PopulateUserLists, so the map knows jdoe and bsmith when
    // the grid is built.
    CKXTaskManager::PopulateUserLists();
    // The column argument names fields in display order, each followed by ';'.
    grid = CreateTaskBrowse(&window, nullptr, "Acme Ltd",
                            std::string("priority;id;subject;type;assignedto;status;percent;reminder;docid;"),
                            std::nullopt, std::nullopt, std::string("id;1;"), nullptr);
    ASSERT_TRUE(grid);
    SetTaskCustEnvAlternateColor(0xFBF3EC, grid.get());  // COLORREF: a pale blue
    view = std::make_unique<window_ui::TaskGridView>(*grid);
    view->resize(1100, 260);
    view->show();
    // Waiting until the window is exposed lets visualRect and clicks land on laid-out cells.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  void TearDown() override {
    // The view is destroyed before the grid it wraps, and the map is forgotten so the next SetUp
    // fills it again.
    view.reset();
    grid.reset();
    UserDirectory::Process().ForgetMap();
    platform::SetProfilePaths("", "");
  }

  // Returns the index of the grid column bound to field, or -1 when no column shows it.
  int Column(const std::string& field) {
    for (int c = 0; c < grid->GetColumnCount(); ++c)
      if (grid->GetColumn(c)->GetFieldName() == field) return c;
    return -1;
  }
  // Clicks the centre of the cell at a grid position; Ctrl adds the row to the selection.
  void Click(long position, int column, Qt::KeyboardModifiers modifiers = {}) {
    const QModelIndex cell = view->Model().IndexOf(position, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(cell).center());
  }
  // Reads events.jsonl beside the client file one line at a time; a missing file yields no lines.
  std::vector<std::string> LoggedEvents() {
    std::ifstream in(file.base + "events.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testing_support::TempDir dir;
  IssueGridFile file;
  RecordingWindow window{&file.code};
  testing_support::ScopedRecordingServices services;
  std::unique_ptr<CKXTaskBrowse> grid;
  std::unique_ptr<window_ui::TaskGridView> view;
};

TEST_F(IssueGridUiTest, CompleteOnAMixedSelection) {
  Click(0, 1);                           // A1, not started
  Click(1, 1, Qt::ControlModifier);      // A2, completed
  Click(3, 1, Qt::ControlModifier);      // B1, bsmith's
  ASSERT_EQ(grid->GetSelectedCount(), 3);
  EXPECT_TRUE(grid->UpdateCommand(task_commands::kComplete).enabled);
  // The command goes through the view's handler, the same path the menu takes.
  view->RunCommand(task_commands::kComplete);
  EXPECT_EQ(file.Field(1, "status"), "C");
  EXPECT_EQ(file.Field(1, "completeby"), "jdoe");
  EXPECT_EQ(file.Field(2, "kxdater"), "");  // already completed: left as it was
  EXPECT_EQ(file.Field(4, "status"), "N");  // not the user's to change
  // The model shows the status as text rather than the stored code.
  EXPECT_EQ(view->Model().data(view->Model().IndexOf(0, Column("status")), Qt::DisplayRole).toString(), "Completed");
}

TEST_F(IssueGridUiTest, TypingAHundredIntoPercentCompleteCompletesTheIssue) {
  Click(0, Column("percent"));
  testing_support::TypeIntoCurrentCell(*view, "100");
  EXPECT_EQ(file.Field(1, "percent"), "100");
  EXPECT_EQ(file.Field(1, "status"), "C");
  EXPECT_EQ(file.Field(1, "completeby"), "jdoe");
  // Reaching 100 completes the issue without raising any message box.
  EXPECT_TRUE(services.MessageBoxes().empty());
}

TEST_F(IssueGridUiTest, EscapeDropsTheInsertRowAndEnterStoresIt) {
  const long before = d4reccount(file.issues);
  const int subject = Column("subject");
  auto typeInto = [&](long position, const QString& text) {
    Click(position, subject);
    testing_support::TypeIntoCurrentCell(*view, text);
  };
  // kInsertRow is the grid's new-row position; typing there creates a pending row, not yet a
  // record.
  typeInto(grid::kInsertRow, "Dropped on Escape");
  ASSERT_TRUE(grid->HasPendingNewRow());
  // Escape drops the pending row, clears the current column to -1 and brings back the prompt, and
  // no record is written.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(grid->HasPendingNewRow());
  EXPECT_EQ(grid->GetCurrentColumn(), -1);
  EXPECT_EQ(d4reccount(file.issues), before);
  EXPECT_EQ(view->Model().data(view->Model().IndexOf(grid::kInsertRow, 0), grid::ui::InsertPromptRole).toString(),
            "Click here to add a new issue");

  typeInto(grid::kInsertRow, "Confirm the accruals");
  // Return stores the pending row as a new record appended at the end of the table.
  QTest::keyClick(view.get(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(d4reccount(file.issues), before + 1);
  EXPECT_EQ(file.Field(before + 1, "subject"), "Confirm the accruals");
  // Storing a row from the grid does not go through the window's new-task path.
  EXPECT_TRUE(window.newTasks.empty());

  // A cell of an issue is stored as it is typed; Enter then opens its editor.
  typeInto(grid->PositionOf(1), "Reconcile every bank");
  EXPECT_EQ(file.Field(1, "subject"), "Reconcile every bank");
  QTest::keyClick(view.get(), Qt::Key_Return);
  // Return on an existing row opens that record's editor.
  EXPECT_EQ(window.editedRecord, 1);
}

TEST_F(IssueGridUiTest, DeletingFiveOfWhichTwoAreSomeoneElses) {
  // A single queued answer, IDYES, for the delete confirmation.
  services.Answer({host::IDYES});
  Click(0, 1);
  // Ctrl+A selects all five rows.
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(grid->GetSelectedCount(), 5);
  QTest::keyClick(view.get(), Qt::Key_Delete);
  QApplication::processEvents();

  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the selected issues?");
  EXPECT_EQ(boxes[1].text, "You cannot delete an issue that you did not create.");
  // Two rows remain, B1 and B2, because bsmith created them; B1 is now first.
  EXPECT_EQ(grid->GetRowCount(), 2);
  EXPECT_EQ(view->Model().data(view->Model().IndexOf(0, Column("id")), Qt::DisplayRole).toString(), "B1");

  const auto events = LoggedEvents();
  // Three lines are logged, and each deleted issue must appear in one with event 38 and its
  // number.
  ASSERT_EQ(events.size(), 3u);
  for (const char* number : {"A1", "A2", "A3"}) {
    bool found = false;
    for (const std::string& line : events)
      found = found || (line.find("\"event\":38") != std::string::npos &&
                        line.find(std::string("\"number\":\"") + number + "\"") != std::string::npos);
    EXPECT_TRUE(found) << number;
  }
}

TEST_F(IssueGridUiTest, FindThroughCtrlFAndTheFindCommand) {
  Click(0, 1);
  QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
  grid::ui::FindDialog* finder = view->Finder();
  ASSERT_NE(finder, nullptr);
  EXPECT_TRUE(finder->isVisible());
  finder->TextEdit().setText("PAYROLL");
  // FindNext makes the match the current row and selects only that row.
  ASSERT_TRUE(finder->FindNext());
  EXPECT_EQ(file.Field(grid->GetCurrentRecord(), "id"), "B2");
  EXPECT_EQ(grid->GetSelectedCount(), 1);
  finder->TextEdit().setText("no such issue");
  EXPECT_FALSE(finder->FindNext());
  // A failed search reports it in the status and leaves the current row where it was.
  EXPECT_EQ(finder->Status(), "Cannot find \"no such issue\".");
  EXPECT_EQ(file.Field(grid->GetCurrentRecord(), "id"), "B2") << "the current row stays";

  // The menu bar's Find (through the command handler) raises the same dialog.
  finder->close();
  QApplication::processEvents();
  view->RunCommand(task_commands::kFind);
  ASSERT_NE(view->Finder(), nullptr);
  EXPECT_TRUE(view->Finder()->isVisible());
}

TEST_F(IssueGridUiTest, AHoveredSubjectShowsItsDescriptionAfterHalfASecond) {
  // The description is written to record 1's memo and flushed, so the hover can read it from the
  // table.
  d4go(file.issues, 1);
  f4memo_assign(d4field(file.issues, "desc"), "Tie the balance to the statement.");
  d4flush(file.issues);
  const QRect cell = view->visualRect(view->Model().IndexOf(0, Column("subject")));
  QTest::mouseMove(view->viewport(), cell.center());
  // 250 ms is under the half-second delay, so no text should show yet.
  QTest::qWait(250);
  EXPECT_TRUE(view->HoverText().isEmpty()) << "nothing before half a second";
  // Polls for up to two seconds until the description appears.
  QTRY_COMPARE_WITH_TIMEOUT(view->HoverText(), QString("Tie the balance to the statement."), 2000);
  // Moving to another row's subject clears the hover text straight away.
  QTest::mouseMove(view->viewport(), view->visualRect(view->Model().IndexOf(1, Column("subject"))).center());
  EXPECT_TRUE(view->HoverText().isEmpty()) << "another cell closes it";
}

// A struck-through completed issue, a red reminder and a document link. With
// PAPYREL_SCREENSHOT_DIR set the picture is also written there.
TEST_F(IssueGridUiTest, Screenshot) {
  // The view is widened for the picture, and position 4 is made current and synced into the view
  // before capture.
  view->resize(1420, 230);
  grid->SetCurrentPosition(4);
  view->SyncFromGrid();
  QApplication::processEvents();
  const QString path = QString::fromStdString(dir.File("issue-grid.png"));
  ASSERT_TRUE(window_ui::SaveScreenshot(*view, path));
  EXPECT_FALSE(QImage(path).isNull());
  const QByteArray folder = qgetenv("PAPYREL_SCREENSHOT_DIR");
  // The copy written to the environment folder is optional, and its result is not checked.
  if (!folder.isEmpty()) window_ui::SaveScreenshot(*view, QString::fromUtf8(folder) + "/issue-grid.png");
}

}  // namespace
