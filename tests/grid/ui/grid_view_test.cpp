// The grid's widgets on a real client file's issue table, offscreen: typing
// into cells, the insert row, deleting rows by mouse and keys, the menus and
// the export's progress dialog.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <sstream>

#include "app/client_session.h"
#include "app/commands.h"
#include "grid/browse_kinds.h"
#include "grid/codebase_data_set.h"
#include "grid/export.h"
#include "grid/ui/export_dialog.h"
#include "grid/ui/grid_item_model.h"
#include "grid/ui/grid_view.h"
#include "grid/ui/icons.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/ui/cell_typing.h"

using grid::kInsertRow;
using grid_test::RecordingCallback;
using Strings = std::vector<std::string>;

namespace {

// A fresh client file is built for each test: it is initialised for jdoe, filled with sample
// issues, opened through a session, and shown in a five-column CSelectBrowse through a visible
// GridView. The members are destroyed in reverse order: the view goes before the grid it was built
// on, and the grid before the data set it was given.
class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = dir.File("client");
    std::ostringstream out, err;
    // A fatal ASSERT in SetUp stops the test body from running. The sample step must come before
    // Open so the issue table already holds records when the grid reads it.
    ASSERT_EQ(app::InitCommand({base, "", "jdoe"}, out, err), 0) << err.str();
    ASSERT_EQ(app::SampleCommand({base, 12, 3, "jdoe"}, out, err), 0) << err.str();
    std::string error;
    session = app::ClientSession::Open(base, "jdoe", error);
    ASSERT_NE(session, nullptr) << error;
    table = session->Issues();
    data = std::make_unique<grid::CCodebaseDataSet>(table);
    // The grid takes the recording callback by unique_ptr. The raw pointer kept in `callback` is
    // how tests read the recorded calls and set refuseValue.
    auto recording = std::make_unique<RecordingCallback>();
    recording->SetTable(table);
    callback = recording.get();
    grid.SetCallback(std::move(recording));
    using grid::FieldKind;
    // Column order sets the indexes the tests use: 0 is the number, 1 the subject, 2 the status, 3
    // the due date and 4 the cleared flag.
    grid.AddField(std::make_unique<grid::CBrowseField>("id", "Number", FieldKind::Text, grid::kFieldRightJustified));
    grid.AddField(std::make_unique<grid::CBrowseField>("subject", "Subject", FieldKind::Text, 0, 40));
    auto status = std::make_unique<grid::CBrowseField>("status", "Status", FieldKind::Combo);
    // The combo stores the one-letter code and shows the text paired with it.
    status->SetItems({{"N", "Not Started"}, {"I", "In Progress"}, {"W", "Waiting On Someone"}, {"D", "Deferred"},
                      {"C", "Completed"}});
    grid.AddField(std::move(status));
    grid.AddField(std::make_unique<grid::CBrowseField>("dueon", "Due On", FieldKind::Date));
    grid.AddField(std::make_unique<grid::CBrowseField>("cleared", "Cleared", FieldKind::Logical));
    grid.SetInsertRowText("Click here to add a new issue");
    // The data set is attached before the sort is set, so the sort applies to the table's records.
    grid.SetDataSet(data.get());
    grid.SetSortFields("id;1;");
    // The view is built only after the grid is fully set up, and it works on the grid itself.
    view = std::make_unique<grid::ui::GridView>(grid);
    view->resize(900, 420);
    view->show();
    // The tests wait for exposure so that visualRect returns real geometry and mouse clicks land
    // on the intended cells.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  // Positions are grid rows and may be kInsertRow. The model's IndexOf maps them to model indexes.
  QModelIndex Cell(long position, int column) { return view->Model().IndexOf(position, column); }
  void Click(long position, int column, Qt::KeyboardModifiers modifiers = {}) {
    // Clicks go to the centre of the cell's rectangle. Passing Qt::ControlModifier adds the row to
    // the selection instead of replacing it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(Cell(position, column)).center());
  }
  // Opens the current cell's editor with F2, types `text` and presses Enter.
  void TypeIntoCurrentCell(const QString& text) { testing_support::TypeIntoCurrentCell(*view, text); }
  // The subject is read straight from the table and trimmed, bypassing the grid. It moves the
  // table's current record as a side effect.
  std::string Subject(long record) {
    d4go(table, record);
    return f4trmstr(d4field(table, "subject"));
  }

