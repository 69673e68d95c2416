#include "window/ui/task_grid_view.h"

#include <QAction>

#include "window/grid_colors.h"
#include "window/task_command_ids.h"
#include "window/task_cust_env.h"

namespace window_ui {

TaskGridView::TaskGridView(grid::CBrowse& grid, QWidget* parent) : grid::ui::GridView(grid, parent) {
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
}

void TaskGridView::ApplyIssueColors() {
  const CKXTaskCustEnv* environment = CKXTaskCustEnv::For(&Grid());
  if (!environment || environment->AlternateColor() == environment->RowColor(0)) {
    SetAlternateColor(std::nullopt);
    return;
  }
  SetAlternateColor(grid_colors::ToRgb(environment->AlternateColor()));
}

bool SaveScreenshot(QWidget& widget, const QString& path) { return widget.grab().save(path, "PNG"); }

}  // namespace window_ui
