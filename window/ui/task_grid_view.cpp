/*
 * Shows an issue grid with its icons, alternate colour and column widths, and adds a Ctrl+D Delete
 * Issue shortcut and an undo stack. Before a delete or change command it notes the rows concerned.
 * After the command it keeps either the records now deleted or the rows' values before and after.
 * Cell edits through edit and commitData are noted the same way. Undo takes the latest step back,
 * restores deleted records through issue_restore and changed values through grid_undo, then
 * rereads the grid and lists what could not be undone. The context menu adds undo, deleted-issue
 * and history items after the grid's own.
 */
#include "window/ui/task_grid_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "grid/commands.h"
#include "grid/data_set.h"
#include "grid/ui/grid_item_model.h"
#include "grid/ui/menu_builder.h"
#include "history/ui/issue_history_view.h"
#include "host/host_services.h"
#include "window/grid_colors.h"
#include "window/issue_restore.h"
#include "window/task_command_ids.h"
#include "window/task_cust_env.h"
#include "window/ui/deleted_issues_dialog.h"
#include "window/ui/issue_icons.h"
#include "xbase/codebase/codebase.h"

namespace window_ui {

TaskGridView::TaskGridView(grid::CBrowse& grid, QWidget* parent) : grid::ui::GridView(grid, parent) {
  // Called for every view made; the header allows repeated calls.
  InstallIssueIcons();
  ApplyIssueColors();
  ApplyColumnWidths();
  // Delete Issue's shortcut, as the grid's menus show it (New Issue's,
  // Ctrl+I, is the main window's).
  auto* deleteIssue = new QAction("Delete Issue", this);
  deleteIssue->setObjectName("deleteIssueShortcut");
  deleteIssue->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  deleteIssue->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(deleteIssue, &QAction::triggered, this, [this] {
    // Runs only when the grid's own command state enables Delete Issue, so the shortcut follows
    // the menu's rules.
    if (Grid().UpdateCommand(task_commands::kDeleteIssue).enabled) RunCommand(task_commands::kDeleteIssue);
  });
  addAction(deleteIssue);

  // The issues a delete takes, and those Complete, Clear or a cleared cell
  // change, are noted, so that Ctrl+Z can undo it.
  auto deletes = [](unsigned id) {
    // Cut counts as a delete here because it removes rows.
    return id == task_commands::kDeleteIssue || id == grid::ID_EDIT_DELETE_LINE || id == grid::ID_EDIT_CUT;
  };
  auto changes = [](unsigned id) {
    return id == task_commands::kComplete || id == task_commands::kClear || id == grid::ID_EDIT_CLEAR;
  };
  connect(this, &grid::ui::GridView::CommandAboutToRun, this, [this, deletes, changes](unsigned id) {
    if (!deletes(id) && !changes(id)) return;
    // A cleared cell concerns only the current record, never the selection. Any command with no
    // selection falls back to the current record when it is above 0.
    std::vector<long> rows = id == grid::ID_EDIT_CLEAR ? std::vector<long>{} : Grid().GetSelectedRecords();
    if (rows.empty() && Grid().GetCurrentRecord() > 0) rows.push_back(Grid().GetCurrentRecord());
    if (deletes(id)) deleting_ = std::move(rows);
    else changing_ = grid_undo::TakeBefore(Table(), rows);
  });
  connect(this, &grid::ui::GridView::CommandRan, this, [this, deletes, changes](unsigned id) {
    if (changes(id)) {
      // The before values taken when the command started are completed with the after values. Note
      // drops an empty list.
      grid_undo::TakeAfter(Table(), changing_);
      Note(std::move(changing_));
      changing_.clear();
      return;
    }
    if (!deletes(id)) return;
    DATA4* table = Table();
    std::vector<long> gone;
    for (long record : deleting_)
      if (table && record > 0 && d4go(table, record) == r4success && d4deleted(table)) gone.push_back(record);
    deleting_.clear();
    if (!gone.empty()) steps_.push_back({std::move(gone), {}});
  });
  undo_ = new QAction("Undo", this);
  undo_->setObjectName("undoAction");
  // WidgetWithChildrenShortcut limits Undo to focus inside this view.
  undo_->setShortcut(QKeySequence::Undo);
  undo_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(undo_, &QAction::triggered, this, &TaskGridView::Undo);
  addAction(undo_);
}

void TaskGridView::AddUndoItems(QMenu& menu) {
  QAction* undo = menu.addAction("&Undo\tCtrl+Z", this, &TaskGridView::Undo);
  undo->setObjectName("undoMenuAction");
  QAction* deleted = menu.addAction("Deleted &Issues...", this, &TaskGridView::ShowDeletedIssues);
  deleted->setObjectName("deletedIssuesAction");
  // Set after the grid's own items (whose states its commands give).
  auto states = [this, undo, deleted] {
    undo->setEnabled(!steps_.empty());
    deleted->setEnabled(Table() != nullptr);
  };
  states();
  connect(&menu, &QMenu::aboutToShow, undo, states);
}

DATA4* TaskGridView::Table() const {
  grid::CDataSet* data = Grid().GetDataSet();
  return data ? data->Table() : nullptr;
}

void TaskGridView::Note(std::vector<grid_undo::IssueChange> changes) {
  // An empty list pushes nothing, so Undo never pops a step with nothing in it.
  if (!changes.empty()) steps_.push_back({{}, std::move(changes)});
}

bool TaskGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const long position = index.isValid() ? Model().PositionOf(index) : -1;
  const long record = position >= 0 ? Grid().GetRecordAt(position) : 0;
  // With no valid row (record 0 or less) the edit passes straight through, unrecorded.
  if (record <= 0) return GridView::edit(index, trigger, event);
  auto changes = grid_undo::TakeBefore(Table(), {record});
  const bool result = GridView::edit(index, trigger, event);
  grid_undo::TakeAfter(Table(), changes);
  Note(std::move(changes));
  return result;
}

