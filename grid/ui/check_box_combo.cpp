#include "grid/ui/check_box_combo.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>
#include <utility>

#include "grid/check_list_text.h"

namespace grid::ui {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;
}

CCHBComboBox::CCHBComboBox(QWidget* parent) : QComboBox(parent) {
  setModel(new QStandardItemModel(this));
  view()->viewport()->installEventFilter(this);
}

int CCHBComboBox::AddString(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setData(Qt::Unchecked, Qt::CheckStateRole);
  static_cast<QStandardItemModel*>(model())->appendRow(item);
  return count() - 1;
}

void CCHBComboBox::SetItemData(int index, qlonglong data) { setItemData(index, data, kDataRole); }

qlonglong CCHBComboBox::GetItemData(int index) const { return itemData(index, kDataRole).toLongLong(); }

void CCHBComboBox::ResetContent() {
  clear();
  update();
}

bool CCHBComboBox::GetCheck(int index) const { return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked; }

void CCHBComboBox::SetCheck(int index, bool checked) {
  if (index < 0 || index >= count()) return;
  setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  update();
  emit checksChanged();
}

QString CCHBComboBox::GetCheckedText() const {
  std::vector<std::string> names;
  for (int i = 0; i < count(); ++i)
    if (GetCheck(i)) names.push_back(itemText(i).toStdString());
  return QString::fromStdString(CheckedItemsText(names, ListSeparator()));
}

void CCHBComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText = GetCheckedText();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CCHBComboBox::showPopup() {
  pressedInList_ = false;
  QComboBox::showPopup();
}

bool CCHBComboBox::eventFilter(QObject* watched, QEvent* event) {
  // A click on an entry ticks it and keeps the list open. Only a whole click
  // made on the open list counts: the release of the press that opened the
  // list arrives here too when the list opens under the pointer.
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonPress) pressedInList_ = true;
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    if (!std::exchange(pressedInList_, false)) return true;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QModelIndex index = view()->indexAt(mouse->position().toPoint());
    if (index.isValid()) SetCheck(index.row(), !GetCheck(index.row()));
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace grid::ui
