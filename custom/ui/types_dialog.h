#pragma once
// The Issue Types list on screen: the two-column list of types (the None
// type first), the Add, Edit, Delete and Defaults buttons beside it, the
// same commands on the list's context menu, and OK/Cancel. It drives a
// CKXTaskTypes and runs the type editor (TypeEditDialog) modally.

#include <QDialog>

#include "custom/types_list.h"

class QMenu;
class QPushButton;
class QTreeWidget;

namespace custom_ui {

class TypesDialog : public QDialog, public custom::TypesDialogUi {
  Q_OBJECT
 public:
  // The model must have had OnInitDialog. `layoutSheet` (not owned, may be
  // null) is handed to each type editor.
  TypesDialog(custom::CKXTaskTypes& model, custom::TypeLayoutEditor* layoutSheet, QWidget* parent = nullptr);

  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int buttonId) const;
  QPushButton* OkButton() const { return ok_; }
  // The context menu as it pops up for the current selection.
  std::unique_ptr<QMenu> MakeContextMenu();

  bool RunTypeEditor(custom::CKXTaskTypeEdit& editor) override;
  void Beep() override;
  void accept() override;

 private:
  void Refill();
  void Run(int commandId);

  custom::CKXTaskTypes& model_;
  custom::TypeLayoutEditor* layoutSheet_;
  QTreeWidget* list_;
  std::vector<std::pair<int, QPushButton*>> buttons_;
  QPushButton* ok_;
  bool refilling_ = false;
};

}  // namespace custom_ui
