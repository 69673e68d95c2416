/*
 * Supplies the grid's cell editors. createEditor picks a widget by the column's field kind,
 * setEditorData loads the cell's edit text into it, and setModelData turns the widget's value back
 * into text, writing it only when it differs. Dates travel as fixed-format text, and the minimum
 * date 1900-01-01, shown blank, stands for an empty value.
 */
#include "grid/ui/cell_delegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "grid/data_set.h"
#include "grid/ui/date_formats.h"
#include "grid/ui/grid_item_model.h"
#include "grid/ui/icons.h"

namespace grid::ui {

namespace {

// These are the model's text forms of dates, independent of the display format the editors use.
constexpr const char* kDateFormat = "yyyy-MM-dd";
constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

}  // namespace

CellDelegate::CellDelegate(GridItemModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  CBrowseField* field = model_.Grid().GetColumn(index.column());
  if (!field) return nullptr;
  QWidget* editor = nullptr;
  switch (field->GetKind()) {
    case FieldKind::Combo: {
      auto* combo = new QComboBox(parent);
      CDataSet* data = model_.Grid().GetDataSet();
      long position = model_.PositionOf(index);
      // The row is made current so the field can build its list for that row; when that fails, the
      // list is used as the field already holds it.
      if (data && position >= 0 && model_.Grid().MakeRecordCurrent(position)) field->PrepareList(*data);
      for (const ComboItem& item : field->GetItems())
        combo->addItem(IconById(item.icon), QString::fromStdString(item.label), QString::fromStdString(item.value));
      combo->setEditable(false);
      editor = combo;
      break;
    }
    case FieldKind::Date: {
      auto* date = new QDateEdit(parent);
      date->setDisplayFormat(ShortDateDisplayFormat());
      date->setCalendarPopup(true);
      // The special text is shown at the minimum date, so 1900-01-01 appears blank and means no
      // date.
      date->setSpecialValueText(" ");
      date->setMinimumDate(QDate(1900, 1, 1));
      editor = date;
      break;
    }
    case FieldKind::DateTime: {
      auto* dateTime = new QDateTimeEdit(parent);
      dateTime->setDisplayFormat(ShortDateTimeDisplayFormat());
      dateTime->setCalendarPopup(true);
      dateTime->setSpecialValueText(" ");
      dateTime->setMinimumDate(QDate(1900, 1, 1));
      editor = dateTime;
      break;
    }
    case FieldKind::Memo: editor = new QPlainTextEdit(parent); break;
    case FieldKind::Logical: return nullptr;
    default: {
      auto* line = new QLineEdit(parent);
      CDataSet* data = model_.Grid().GetDataSet();
      int width = data ? data->GetFieldWidth(field->GetFieldName()) : 0;
      // A Custom field's text is not capped by the stored width; other text cells of width 8 take
      // at most 8 characters.
      if (width > 0 && field->GetKind() != FieldKind::Custom) line->setMaxLength(width);
      line->setAlignment(field->Has(kFieldRightJustified) ? Qt::AlignRight : Qt::AlignLeft);
      editor = line;
      break;
    }
  }
  editor->setAutoFillBackground(true);
  (void)option;
  return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // Matching ignores case and surrounding blanks; no match gives index -1, which leaves the
    // combo without a selection.
    int found = combo->findData(text.trimmed(), Qt::UserRole, Qt::MatchFixedString);
    combo->setCurrentIndex(found);
  } else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor)) {
    // QDateEdit derives from QDateTimeEdit, so both kinds reach this branch and this test tells
    // them apart.
    bool dateOnly = qobject_cast<QDateEdit*>(editor) != nullptr;
    if (dateOnly) {
      // Only the first 10 characters, the yyyy-MM-dd part, are read; text that does not parse
      // shows the blank minimum date.
      QDate date = QDate::fromString(text.left(10), kDateFormat);
      dateTime->setDate(date.isValid() ? date : dateTime->minimumDate());
    } else {
      QDateTime value = QDateTime::fromString(text, kDateTimeFormat);
      dateTime->setDateTime(value.isValid() ? value : dateTime->minimumDateTime());
    }
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    memo->setPlainText(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
    line->selectAll();
  }
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QString text;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // With nothing selected, no value is written rather than an empty one.
    if (combo->currentIndex() < 0) return;
    text = combo->currentData().toString();
  } else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor)) {
    bool dateOnly = qobject_cast<QDateEdit*>(editor) != nullptr;
    // The blank minimum date gives empty text, so setting the editor back to it clears the field.
    bool blank = dateOnly ? dateTime->date() == dateTime->minimumDate()
                          : dateTime->dateTime() == dateTime->minimumDateTime();
    text = blank ? QString() : (dateOnly ? dateTime->date().toString(kDateFormat)
                                         : dateTime->dateTime().toString(kDateTimeFormat));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    text = memo->toPlainText();
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    text = line->text();
  }
  // Nothing changed: no write, no callback.
  if (text == index.data(Qt::EditRole).toString()) return;
  model->setData(index, text, Qt::EditRole);
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
  QRect rect = option.rect;
  // A memo editor is four rows tall and at least 80 pixels; a 22-pixel row gives 88.
  if (qobject_cast<QPlainTextEdit*>(editor)) rect.setHeight(std::max(rect.height() * 4, 80));
  editor->setGeometry(rect);
}

}  // namespace grid::ui
