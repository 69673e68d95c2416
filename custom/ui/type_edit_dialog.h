#pragma once
// The type editor on screen ("Edit Type" / "Add Type"): the Id and Type
// boxes, the five flag check boxes and the Layout button over a
// CKXTaskTypeEdit; OK asks the model and closes only when it wrote the type.

#include <QDialog>

#include "custom/type_edit.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace custom_ui {

class TypeEditDialog : public QDialog {
  Q_OBJECT
 public:
  // `layoutSheet` (not owned, may be null: no Layout button) shows the
  // layout sheet. The editor must have had OnInitDialog.
  TypeEditDialog(custom::CKXTaskTypeEdit& editor, custom::TypeLayoutEditor* layoutSheet, QWidget* parent = nullptr);

  // A control by its id (type_dialog_texts.h); null for an unknown id.
  QWidget* Control(int controlId) const;
  QLineEdit* IdEdit() const { return id_; }
  QLineEdit* NameEdit() const { return name_; }
  QCheckBox* Check(int controlId) const;
  QPushButton* OkButton() const { return ok_; }

  void accept() override;

 private:
  void Redraw();

  custom::CKXTaskTypeEdit& editor_;
  custom::TypeLayoutEditor* layoutSheet_;
  QLineEdit* id_;
  QLineEdit* name_;
  std::vector<std::pair<int, QCheckBox*>> checks_;
  QPushButton* layout_;
  QPushButton* ok_;
};

}  // namespace custom_ui
