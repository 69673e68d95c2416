#pragma once
// In-place editors per column kind: a line edit for text and numbers, a combo
// box of the column's items (with their icons) for combos, a date editor with
// a calendar for dates and date-times, a multi-line editor for memos. Check
// boxes toggle on a click without an editor. Link cells are drawn underlined
// in the link colour by the model; this delegate adds nothing to drawing.

#include <QStyledItemDelegate>

namespace grid::ui {

class GridItemModel;

class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  CellDelegate(GridItemModel& model, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  GridItemModel& model_;
};

}  // namespace grid::ui