  testing_support::TempDir dir;
  std::string base;
  std::unique_ptr<app::ClientSession> session;
  DATA4* table = nullptr;
  std::unique_ptr<grid::CCodebaseDataSet> data;
  RecordingCallback* callback = nullptr;
  grid::CSelectBrowse grid;
  std::unique_ptr<grid::ui::GridView> view;
};

}  // namespace

TEST_F(GridViewTest, EditACell) {
  // The record number is taken first. After the edit the row is found again with PositionOf rather
  // than assumed to still be at position 2.
  long record = grid.GetRecordAt(2);
  Click(2, 1);
  EXPECT_EQ(grid.GetCurrentPosition(), 2);
  EXPECT_EQ(grid.GetCurrentColumn(), 1);
  TypeIntoCurrentCell("Confirm the bank balances");
  EXPECT_EQ(Subject(record), "Confirm the bank balances");
  // One edit is one transaction: Start, a field check carrying the new value, then Commit.
  EXPECT_EQ(callback->calls, (Strings{"Start", "CheckField subject=Confirm the bank balances", "Commit"}));
  EXPECT_EQ(view->Model().data(Cell(grid.PositionOf(record), 1), Qt::DisplayRole).toString(),
            "Confirm the bank balances");

  // A refused value leaves the record as it was.
  callback->calls.clear();
  // The recording callback refuses this value, so the save ends in Abort and the table keeps the
  // earlier subject.
  callback->refuseValue = "refused";
  Click(grid.PositionOf(record), 1);
  TypeIntoCurrentCell("refused");
  EXPECT_EQ(Subject(record), "Confirm the bank balances");
  EXPECT_EQ(callback->calls.back(), "Abort");
}

