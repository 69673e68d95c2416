#pragma once
// The View Columns dialog on screen: the available and the selected fields
// side by side with the move buttons between them and Up and Down beside the
// selected list. The rules are the model's (custom/view_edit_columns.h).

#include <QDialog>

#include "custom/view_edit_columns.h"

class QListWidget;
class QPushButton;

namespace custom_ui {

class ViewColumnsDialog : public QDialog {
  Q_OBJECT
 public:
  // Drives `model` (not owned); on OK the model holds the new column list.
  explicit ViewColumnsDialog(custom::CKXTaskViewEditColumns& model, QWidget* parent = nullptr);

  QListWidget* AvailableList() const { return available_; }
  QListWidget* SelectedList() const { return selected_; }

  void accept() override;

 private:
  void Refresh();
  // Runs a button's handler, then redraws and moves the focus the model chose.
  void Act(void (custom::CKXTaskViewEditColumns::*handler)());
  void TakeSelection();
  void UpdateButtons();

  custom::CKXTaskViewEditColumns& model_;
  QListWidget* available_;
  QListWidget* selected_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* up_;
  QPushButton* down_;
  bool refreshing_ = false;
};

}  // namespace custom_ui
