/*
 * A combo box whose drop-down entries each carry a check box, and whose closed face shows text the
 * owner sets instead of the current entry. Presses in the list view flip an entry's tick and emit
 * EntryToggled. They also set keepOpen_, which makes the next hidePopup call a no-op, so the list
 * stays open for more ticks. SetEntries rebuilds the model, and SetChecked and IsChecked reach
 * entries by row.
 */
#include "edit/ui/check_list_combo.h"

#include <QAbstractItemView>
#include <QStylePainter>

namespace edit_ui {

CheckListCombo::CheckListCombo(QWidget* parent) : QComboBox(parent), model_(new QStandardItemModel(this)) {
  setModel(model_);
  // A click on an entry ticks it and keeps the list open.
  connect(view(), &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    QStandardItem* item = model_->itemFromIndex(index);
    // A press outside any item gives no item; nothing is toggled.
    if (!item) return;
    const bool checked = item->checkState() != Qt::Checked;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // The next hidePopup call consumes this flag and returns without closing, once per press.
    keepOpen_ = true;
    emit EntryToggled(index.row(), checked);
  });
}

void CheckListCombo::SetEntries(const std::vector<std::pair<QString, bool>>& entries) {
  model_->clear();
  for (const auto& [text, checked] : entries) {
    auto* item = new QStandardItem(text);
    // Entries are enabled and checkable only; the tick is driven by the press handler above.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    model_->appendRow(item);
  }
  update();
}

void CheckListCombo::SetChecked(int index, bool checked) {
  // An out-of-range row finds no item and is ignored; IsChecked reports false for it.
  if (QStandardItem* item = model_->item(index)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CheckListCombo::IsChecked(int index) const {
  const QStandardItem* item = model_->item(index);
  return item && item->checkState() == Qt::Checked;
}

void CheckListCombo::SetClosedText(const QString& text) {
  closedText_ = text;
  update();
}

void CheckListCombo::hidePopup() {
  if (keepOpen_) {
    keepOpen_ = false;
    return;
  }
  QComboBox::hidePopup();
}

void CheckListCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The owner's text replaces the current item's text, so the face never shows an entry's own
  // caption.
  option.currentText = closedText_;
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace edit_ui
