#pragma once
// The grid: columns over a data set, rows in the order of the sort and
// grouping strings, the insert row, the current row and column, a multi-row
// selection, read-only mode and per-cell editability, in-place edits, appends
// and deletes through the callback protocol (see grid/callback.h), find, and
// the grid messages that refresh it. No widgets: a view (grid/ui/) shows it
// and forwards the user's actions to it.
//
// Rows are addressed by display position: 0 .. GetRowCount()-1 over the
// records the filter selects, in display order, and kInsertRow for the
// insert row. The grid keeps record numbers only; every text is read from
// the data set when it is asked for.
//
// CEditBrowse, CSelectBrowse and CListBrowse (grid/browse_kinds.h) are the
// flavours a module derives from.
//
// The grid's state lives in parts, each a small class of its own header that
// the grid holds as a member:
//   grid/browse_columns.h    the columns: fields, shown columns, sort-only fields
//   grid/order_settings.h    filter set, sort and grouping levels, held refreshes
//   grid/shown_rows.h        the rows by display position and their groups
//   grid/row_selection.h     the selected rows and the anchor
//   grid/current_cell.h      the current row and column
//   grid/insert_row.h        the insert row's text and what was typed into it
//   grid/cell_editability.h  read-only mode and the host's test of a cell
//   grid/hover_state.h       where the mouse rests, and since when
//   grid/process_settings.h  the process's name, URL, export title and process
//   grid/clipboard_access.h  the host's clipboard writer and reader
//   grid/browse_observer.h   the views that listen
// Its calls, which tie the parts together, are defined by job: browse.cpp (the
// data set, callback, observers and columns), browse_order.cpp (filter, sort,
// grouping, refresh), browse_rows.cpp (rows, groups, the insert row),
// browse_selection.cpp (current row and selection), browse_cells.cpp (cells,
// find, hover), browse_edit.cpp (writes), browse_commands.cpp (commands and
// menus) and browse_subroutines.cpp (the process's event subroutines).
//
// The calls defined in this header are thin forwards to a part, kept because
// the views (grid/ui/), the issue grids (window/) and their tests call them on
// the grid; each section's heading names its part and the .cpp of its calls.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/browse_columns.h"
#include "grid/browse_field.h"
#include "grid/browse_observer.h"
#include "grid/cell_editability.h"
#include "grid/clipboard_access.h"
#include "grid/commands.h"
#include "grid/current_cell.h"
#include "grid/hover_state.h"
#include "grid/insert_row.h"
#include "grid/order_settings.h"
#include "grid/process_settings.h"
#include "grid/row_order.h"
#include "grid/row_position.h"
#include "grid/row_selection.h"
#include "grid/shown_rows.h"
#include "grid/sort_fields.h"

namespace grid {

class CDataSet;
class CCallback;
class CProcess;
struct RecordBlock;

// Grid messages (the host's numbering).
inline constexpr unsigned kMsgRefresh = 0x04C7;     // wParam 1: re-read every row
inline constexpr unsigned kMsgDeactivate = 0x069F;  // the grid's page is hidden: close editors

// Moves of the current row.
enum class RowMove { Up, Down, PageUp, PageDown, Home, End };

// The keys a view hands to the grid to decide what they do.
enum class GridKey { Enter, Escape };

class CBrowse : public CommandTarget {
 public:
  CBrowse();
  ~CBrowse() override;
  CBrowse(const CBrowse&) = delete;
  CBrowse& operator=(const CBrowse&) = delete;

  // --- Data ---------------------------------------------------------------
  // The data set shown (not owned). Setting it refreshes the rows unless
  // `refresh` is false (a caller that sets the order next refreshes then).
  void SetDataSet(CDataSet* data, bool refresh = true);
  CDataSet* GetDataSet() const { return data_; }
  // The callback (owned; null for none); also installed in the data set.
  void SetCallback(std::unique_ptr<CCallback> callback);
  CCallback* GetCallback() const { return callback_.get(); }

  void AddObserver(BrowseObserver* observer);
  void RemoveObserver(BrowseObserver* observer);

  // --- Columns (BrowseColumns, browse.cpp) ----------------------------------
  CBrowseField* AddField(std::unique_ptr<CBrowseField> field) { return columns_.Add(std::move(field)); }
  int GetFieldCount() const { return columns_.FieldCount(); }
  CBrowseField* GetField(int index) const { return columns_.Field(index); }
  // The column of `fieldName` (without regard to case); null when none.
  CBrowseField* FindField(std::string_view fieldName) const { return columns_.Find(fieldName); }
  // The shown columns in order, from a column string ("docid;id;subject;").
  // Unknown and hidden fields are left out; an empty text shows every column
  // that is not hidden, in the order they were added.
  void SetVisibleColumns(std::string_view columns);
  std::string GetVisibleColumns() const { return columns_.ShownText(); }
  int GetColumnCount() const { return columns_.ShownCount(); }
  // The field of shown column `column`; null when out of range.
  CBrowseField* GetColumn(int column) const { return columns_.Shown(column); }