void TaskGridView::commitData(QWidget* editor) {
  const long record = Grid().GetCurrentRecord();
  if (record <= 0) return GridView::commitData(editor);
  // The change is taken against the current record, the row the committed editor belongs to.
  auto changes = grid_undo::TakeBefore(Table(), {record});
  GridView::commitData(editor);
  grid_undo::TakeAfter(Table(), changes);
  Note(std::move(changes));
}

bool TaskGridView::Undo() {
  grid::CDataSet* data = Grid().GetDataSet();
  DATA4* table = Table();
  // data is non-null here, because Table() is null whenever the data set is.
  if (!table || steps_.empty()) return false;
  const UndoStep step = std::move(steps_.back());
  // The step is popped even when parts of it fail, so a repeated Undo moves on to the earlier
  // step.
  steps_.pop_back();
  int undone = 0;
  std::string refusals;
  for (long record : step.deleted) {
    const std::string outcome = issue_restore::RestoreDeletedIssue(table, record);
    // A record counts as undone when the outcome is empty or starts with "restored". Every
    // non-empty outcome is still listed. Example: outcomes "", "restored as 12" and "locked" give
    // undone 2 and two listed lines.
    if (outcome.empty() || outcome.rfind("restored", 0) == 0) ++undone;
    if (!outcome.empty()) refusals += "\n" + outcome;
  }
  if (!step.changed.empty()) {
    const grid_undo::UndoOutcome outcome = grid_undo::UndoChanges(*data, step.changed);
    undone += outcome.restored;
    for (const std::string& refused : outcome.refused) refusals += "\n" + refused;
  }
  Grid().Refresh();
  SyncFromGrid();
  if (!refusals.empty())
    host::KXMessageBox("Not everything could be undone:" + refusals, host::MB_OK | host::MB_ICONEXCLAMATION);
  // True when at least one record or change was put back.
  return undone > 0;
}

void TaskGridView::ShowDeletedIssues() {
  DATA4* table = Table();
  if (!table) return;
  DeletedIssuesDialog dialog(table, this);
  dialog.exec();
  if (dialog.Restored() > 0) {
    Grid().Refresh();
    SyncFromGrid();
  }
}

void TaskGridView::ApplyIssueColors() {
  const CKXTaskCustEnv* environment = CKXTaskCustEnv::For(&Grid());
  // Alternate shading is turned off when no environment is found or its alternate colour equals
  // row colour 0.
  if (!environment || environment->AlternateColor() == environment->RowColor(0)) {
    SetAlternateColor(std::nullopt);
    return;
  }
  SetAlternateColor(grid_colors::ToRgb(environment->AlternateColor()));
}

void TaskGridView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillContextMenu(menu);
  menu.addSeparator();
  AddUndoItems(menu);
  QAction* history = menu.addAction("Issue &History...", this, &TaskGridView::ShowIssueHistory);
  history->setObjectName("issueHistoryAction");
  // Computed when the menu is built. The aboutToShow handler re-applies it after the grid's menu
  // sets its own items.
  const bool enabled = Grid().GetDataSet() && Grid().GetDataSet()->Table() && Grid().GetCurrentRecord() > 0;
  // The grid's menu sets every item from its command as it opens; this one
  // is no grid command, so it is set after them.
  connect(&menu, &QMenu::aboutToShow, history, [history, enabled] { history->setEnabled(enabled); });
  grid::ui::AssignAccelerators(menu);
  menu.exec(event->globalPos());
}

void TaskGridView::ShowIssueHistory() {
  grid::CDataSet* data = Grid().GetDataSet();
  DATA4* table = data ? data->Table() : nullptr;
  const long record = Grid().GetCurrentRecord();
  if (!table || record <= 0) return;
  // The row's issue, read without moving the grid's own position.
  const auto saved = d4save_state(table);
  std::string guid, number;
  // A return of 0 means the move succeeded; otherwise the guid stays empty and no dialog opens.
  if (d4go(table, record) == 0) {
    if (FIELD4* field = d4field(table, "kxguid")) guid = f4trmstr(field);
    if (FIELD4* field = d4field(table, "id")) number = f4trmstr(field);
  }
  d4restore_state(table, saved);
  if (guid.empty()) return;
  auto dialog = history_ui::MakeIssueHistoryDialog(table, guid, number, this);
  dialog->exec();
}

// Renders the widget into a pixmap and writes it as PNG. Returns whether the file was saved.
bool SaveScreenshot(QWidget& widget, const QString& path) { return widget.grab().save(path, "PNG"); }

}  // namespace window_ui
