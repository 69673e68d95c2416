#pragma once
// The "Deleted Issues" dialog: the deleted (not yet packed) issues of a
// client file that the signed-in user may delete, by number and subject, and
// Restore, which brings the chosen ones back with their numbers.

#include <QDialog>

struct DATA4;
class QTreeWidget;
class QPushButton;

namespace window_ui {

class DeletedIssuesDialog : public QDialog {
  Q_OBJECT
 public:
  // The table must outlive the dialog.
  explicit DeletedIssuesDialog(DATA4* issues, QWidget* parent = nullptr);
  // Restores the selected issues; a refusal is shown in a message box.
  void RestoreSelected();
  int Restored() const { return restored_; }

 private:
  void Fill();
  DATA4* issues_;
  QTreeWidget* list_;
  QPushButton* restore_;
  int restored_ = 0;
};

}  // namespace window_ui