TEST_F(GridViewTest, AppendThroughTheInsertRow) {
  long before = d4reccount(table);
  // The prompt is drawn across the row, not as the first cell's text.
  EXPECT_EQ(view->Model().data(Cell(kInsertRow, 2), grid::ui::InsertPromptRole).toString(),
            "Click here to add a new issue");
  // The insert row's cells hold no display text. The prompt comes only through InsertPromptRole.
  EXPECT_TRUE(view->Model().data(Cell(kInsertRow, 0), Qt::DisplayRole).toString().isEmpty());
  Click(kInsertRow, 1);
  EXPECT_EQ(grid.GetCurrentPosition(), kInsertRow);
  TypeIntoCurrentCell("Follow up the auditor's letter");
  EXPECT_TRUE(view->Model().data(Cell(kInsertRow, 0), grid::ui::InsertPromptRole).isNull()) << "no prompt once typed";
  EXPECT_EQ(d4reccount(table), before) << "nothing is written while the row is typed";
  // Return commits the pending row. processEvents lets any queued work finish before the table is
  // checked.
  QTest::keyClick(view.get(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(d4reccount(table), before + 1);
  // The new record is appended at the end, so its number is the old count plus one.
  EXPECT_EQ(Subject(before + 1), "Follow up the auditor's letter");
  EXPECT_EQ(grid.GetCurrentRecord(), before + 1);
  // Append comes after Start and before the field check, so the record exists when its value is
  // checked.
  EXPECT_EQ(callback->calls, (Strings{"Start", "Append", "CheckField subject=Follow up the auditor's letter", "Commit"}));

  // Escape drops what was typed.
  Click(kInsertRow, 1);
  TypeIntoCurrentCell("dropped");
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(grid.HasPendingNewRow());
}

TEST_F(GridViewTest, DeleteTwoRowsByMouseAndKey) {
  long rows = grid.GetRowCount();
  long first = grid.GetRecordAt(1), second = grid.GetRecordAt(3);
  Click(1, 0);
  // Ctrl-click adds position 3 to the row already selected at position 1.
  Click(3, 0, Qt::ControlModifier);
  EXPECT_EQ(grid.GetSelectedRecords(), (std::vector<long>{first, second}));
  EXPECT_EQ(view->Model().data(Cell(3, 0), Qt::BackgroundRole).value<QColor>(), view->palette().color(QPalette::Highlight));
  // Delete acts on every selected row. The records stay in the table marked deleted, as the
  // d4deleted check shows.
  QTest::keyClick(view.get(), Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(grid.GetRowCount(), rows - 2);
  for (long record : {first, second}) {
    d4go(table, record);
    EXPECT_TRUE(d4deleted(table)) << record;
  }
  // For example, with 12 rows, deleting 2 leaves 10 data rows plus the insert row, so the model
  // has 11 rows.
  EXPECT_EQ(view->Model().rowCount(), rows - 2 + 1) << "the insert row stays first";

  // Keys: shift+down extends, Ctrl+A selects all.
  Click(0, 0);
  // From position 0, Shift+Down extends the selection over positions 0 and 1.
  QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.GetSelectedCount(), 2);
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  // The insert row is not counted, so select-all equals the grid's row count.
  EXPECT_EQ(grid.GetSelectedCount(), grid.GetRowCount());
}

TEST_F(GridViewTest, GroupsShowAsATree) {
  grid.SetGroupFields("status;1;");
  QApplication::processEvents();
  ASSERT_TRUE(grid.IsGrouped());
  // Model row 1 is the first group header, because the insert row stays at model row 0.
  QModelIndex group = view->Model().index(1, 0);
  EXPECT_TRUE(view->Model().data(group, Qt::DisplayRole).toString().startsWith("Status: "));
  EXPECT_TRUE(view->isExpanded(group));
  // Collapsing in the view is written back to the grid's group state. GroupOf maps the header
  // index to its group number.
  view->collapse(group);
  EXPECT_FALSE(grid.GetGroups()[view->Model().GroupOf(group)].open);
  // Grabbing renders the grouped tree, so painting runs with a collapsed group.
  QImage shot = view->grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

TEST_F(GridViewTest, ContextMenuStatesComeFromTheUpdateHandlers) {
  QMenu menu;
  view->FillContextMenu(menu);
  // Emitting aboutToShow runs the update handlers without opening the menu.
  emit menu.aboutToShow();
  std::map<QString, bool> enabled;
  for (QAction* action : menu.actions())
    if (!action->isSeparator() && !action->menu()) enabled[action->text()] = action->isEnabled();
  EXPECT_TRUE(enabled["&Copy"]);
  EXPECT_TRUE(enabled["&Delete"]);
  grid.SetReadOnly(true);
  // After the grid becomes read-only, the handlers are run again so the states are recomputed.
  emit menu.aboutToShow();
  for (QAction* action : menu.actions())
    if (action->text() == "&Delete" || action->text() == "Cu&t") {
      EXPECT_FALSE(action->isEnabled());
    }
}

TEST_F(GridViewTest, ExportCanBeCancelled) {
  std::string error;
  std::string path = dir.File("issues.xlsx");
  // With the trailing argument the export reports Cancelled and no file is left at the path.
  EXPECT_EQ(grid::ui::ExportToFile(grid, view.get(), path, true, error, 3),
            static_cast<int>(grid::ExportResult::Cancelled));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The same call without it finishes and writes the CSV file.
  EXPECT_EQ(grid::ui::ExportToFile(grid, view.get(), dir.File("issues.csv"), false, error),
            static_cast<int>(grid::ExportResult::Done));
  EXPECT_TRUE(std::filesystem::exists(dir.File("issues.csv")));
}
