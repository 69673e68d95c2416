#pragma once
// CCHBComboBox: a drop-down list with a check box per entry. Clicking an
// entry ticks or unticks it and leaves the list open; opening the list ticks
// nothing (the release of the click that opened it may land on an entry);
// closed, the box shows the ticked names joined by the list separator and a
// blank, or "None".

#include <QComboBox>

namespace grid::ui {

class CCHBComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CCHBComboBox(QWidget* parent = nullptr);

  // The list calls of the host's combo box.
  int AddString(const QString& text);                    // the new entry's index
  void SetItemData(int index, qlonglong data);
  qlonglong GetItemData(int index) const;
  int GetCount() const { return count(); }
  void ResetContent();
  bool GetCheck(int index) const;
  void SetCheck(int index, bool checked);
  // The text shown while closed.
  QString GetCheckedText() const;
  void showPopup() override;

 signals:
  void checksChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool pressedInList_ = false;  // a button went down on the open list
};

}  // namespace grid::ui
