#pragma once
// An issue grid on screen: the grid base's view over a CKXTaskBrowse (or a
// list grid) with the issue colours of its custom environment.

#include <QImage>
#include <QString>

#include "grid/ui/grid_view.h"

class CKXTaskBrowse;

namespace window_ui {

class TaskGridView : public grid::ui::GridView {
  Q_OBJECT
 public:
  explicit TaskGridView(grid::CBrowse& grid, QWidget* parent = nullptr);
  // Takes the alternate colour of the grid's custom environment again
  // (after Set Alternate Color).
  void ApplyIssueColors();

 protected:
  // The grid's menu, and Issue History for the current row's issue.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowIssueHistory();
};

// Renders a widget offscreen (as shown) into a PNG file; false when it could
// not be written.
bool SaveScreenshot(QWidget& widget, const QString& path);

}  // namespace window_ui
