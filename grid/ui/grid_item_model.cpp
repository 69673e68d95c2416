#include "grid/ui/grid_item_model.h"

#include <QFont>

#include "grid/ui/icons.h"

namespace grid::ui {

namespace {

QColor ColorOf(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

GridItemModel::GridItemModel(CBrowse& grid, QObject* parent) : QAbstractItemModel(parent), grid_(grid) {
  grid_.AddObserver(this);
}

GridItemModel::~GridItemModel() { grid_.RemoveObserver(this); }

QModelIndex GridItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount()) return {};
  if (!parent.isValid()) return row < rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
  int group = GroupOf(parent);
  if (group < 0 || parent.column() != 0 || row >= rowCount(parent)) return {};
  return createIndex(row, column, quintptr(group + 1));
}

QModelIndex GridItemModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  return IndexOfGroup(static_cast<int>(child.internalId()) - 1);
}

QModelIndex GridItemModel::IndexOfGroup(int group) const {
  const auto& groups = grid_.GetGroups();
  if (group < 0 || group >= static_cast<int>(groups.size())) return {};
  const GroupNode& node = groups[group];
  if (node.parent < 0) return createIndex(node.rowInParent + TopOffset(), 0, quintptr(0));
  return createIndex(node.rowInParent, 0, quintptr(node.parent + 1));
}

int GridItemModel::GroupOf(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  const auto& groups = grid_.GetGroups();
  if (index.internalId() == 0) {
    if (!grid_.IsGrouped()) return -1;
    int row = index.row() - TopOffset();
    return row >= 0 && row < static_cast<int>(grid_.GetTopGroups().size()) ? grid_.GetTopGroups()[row] : -1;
  }
  const GroupNode& parent = groups[index.internalId() - 1];
  return index.row() < static_cast<int>(parent.children.size()) ? parent.children[index.row()] : -1;
}

long GridItemModel::PositionOf(const QModelIndex& index) const {
  if (!index.isValid()) return kNoRow;
  if (index.internalId() == 0) {
    if (grid_.HasInsertRow() && index.row() == 0) return kInsertRow;
    if (grid_.IsGrouped()) return kNoRow;
    return index.row() - TopOffset();
  }
  const GroupNode& parent = grid_.GetGroups()[index.internalId() - 1];
  if (!parent.children.empty()) return kNoRow;
  return parent.first + index.row();
}

QModelIndex GridItemModel::IndexOf(long position, int column) const {
  if (position == kInsertRow) return grid_.HasInsertRow() ? index(0, column) : QModelIndex();
  if (position < 0 || position >= grid_.GetRowCount()) return {};
  if (!grid_.IsGrouped()) return index(static_cast<int>(position) + TopOffset(), column);
  // The innermost group that holds the position.
  const auto& groups = grid_.GetGroups();
  const std::vector<int>* level = &grid_.GetTopGroups();
  int found = -1;
  while (level && !level->empty()) {
    int next = -1;
    for (int g : *level)
      if (position >= groups[g].first && position < groups[g].first + groups[g].count) next = g;
    if (next < 0) break;
    found = next;
    level = &groups[found].children;
  }
  if (found < 0) return {};
  return createIndex(static_cast<int>(position - groups[found].first), column, quintptr(found + 1));
}

int GridItemModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) {
    long rows = grid_.IsGrouped() ? static_cast<long>(grid_.GetTopGroups().size()) : grid_.GetRowCount();
    return static_cast<int>(rows) + TopOffset();
  }
  if (parent.column() != 0) return 0;
  int group = GroupOf(parent);
  if (group < 0) return 0;
  const GroupNode& node = grid_.GetGroups()[group];
  return node.children.empty() ? static_cast<int>(node.count) : static_cast<int>(node.children.size());
}

int GridItemModel::columnCount(const QModelIndex&) const { return grid_.GetColumnCount(); }

