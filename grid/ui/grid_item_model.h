#pragma once
// The Qt item model over a grid: a tree when the grid has groups (group rows
// with their records as children), a flat list otherwise, with the insert row
// first. Every value is asked of the grid when Qt asks for it; the model holds
// nothing per row.

#include <QAbstractItemModel>
#include <QPalette>

#include "grid/browse.h"

namespace grid::ui {

// Roles beyond Qt's own.
enum GridRole {
  PositionRole = Qt::UserRole + 1,  // the row's display position (kInsertRow, or -1 - group for a group row)
  LinkRole,                         // bool: the cell is drawn as a link
  HandCursorRole,                   // bool: the hand cursor over the cell
  GroupRole,                        // int: the group index of a group row, else -1
  StrikeOutRole,                    // bool
  InsertPromptRole,                 // QString: the insert row's prompt while nothing is typed (any column)
};

class GridItemModel : public QAbstractItemModel, public BrowseObserver {
  Q_OBJECT
 public:
  explicit GridItemModel(CBrowse& grid, QObject* parent = nullptr);
  ~GridItemModel() override;

  CBrowse& Grid() const { return grid_; }
  // The colours of selected rows and of the alternate rows.
  void SetPalette(const QPalette& palette) { palette_ = palette; }
  // 0xRRGGBB of every other row; nullopt for none.
  void SetAlternateColor(std::optional<std::uint32_t> color) { alternate_ = color; }

  // The display position of an index (kNoRow for a group row), its group
  // (-1 for a record or the insert row), and the index of a position.
  long PositionOf(const QModelIndex& index) const;
  int GroupOf(const QModelIndex& index) const;
  QModelIndex IndexOf(long position, int column) const;
  QModelIndex IndexOfGroup(int group) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // BrowseObserver
  void RowsReset() override;
  void RowsChanged(long first, long last) override;
  void CurrentChanged() override;
  void FindRequested() override { emit findRequested(); }

 signals:
  void currentMoved();  // the grid's current row, column or selection changed
  void findRequested();  // the grid's Find command ran

 private:
  // internalId: 0 for a top-level row, group + 1 for a child of a group.
  int TopOffset() const { return grid_.HasInsertRow() ? 1 : 0; }

  CBrowse& grid_;
  QPalette palette_;
  std::optional<std::uint32_t> alternate_;
  bool inSetData_ = false;
  bool resetPending_ = false;
};

}  // namespace grid::ui
