#pragma once
// The view editor on screen ("Edit View" / "New View"): name, identifier,
// the shared check box, and a button with a read-only text for each of the
// filter, grouping, sort and columns. The rules are the model's
// (custom/view_edit.h); the value buttons open their dialogs through
// `editors`.

#include <QDialog>
#include <map>

#include "custom/view_edit.h"

class QCheckBox;
class QLineEdit;

namespace custom_ui {

class ViewEditDialog : public QDialog {
  Q_OBJECT
 public:
  // Drives `model` and `editors` (neither owned).
  ViewEditDialog(custom::CKXTaskViewEdit& model, custom::ViewValueEditors& editors, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* IdEdit() const { return id_; }
  QCheckBox* SharedCheck() const { return shared_; }
  QLineEdit* ValueText(custom::ViewValue which) const { return values_.at(which); }
  QWidget* ValueButton(custom::ViewValue which) const { return buttons_.at(which); }

  // OK: the model checks and stores the view, or the dialog stays open with
  // the focus on the offending control.
  void accept() override;

 private:
  void Refresh();

  custom::CKXTaskViewEdit& model_;
  custom::ViewValueEditors& editors_;
  QLineEdit* name_;
  QLineEdit* id_;
  QCheckBox* shared_;
  std::map<custom::ViewValue, QLineEdit*> values_;
  std::map<custom::ViewValue, QWidget*> buttons_;
};

}  // namespace custom_ui
