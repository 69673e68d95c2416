#pragma once
// The grid's Find dialog (Ctrl+F, or the Find command of the grid's menus):
// a text, a direction and Find Next, which makes the next row that shows the
// text (in any shown column, without regard to case) the current one. It
// stays open beside the grid; when no row shows the text it says so and
// leaves the current row where it is.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace grid {
class CBrowse;
}

namespace grid::ui {

class FindDialog : public QDialog {
  Q_OBJECT
 public:
  // The grid must outlive the dialog.
  explicit FindDialog(CBrowse& grid, QWidget* parent = nullptr);

  QLineEdit& TextEdit() const { return *text_; }
  QRadioButton& UpButton() const { return *up_; }
  // The last answer ("" after a row was found).
  QString Status() const;
  // Finds the next row in the chosen direction; false when none shows the text.
  bool FindNext();

 private:
  CBrowse& grid_;
  QLineEdit* text_;
  QRadioButton* up_;
  QRadioButton* down_;
  QPushButton* next_;
  QLabel* status_;
};

}  // namespace grid::ui
