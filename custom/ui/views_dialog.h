#pragma once
// The Issue Views dialog on screen: the check list of views with New, Edit,
// Copy, Delete and Defaults beside it, the list's context menu, and OK and
// Cancel. The rules are the model's (custom/views_dialog.h).

#include <QDialog>
#include <memory>

#include "custom/views_dialog.h"

class QListWidget;
class QMenu;

namespace custom_ui {

class IssueViewsDialog : public QDialog {
  Q_OBJECT
 public:
  // Drives `model` (not owned).
  explicit IssueViewsDialog(custom::CKXTaskViews& model, QWidget* parent = nullptr);

  QListWidget* ViewList() const { return list_; }
  // The context menu for a point of the list's viewport, as it pops up.
  std::unique_ptr<QMenu> MakeContextMenu(const QPoint& position);

  // OK: the model hands the blocks to the host; a refused block keeps the
  // dialog open.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Run(bool (custom::CKXTaskViews::*action)());
  void Refresh();

  custom::CKXTaskViews& model_;
  QListWidget* list_;
  bool refreshing_ = false;
};

}  // namespace custom_ui