QVariant GridItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int column = index.column();
  const int group = GroupOf(index);
  if (group >= 0) {
    switch (role) {
      case Qt::DisplayRole: return column == 0 ? QString::fromStdString(grid_.GetGroupHeading(group)) : QVariant();
      case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
      }
      case GroupRole: return group;
      case PositionRole: return qlonglong(-1 - group);
      default: return {};
    }
  }
  const long position = PositionOf(index);
  CBrowseField* field = grid_.GetColumn(column);
  if (!field) return {};
  if (role == PositionRole) return qlonglong(position);
  if (role == GroupRole) return -1;
  if (position == kInsertRow) {
    bool typed = grid_.HasPendingNewRow();
    switch (role) {
      case Qt::DisplayRole:
        // The prompt is not a cell's text: the view draws it across the row.
        if (!typed || field->GetKind() == FieldKind::Logical) return {};
        return QString::fromStdString(grid_.GetNewRowValue(column));
      case Qt::EditRole: return QString::fromStdString(grid_.GetNewRowValue(column));
      case InsertPromptRole: return typed ? QVariant() : QString::fromStdString(grid_.GetInsertRowText());
      case Qt::CheckStateRole:
        if (field->GetKind() != FieldKind::Logical || !typed) return {};
        return grid_.GetCellLogical(position, column) ? Qt::Checked : Qt::Unchecked;
      default: return {};
    }
  }
  const bool selected = grid_.IsSelected(position);
  switch (role) {
    case Qt::DisplayRole:
      if (field->GetKind() == FieldKind::Logical) return {};
      return QString::fromStdString(grid_.GetCellText(position, column));
    case Qt::EditRole: return QString::fromStdString(grid_.GetCellEditText(position, column));
    case Qt::CheckStateRole:
      if (field->GetKind() != FieldKind::Logical) return {};
      return grid_.GetCellLogical(position, column) ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole: {
      std::string tip = grid_.GetCellTooltip(position, column);
      return tip.empty() ? QVariant() : QString::fromStdString(tip);
    }
    case Qt::TextAlignmentRole:
      return field->Has(kFieldRightJustified) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole: {
      int icon = grid_.GetCellStyle(position, column).icon;
      return icon ? QVariant(IconById(icon)) : QVariant();
    }
    case Qt::FontRole: {
      CellStyle style = grid_.GetCellStyle(position, column);
      if (!style.bold && !style.strikeOut && !style.underline && !style.link) return {};
      QFont font;
      font.setBold(style.bold);
      font.setStrikeOut(style.strikeOut);
      font.setUnderline(style.underline || style.link);
      return font;
    }
    case Qt::ForegroundRole: {
      if (selected) return palette_.color(QPalette::HighlightedText);
      CellStyle style = grid_.GetCellStyle(position, column);
      if (style.textColor) return ColorOf(*style.textColor);
      if (style.link) return palette_.color(QPalette::Link);
      return {};
    }
    case Qt::BackgroundRole: {
      if (selected) return palette_.color(QPalette::Highlight);
      CellStyle style = grid_.GetCellStyle(position, column);
      if (style.backColor) return ColorOf(*style.backColor);
      if (alternate_ && position % 2 == 1) {
        // On a dark palette the (light) alternate colour is a tint of the base.
        const QColor base = palette_.color(QPalette::Base), tint = ColorOf(*alternate_);
        if (base.lightness() >= 128) return tint;
        return QColor((base.red() * 4 + tint.red()) / 5, (base.green() * 4 + tint.green()) / 5,
                      (base.blue() * 4 + tint.blue()) / 5);
      }
      return {};
    }
    case LinkRole: return grid_.GetCellStyle(position, column).link;
    case HandCursorRole: return grid_.GetCellStyle(position, column).handCursor;
    case StrikeOutRole: return grid_.GetCellStyle(position, column).strikeOut;
    default: return {};
  }
}

bool GridItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  long position = PositionOf(index);
  if (position == kNoRow) return false;
  CBrowseField* field = grid_.GetColumn(index.column());
  if (!field) return false;
  std::string text;
  if (role == Qt::CheckStateRole) text = value.toInt() == Qt::Checked ? "T" : "F";
  else if (role == Qt::EditRole) text = value.toString().toStdString();
  else return false;
  // A stored value can move rows or reset the whole model; Qt's view is still
  // inside its editor's commit here, so the reset waits for the event loop.
  inSetData_ = true;
  bool ok = grid_.SetCellText(position, index.column(), text);
  inSetData_ = false;
  if (resetPending_) {
    resetPending_ = false;
    QMetaObject::invokeMethod(
        this,
        [this] {
          beginResetModel();
          endResetModel();
          emit currentMoved();
        },
        Qt::QueuedConnection);
  } else {
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
  }
  return ok;
}

Qt::ItemFlags GridItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  long position = PositionOf(index);
  if (position == kNoRow) return flags;
  // Qt asks for the flags of every row when it lays the rows out, so they
  // come from the column alone; the row's own test (rights, the host's
  // callback) runs when an edit starts (GridView::edit) and when it is stored.
  CBrowseField* field = grid_.GetColumn(index.column());
  if (field && !grid_.IsReadOnly() && !field->Has(kFieldReadOnly) && (position >= 0 || grid_.HasInsertRow())) {
    flags |= field->GetKind() == FieldKind::Logical ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  }
  if (position >= 0) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

bool GridItemModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return rowCount() > 0;
  return parent.column() == 0 && GroupOf(parent) >= 0;
}

QVariant GridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  CBrowseField* field = grid_.GetColumn(section);
  if (!field) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(field->GetCaption());
  if (role == Qt::DecorationRole && field->GetHeaderIcon()) return IconById(field->GetHeaderIcon());
  return {};
}

void GridItemModel::RowsReset() {
  if (inSetData_) {
    resetPending_ = true;
    return;
  }
  beginResetModel();
  endResetModel();
  emit currentMoved();
}

void GridItemModel::RowsChanged(long first, long last) {
  if (inSetData_) return;
  QModelIndex a = IndexOf(first, 0), b = IndexOf(last, columnCount() - 1);
  if (first == kInsertRow && last == kInsertRow) b = IndexOf(kInsertRow, columnCount() - 1);
  if (a.isValid() && b.isValid() && a.parent() == b.parent()) emit dataChanged(a, b);
  else emit layoutChanged();
}

void GridItemModel::CurrentChanged() {
  // Selection is drawn with the model's colours: the view repaints what shows.
  emit currentMoved();
}

}  // namespace grid::ui