  // --- Filter, sort and grouping (OrderSettings, ShownRows; browse_order.cpp) ---
  // Sets the data set's filter and refreshes; false (rows unchanged) with
  // `error` set when the filter is refused.
  bool SetFilter(std::string_view filter, std::string& error);
  // The filter a view gave the grid, as its process reports it; null when none was set.
  const std::string* GetProcessFilter() const;
  void SetSortFields(std::string_view text);
  void SetGroupFields(std::string_view text);
  void ClearSortColumns();
  // Both strings with one refresh.
  void SetSortAndGroupFields(std::string_view sort, std::string_view group);
  std::string GetSortFields() const { return SortFieldsText(orderSettings_.sort); }
  std::string GetGroupFields() const { return SortFieldsText(orderSettings_.group); }
  // Child behaviour, grouping and sorting of all rows; on by default.
  void EnableGrouping(bool on) { orderSettings_.groupingEnabled = on; }

  // Re-reads the rows (the filter, the order, the groups); keeps the current
  // record and the selected records where they still show. False with
  // LastError() when the data set cannot be read.
  bool Refresh();
  // Holds the grid's data and the tables its shown columns read still for a
  // run of reads, such as a paint (CDataSet::HoldReads).
  std::shared_ptr<void> HoldReads() const;
  // Holds off re-reading the rows while a grid is set up: the refreshes asked
  // for while one lives become a single refresh when the last one ends.
  class RefreshDeferral {
   public:
    explicit RefreshDeferral(CBrowse& grid) : grid_(grid) { ++grid_.orderSettings_.refreshDeferrals; }
    ~RefreshDeferral();
    RefreshDeferral(const RefreshDeferral&) = delete;
    RefreshDeferral& operator=(const RefreshDeferral&) = delete;

   private:
    CBrowse& grid_;
  };
  // Re-reads one record after it changed: moves it to its place, drops it when
  // the filter no longer selects it. Grouped grids refresh everything.
  void RefreshRecord(long record);
  void OnGridMessage(unsigned message, unsigned long wParam);
  const std::string& LastError() const { return error_; }

  // --- Rows (ShownRows; browse_rows.cpp) ------------------------------------
  long GetRowCount() const { return rows_.Count(); }
  long GetRecordAt(long position) const;  // 0 for the insert row, -1 out of range
  long PositionOf(long record) const { return rows_.PositionOf(record); }  // kNoRow when the record is not shown
  bool IsGrouped() const { return rows_.IsGrouped(); }
  const std::vector<GroupNode>& GetGroups() const { return rows_.Groups(); }
  const std::vector<int>& GetTopGroups() const { return rows_.TopGroups(); }
  void SetGroupOpen(int group, bool open);
  // False when a closed group hides the position.
  bool IsPositionVisible(long position) const;
  // The group rows' heading: "<caption>: <value> (<n> items)".
  std::string GetGroupHeading(int group) const;

  // --- Insert row (InsertRow; browse_rows.cpp, browse_edit.cpp) -------------
  void SetInsertRowText(std::string text) { insertRow_.SetText(std::move(text)); }
  const std::string& GetInsertRowText() const { return insertRow_.Text(); }
  // Shown when it has a text and the grid is not read-only.
  bool HasInsertRow() const { return insertRow_.HasText() && !editability_.readOnly; }
  // The values typed into the insert row, by column, until the row is written.
  void SetNewRowValue(int column, std::string editText) { insertRow_.SetValue(column, std::move(editText)); }
  bool HasPendingNewRow() const { return insertRow_.HasPending(); }
  std::string GetNewRowValue(int column) const { return insertRow_.Value(column); }
  // Writes the pending new row (Append, then CheckField per typed cell); the
  // new record becomes current. False when the callback refused or the table
  // did; the pending row is then kept unless `dropOnRefusal`.
  bool CommitNewRow(bool dropOnRefusal = false);
  // Drops the pending new row (discard is the host's flag, kept for derived grids).
  virtual void DeleteRecordBuffer(int discard);

