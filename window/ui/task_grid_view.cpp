#include "window/ui/task_grid_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "grid/commands.h"
#include "grid/data_set.h"
#include "history/ui/issue_history_view.h"
#include "window/grid_colors.h"
#include "window/task_command_ids.h"
#include "window/task_cust_env.h"
#include "window/ui/issue_icons.h"
#include "xbase/codebase.h"

namespace window_ui {

TaskGridView::TaskGridView(grid::CBrowse& grid, QWidget* parent) : grid::ui::GridView(grid, parent) {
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
    if (Grid().UpdateCommand(task_commands::kDeleteIssue).enabled) RunCommand(task_commands::kDeleteIssue);
  });
  addAction(deleteIssue);

  // The issues a delete takes are noted, so that Ctrl+Z can bring them back.
  auto deletes = [](unsigned id) {
    return id == task_commands::kDeleteIssue || id == grid::ID_EDIT_DELETE_LINE || id == grid::ID_EDIT_CUT;
  };
  connect(this, &grid::ui::GridView::CommandAboutToRun, this, [this, deletes](unsigned id) {
    if (!deletes(id)) return;
    deleting_ = Grid().GetSelectedRecords();
    if (deleting_.empty() && Grid().GetCurrentRecord() > 0) deleting_.push_back(Grid().GetCurrentRecord());
  });
  connect(this, &grid::ui::GridView::CommandRan, this, [this, deletes](unsigned id) {
    if (!deletes(id)) return;
    grid::CDataSet* data = Grid().GetDataSet();
    DATA4* table = data ? data->Table() : nullptr;
    std::vector<long> gone;
    for (long record : deleting_)
      if (table && record > 0 && d4go(table, record) == r4success && d4deleted(table)) gone.push_back(record);
    deleting_.clear();
    if (!gone.empty()) deleted_.push_back(std::move(gone));
  });
  auto* undo = new QAction("Undo Delete", this);
  undo->setObjectName("undoDeleteShortcut");
  undo->setShortcut(QKeySequence::Undo);
  undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(undo, &QAction::triggered, this, &TaskGridView::UndoDelete);
  addAction(undo);
}

bool TaskGridView::UndoDelete() {
  grid::CDataSet* data = Grid().GetDataSet();
  DATA4* table = data ? data->Table() : nullptr;
  if (!table || deleted_.empty()) return false;
  const std::vector<long> records = std::move(deleted_.back());
  deleted_.pop_back();
  bool restored = false;
  for (long record : records)
    if (d4go(table, record) == r4success && d4deleted(table)) {
      d4recall(table);
      restored = true;
    }
  if (d4flush(table) < 0) restored = false;
  Grid().Refresh();
  SyncFromGrid();
  return restored;
}

void TaskGridView::ApplyIssueColors() {
  const CKXTaskCustEnv* environment = CKXTaskCustEnv::For(&Grid());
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
  QAction* history = menu.addAction("Issue &History...", this, &TaskGridView::ShowIssueHistory);
  history->setObjectName("issueHistoryAction");
  const bool enabled = Grid().GetDataSet() && Grid().GetDataSet()->Table() && Grid().GetCurrentRecord() > 0;
  // The grid's menu sets every item from its command as it opens; this one
  // is no grid command, so it is set after them.
  connect(&menu, &QMenu::aboutToShow, history, [history, enabled] { history->setEnabled(enabled); });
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
  if (d4go(table, record) == 0) {
    if (FIELD4* field = d4field(table, "kxguid")) guid = f4trmstr(field);
    if (FIELD4* field = d4field(table, "id")) number = f4trmstr(field);
  }
  d4restore_state(table, saved);
  if (guid.empty()) return;
  auto dialog = history_ui::MakeIssueHistoryDialog(table, guid, number, this);
  dialog->exec();
}

bool SaveScreenshot(QWidget& widget, const QString& path) { return widget.grab().save(path, "PNG"); }

}  // namespace window_ui
