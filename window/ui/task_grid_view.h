#pragma once
// An issue grid on screen: the grid base's view over a CKXTaskBrowse (or a
// list grid) with the issue colours of its custom environment.

#include <QImage>
#include <QString>
#include <vector>

#include "grid/ui/grid_view.h"
#include "window/grid_change_undo.h"

class CKXTaskBrowse;
struct DATA4;

namespace window_ui {

class TaskGridView : public grid::ui::GridView {
  Q_OBJECT
 public:
  explicit TaskGridView(grid::CBrowse& grid, QWidget* parent = nullptr);
  // Takes the alternate colour of the grid's custom environment again
  // (after Set Alternate Color).
  void ApplyIssueColors();
  // Ctrl+Z: undoes the last change made in this grid since it was made, one
  // at a time: a cell edit, Complete or Clear gets its issues' earlier values
  // back (written as an edit of those cells is), a delete brings its issues
  // back with their numbers and index keys. False when there is nothing to
  // undo or nothing could be undone.
  bool Undo();
  // Undo (Ctrl+Z) and Deleted Issues... at the end of `menu` (the Edit menu,
  // the row's context menu), enabled as they may be used.
  void AddUndoItems(QMenu& menu);
  // The "Deleted Issues" dialog over this grid's file: modal; restoring
  // there shows the issue in the grid again.
  void ShowDeletedIssues();

 protected:
  // The grid's menu, and Issue History for the current row's issue.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A cell's value is written in these two (a check box in the first, an
  // editor's value in the second): the issue is taken before and after.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;

 private:
  // One change that Ctrl+Z can undo.
  struct UndoStep {
    std::vector<long> deleted;                      // the records a delete took
    std::vector<grid_undo::IssueChange> changed;  // the issues an edit changed
  };
  void ShowIssueHistory();
  void Note(std::vector<grid_undo::IssueChange> changes);
  DATA4* Table() const;
  std::vector<long> deleting_;                  // the rows a delete command was given
  std::vector<grid_undo::IssueChange> changing_;  // the rows Complete or Clear was given
  std::vector<UndoStep> steps_;                 // the changes that may be undone, last at the back
  QAction* undo_ = nullptr;
};

// Renders a widget offscreen (as shown) into a PNG file; false when it could
// not be written.
bool SaveScreenshot(QWidget& widget, const QString& path);

}  // namespace window_ui