  // --- Current row and column (CurrentCell; browse_selection.cpp) -----------
  long GetCurrentPosition() const { return current_.position; }
  // 0 on the insert row, -1 when there is none.
  long GetCurrentRecord() const;
  int GetCurrentColumn() const { return current_.column; }
  void SetCurrentColumn(int column);
  // Leaves no column current (GetCurrentColumn() answers -1) until a click
  // or a key makes one current again.
  void ClearCurrentColumn();
  // Makes a position current (kInsertRow for the insert row) without touching
  // the selection; makes its record the data set's current record.
  void SetCurrentPosition(long position);
  // Called after the current row changed; derived grids recompute row state.
  virtual void ReflectMovement() {}
  // Makes the data set's current record the record of `position`.
  bool MakeRecordCurrent(long position);

  // --- Selection (RowSelection; browse_selection.cpp) -----------------------
  // Mouse: a click on a row with the shift and control keys as held.
  void ClickRow(long position, bool shift, bool control);
  // Keys: moves the current row; shift extends the selection from the anchor,
  // control moves without changing it; a plain move selects the new row.
  void MoveCurrent(RowMove move, bool shift, bool control, int pageRows = 20);
  void SelectAll();
  void ClearSelection();
  bool IsSelected(long position) const { return selection_.IsSelected(position); }
  long GetSelectedCount() const { return selection_.Count(); }
  // The selected records in display order.
  std::vector<long> GetSelectedRecords() const;
  // Highlights (or not) the current row alone, as a single-row delete shows it.
  void SelectCurrentRow(bool select);

  // --- Editability (CellEditability; browse_cells.cpp) ----------------------
  void SetReadOnly(bool readOnly) { editability_.readOnly = readOnly; }
  bool IsReadOnly() const { return editability_.readOnly; }
  // The host's test: non-zero when the cell may NOT be edited (grid/cell_editability.h).
  using NonEditableFunc = grid::NonEditableFunc;
  void SetIsNonEditable(NonEditableFunc test) { editability_.nonEditable = std::move(test); }
  // True when the cell of `record` (0: the insert row) in `field` may not be
  // edited: read-only grid or column, a read-only line, or the host's test.
  virtual bool IsNonEditable(long long record, CBrowseField* field);
  virtual bool IsLineReadOnly(long long record);
  bool IsCellEditable(long position, int column);

  // --- Cells (browse_cells.cpp; writes in browse_edit.cpp) ------------------
  // Each makes the row's record current first (an empty answer when it cannot).
  std::string GetCellText(long position, int column);
  std::string GetCellEditText(long position, int column);
  // The cell's whole text (CBrowseField::GetWholeText) with LF line breaks:
  // export and clipboard.
  std::string GetCellWholeText(long position, int column);
  CellStyle GetCellStyle(long position, int column);
  std::string GetCellTooltip(long position, int column);
  bool GetCellLogical(long position, int column);

  // Stores a typed value through the callback protocol (see grid/callback.h):
  // StartTransaction, CheckField, store, CommitTransaction. On the insert row
  // the value is kept for the pending new row. False when the cell is not
  // editable, the callback refused, or the table refused (LastError()).
  bool SetCellText(long position, int column, const std::string& editText);

  // Deletes the selected rows (the current row when none is selected): the
  // callback's Initialize once, then per row DeleteCheck, StartTransaction,
  // Delete, DeleteDependantRecords, the delete and CommitTransaction. Returns
  // the number of rows deleted; refused rows stay and stay selected.
  int DeleteSelectedRows();

  // --- Find (browse_cells.cpp) ----------------------------------------------
  // The next position after `from` (before it when backwards) whose shown text
  // in `column` (-1: any shown column) contains `text` without regard to case;
  // wraps around; kNoRow when none.
  long Find(std::string_view text, long from, bool forward = true, int column = -1);
  // Find from the current row: the row found becomes current and the only
  // one selected. kNoRow (nothing moved) when no row shows the text.
  long FindNext(std::string_view text, bool forward = true, int column = -1);

  // --- Hover (HoverState; browse_cells.cpp) ---------------------------------
  // The mouse rests on a cell at `nowMs` (any steady clock in milliseconds);
  // moving onto another cell starts the wait again. Answers the text to show
  // there now: the column's hover text once it has rested long enough
  // (CBrowseField::GetHoverText), nothing on the insert row, a group row or
  // outside the rows.
  std::optional<std::string> HoverAt(long position, int column, long nowMs);
  // The mouse left the cells.
  void HoverEnded() { hover_.End(); }

