#include "window/ui/task_grid_view.h"

#include "window/grid_colors.h"
#include "window/task_cust_env.h"

namespace window_ui {

TaskGridView::TaskGridView(grid::CBrowse& grid, QWidget* parent) : grid::ui::GridView(grid, parent) {
  ApplyIssueColors();
  ApplyColumnWidths();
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
