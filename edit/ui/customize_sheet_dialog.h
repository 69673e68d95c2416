#pragma once
// The type layout sheet's Qt view: two tabs ("New Issue", "Existing Issue"),
// each a preview of the issue editor with a clickable icon beside every
// section, and the "Default" button at the bottom left. It drives a
// CTaskEditCustomizeSheet (edit/type_layout.h); OK copies the flags back.

#include <map>

#include <QDialog>

#include "edit/type_layout.h"

class QToolButton;

namespace edit_ui {

class CustomizeSheetDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CustomizeSheetDialog(CTaskEditCustomizeSheet& sheet, QWidget* parent = nullptr);

  // The icon of a section on a page (0 new issue, 1 existing issue).
  QToolButton* Icon(int page, int iconId) const;
  // A preview control of a page.
  QWidget* Preview(int page, int controlId) const;
  QWidget* DefaultButton() const { return default_; }

  void accept() override;

 private:
  QWidget* BuildPage(int page);
  void Redraw(int page);

  CTaskEditCustomizeSheet* sheet_;
  std::map<std::pair<int, int>, QToolButton*> icons_;
  std::map<std::pair<int, int>, QWidget*> previews_;
  QWidget* default_ = nullptr;
};

}  // namespace edit_ui