  // --- Process (ProcessSettings) --------------------------------------------
  void SetProcessName(std::string name) { processSettings_.name = std::move(name); }
  const std::string& GetProcessName() const { return processSettings_.name; }
  // The name an export gives the workbook's sheet ("" for the spreadsheet's own).
  void SetExportTitle(std::string title) { processSettings_.exportTitle = std::move(title); }
  const std::string& GetExportTitle() const { return processSettings_.exportTitle; }
  void SetProcessURL(std::string url) { processSettings_.url = std::move(url); }
  const std::string& GetProcessURL() const { return processSettings_.url; }
  // The host process whose event subroutines the grid runs (not owned; null
  // for none).
  void SetProcess(CProcess* process) { processSettings_.process = process; }
  CProcess* GetProcess() const { return processSettings_.process; }

  // --- The process's event subroutines (browse_subroutines.cpp) -------------
  // Each answers the subroutine's result, or 0 when the grid has no process
  // or the process does not define the subroutine. The check variants only
  // evaluate (a negative answer refuses the append or the value; an update
  // check may change `value`). The others run in a grid transaction that is
  // committed when the result is not negative and aborted otherwise; then
  // the process is told that its data changed. The grid calls them around
  // its own writes: the checks before an append or a cell is stored, the
  // others after it was committed.
  virtual int CallAppendCheckSubroutine(CDataSet* data);
  virtual int CallAppendSubroutine(CDataSet* data);
  virtual int CallUpdateCheckSubroutine(CDataSet* data, const std::string& field, std::string& value);
  virtual int CallUpdateSubroutine(CDataSet* data, const std::string& field, const std::string& value);

  // --- Commands and menus (ClipboardAccess; browse_commands.cpp, browse_edit.cpp) ---
  CommandMap& Commands() { return commands_; }
  // Runs a command through its registered target, else the grid's own.
  bool ExecuteCommand(unsigned id);
  // The state of a command from its target's update handler.
  CommandUI UpdateCommand(unsigned id);
  // The context menu of the grid body and the grid's menu-bar menu.
  virtual void AddBodyMenuItems(Menu& menu, int flags);
  virtual void AddMenuItems(Menu& menu);
  // The grid's own commands (copy, cut, paste, clear, delete line, select all).
  bool OnCommand(unsigned id) override;
  bool OnUpdateCommand(unsigned id, CommandUI& ui) override;
  // A column select-only for typing, cutting and pasting (combo lists).
  virtual bool IsFieldSelectOnly();

  // Clipboard of whole records: set by the host (grid/clipboard_access.h).
  using ClipboardContent = grid::ClipboardContent;
  using ClipboardWriter = grid::ClipboardWriter;
  using ClipboardReader = grid::ClipboardReader;
  void SetClipboard(ClipboardWriter writer, ClipboardReader reader);
  // Copy: the selected records (else the current one) to the clipboard, in
  // display order; Cut: copy, then delete;
  // Paste: the clipboard's records appended as new rows. Each answers the
  // number of records.
  int CopyRecords();
  int CutRecords();
  int PasteRecords();

  // The fields a pasted record takes from the clipboard's `block`, in the
  // order they are stored (each through the callback's CheckField): by
  // default the shown columns editable on a new row. Empty pastes nothing.
  virtual std::vector<std::string> PasteFields(const RecordBlock& block);
  // A pasted record was written (its transaction committed).
  virtual void RecordPasted(long /*record*/) {}

  // A link cell was clicked (CellStyle::link); derived grids follow it.
  virtual void LinkClicked(long /*position*/, int /*column*/) {}
  // Enter or a double-click on a row.
  virtual void OnEditto() {}
  // Enter or Escape pressed on the grid; `cellEditorOpen` when a cell is
  // being edited (the key is then the editor's, and false is answered).
  // Enter writes the insert row's typing when that row is current, else runs
  // OnEditto; Escape drops the insert row's typing. True when the key was used.
  virtual bool OnKeyDown(GridKey key, bool cellEditorOpen);

 protected:
  void NotifyReset();
  void NotifyChanged(long first, long last);
  void NotifyCurrent();
  std::vector<OrderLevel> Levels(const std::vector<SortField>& fields);
  bool StoreChecked(CBrowseField* field, std::string value);

 private:
  long StepVisible(long position, int step) const { return rows_.StepVisible(position, step); }
  long LeafGroupOf(long position) const { return rows_.LeafGroupOf(position); }

  CDataSet* data_ = nullptr;
  std::unique_ptr<CCallback> callback_;
  BrowseColumns columns_;
  OrderSettings orderSettings_;
  ShownRows rows_;
  RowSelection selection_;
  CurrentCell current_;
  InsertRow insertRow_;
  CellEditability editability_;
  ProcessSettings processSettings_;
  CommandMap commands_;
  ClipboardAccess clipboard_;
  BrowseObservers observers_;
  HoverState hover_;
  std::string error_;
};

}  // namespace grid
