#pragma once
// The grid on screen: a tree view over GridItemModel that hands the user's
// actions to the grid (clicks and keys move the current row and the
// selection; typing, F2 or a click on the current cell edits in place; Enter
// and Escape go to the grid's OnKeyDown; double-clicks run its OnEditto;
// Delete, Ctrl+A/C/X/V run the commands; Ctrl+F finds), shows the context
// menu from the grid's command ids, the hand cursor over links, the insert
// row's prompt across its row and the cells' hover texts after the grid's
// delay, and exports the rows.
//
// The header sorts: a click sorts the rows by that column (again: the other
// way), with the header's arrow; its context menu shows and hides columns by
// their captions, and columns are dragged to a new place. The widths a user
// gives columns are kept while the rows are read again.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <map>
#include <string>

#include "grid/browse.h"

namespace grid::ui {

class FindDialog;
class GridItemModel;

class GridView : public QTreeView {
  Q_OBJECT
 public:
  // The grid must outlive the view.
  explicit GridView(CBrowse& grid, QWidget* parent = nullptr);
  ~GridView() override;

  CBrowse& Grid() const { return grid_; }
  GridItemModel& Model() const { return *model_; }
  // Every other row in this colour (0xRRGGBB); nullopt for none.
  void SetAlternateColor(std::optional<std::uint32_t> color);
  // Column widths from the columns' widths (characters) and stretch flags.
  void ApplyColumnWidths();
  // Makes the view show the grid's current row and groups as they are.
  void SyncFromGrid();
  // Runs a command id as a menu would (export ones open their dialogs).
  void RunCommand(unsigned id);
  // The context menu for the body, built from the grid's menu items.
  void FillContextMenu(QMenu& menu);
  // Rows that fit in the viewport: the Page Up/Down step.
  int PageRows() const;
  // The Find dialog, opened (or raised) by the grid's Find command; null
  // before the first find.
  FindDialog* Finder() const;
  // The hover text showing now (empty when none).
  QString HoverText() const { return hoverText_; }

  // --- Header ---------------------------------------------------------------
  // Sorts the rows by shown column `column` as a header click does: by that
  // column ascending, or descending when it is already the first ascending one.
  void SortByColumn(int column);
  // Moves shown column `from` to place `to` (as a drag of its header does).
  void MoveColumn(int from, int to);
  // Shows or hides the column of field `key` (as the header's menu does).
  void ShowColumn(const std::string& key, bool show);
  // The header's context menu: the grid's columns by caption, ticked when shown.
  void FillHeaderMenu(QMenu& menu);
  // Widths (pixels) that the user gave columns, by field name.
  const std::map<std::string, int>& UserWidths() const { return userWidths_; }
  void SetUserWidths(std::map<std::string, int> widths);

 signals:
  // The user sorted the rows by a header click.
  void SortChangedByUser();
  // The user moved, showed or hid columns.
  void ColumnsChangedByUser();
  // The user resized a column.
  void WidthsChangedByUser();
  // Around each command RunCommand carries out.
  void CommandAboutToRun(unsigned id);
  void CommandRan(unsigned id);

 public:

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // Draws the insert row's prompt across the row while nothing is typed in
  // it and no cell of it is being edited.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A new palette (the system's turned dark or light) reaches the cells' colours.
  void changeEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void Export(bool workbook);
  void ShowFinder();
  // Hover texts wait for the grid's own delay (kHoverDelayMs), not Qt's.
  void HoverOver(const QModelIndex& index);
  void HoverTimeout();
  void EndHover();
  void SetUpHeader();
  void UpdateSortIndicator();
  void OnSectionMoved(int logical, int from, int to);
  CBrowse& grid_;
  GridItemModel* model_;
  bool syncing_ = false;
  QPointer<FindDialog> finder_;
  QTimer hoverTimer_;
  QElapsedTimer clock_;
  QPersistentModelIndex hoverIndex_;
  QString hoverText_;
  std::map<std::string, int> userWidths_;
  bool applyingWidths_ = false;
};

}  // namespace grid::ui
