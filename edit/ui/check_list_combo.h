#pragma once
// A drop-down list with a check box on each entry; closed, it shows the text
// its owner gives (the ticked names). It stands in for the grid layer's
// check-box combo in the issue editor.

#include <QComboBox>
#include <QStandardItemModel>

namespace edit_ui {

class CheckListCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit CheckListCombo(QWidget* parent = nullptr);

  // Replaces the entries: each text with its tick.
  void SetEntries(const std::vector<std::pair<QString, bool>>& entries);
  void SetChecked(int index, bool checked);
  bool IsChecked(int index) const;
  // The text shown while the list is closed.
  void SetClosedText(const QString& text);

 signals:
  // The user ticked or cleared entry `index`.
  void EntryToggled(int index, bool checked);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hidePopup() override;

 private:
  QStandardItemModel* model_;
  QString closedText_;
  bool keepOpen_ = false;
};

}  // namespace edit_ui
