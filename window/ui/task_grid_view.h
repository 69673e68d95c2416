#pragma once
// An issue grid on screen: the grid base's view over a CKXTaskBrowse (or a
// list grid) with the issue colours of its custom environment.

#include <QImage>
#include <QString>
#include <vector>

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
  // Ctrl+Z: brings back the issues of the last delete made in this grid
  // since it was made (the records are recalled with their numbers and
  // index keys). False when there is nothing to bring back.
  bool UndoDelete();

 protected:
  // The grid's menu, and Issue History for the current row's issue.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowIssueHistory();
  std::vector<long> deleting_;              // the rows a delete command was given
  std::vector<std::vector<long>> deleted_;  // the deletes that may be undone, last at the back
};

// Renders a widget offscreen (as shown) into a PNG file; false when it could
// not be written.
bool SaveScreenshot(QWidget& widget, const QString& path);

}  // namespace window_ui
