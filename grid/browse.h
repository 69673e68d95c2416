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
// The class is defined in parts, one per job: browse.cpp (the data set,
// callback, observers and columns), browse_order.cpp (filter, sort, grouping,
// refresh), browse_rows.cpp (rows, groups, the insert row),
// browse_selection.cpp (current row and selection), browse_cells.cpp (cells,
// find, hover), browse_edit.cpp (writes), browse_commands.cpp (commands and
// menus) and browse_subroutines.cpp (the process's event subroutines).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/browse_field.h"
#include "grid/commands.h"
#include "grid/row_order.h"
#include "grid/row_selection.h"
#include "grid/sort_fields.h"

namespace grid {

class CDataSet;
class CCallback;
class CProcess;
struct RecordBlock;

inline constexpr long kInsertRow = -1;
inline constexpr long kNoRow = -2;

// Grid messages (the host's numbering).
inline constexpr unsigned kMsgRefresh = 0x04C7;     // wParam 1: re-read every row
inline constexpr unsigned kMsgDeactivate = 0x069F;  // the grid's page is hidden: close editors

// What a view of the grid listens to.
class BrowseObserver {
 public:
  virtual ~BrowseObserver() = default;
  virtual void RowsReset() {}                        // rows, groups or columns changed
  virtual void RowsChanged(long /*first*/, long /*last*/) {}  // texts of these positions
  virtual void CurrentChanged() {}                   // current row or column, or the selection
  virtual void FindRequested() {}                    // the Find command: the view asks what to find
};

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

  // --- Columns --------------------------------------------------------------
  CBrowseField* AddField(std::unique_ptr<CBrowseField> field);
  int GetFieldCount() const { return static_cast<int>(fields_.size()); }
  CBrowseField* GetField(int index) const;
  // The column of `fieldName` (without regard to case); null when none.
  CBrowseField* FindField(std::string_view fieldName) const;
  // The shown columns in order, from a column string ("docid;id;subject;").
  // Unknown and hidden fields are left out; an empty text shows every column
  // that is not hidden, in the order they were added.
  void SetVisibleColumns(std::string_view columns);
  std::string GetVisibleColumns() const;
  int GetColumnCount() const { return static_cast<int>(visible_.size()); }
  // The field of shown column `column`; null when out of range.
  CBrowseField* GetColumn(int column) const;

  // --- Filter, sort and grouping -------------------------------------------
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
  std::string GetSortFields() const { return SortFieldsText(sort_); }
  std::string GetGroupFields() const { return SortFieldsText(group_); }
  // Child behaviour, grouping and sorting of all rows; on by default.
  void EnableGrouping(bool on) { groupingEnabled_ = on; }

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
    explicit RefreshDeferral(CBrowse& grid) : grid_(grid) { ++grid_.refreshDeferrals_; }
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

  // --- Rows -------------------------------------------------------------------
  long GetRowCount() const { return static_cast<long>(order_.records.size()); }
  long GetRecordAt(long position) const;  // 0 for the insert row, -1 out of range
  long PositionOf(long record) const;      // kNoRow when the record is not shown
  bool IsGrouped() const { return !order_.groups.empty(); }
  const std::vector<GroupNode>& GetGroups() const { return order_.groups; }
  const std::vector<int>& GetTopGroups() const { return order_.topGroups; }
  void SetGroupOpen(int group, bool open);
  // False when a closed group hides the position.
  bool IsPositionVisible(long position) const;
  // The group rows' heading: "<caption>: <value> (<n> items)".
  std::string GetGroupHeading(int group) const;

  // --- Insert row -----------------------------------------------------------
  void SetInsertRowText(std::string text) { insertRowText_ = std::move(text); }
  const std::string& GetInsertRowText() const { return insertRowText_; }
  // Shown when it has a text and the grid is not read-only.
  bool HasInsertRow() const { return !insertRowText_.empty() && !readOnly_; }
  // The values typed into the insert row, by column, until the row is written.
  void SetNewRowValue(int column, std::string editText);
  bool HasPendingNewRow() const { return !newRow_.empty(); }
  std::string GetNewRowValue(int column) const;
  // Writes the pending new row (Append, then CheckField per typed cell); the
  // new record becomes current. False when the callback refused or the table
  // did; the pending row is then kept unless `dropOnRefusal`.
  bool CommitNewRow(bool dropOnRefusal = false);
  // Drops the pending new row (discard is the host's flag, kept for derived grids).
  virtual void DeleteRecordBuffer(int discard);

  // --- Current row and column ---------------------------------------------
  long GetCurrentPosition() const { return current_; }
  // 0 on the insert row, -1 when there is none.
  long GetCurrentRecord() const;
  int GetCurrentColumn() const { return currentColumn_; }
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

  // --- Selection -------------------------------------------------------------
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

  // --- Editability -----------------------------------------------------------
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsReadOnly() const { return readOnly_; }
  // The host's test: non-zero when the cell may NOT be edited.
  using NonEditableFunc = std::function<int(long long record, CBrowseField* field, CDataSet* data)>;
  void SetIsNonEditable(NonEditableFunc test) { nonEditable_ = std::move(test); }
  // True when the cell of `record` (0: the insert row) in `field` may not be
  // edited: read-only grid or column, a read-only line, or the host's test.
  virtual bool IsNonEditable(long long record, CBrowseField* field);
  virtual bool IsLineReadOnly(long long record);
  bool IsCellEditable(long position, int column);

  // --- Cells -----------------------------------------------------------------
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

  // --- Find ------------------------------------------------------------------
  // The next position after `from` (before it when backwards) whose shown text
  // in `column` (-1: any shown column) contains `text` without regard to case;
  // wraps around; kNoRow when none.
  long Find(std::string_view text, long from, bool forward = true, int column = -1);
  // Find from the current row: the row found becomes current and the only
  // one selected. kNoRow (nothing moved) when no row shows the text.
  long FindNext(std::string_view text, bool forward = true, int column = -1);

  // --- Hover -----------------------------------------------------------------
  // The mouse rests on a cell at `nowMs` (any steady clock in milliseconds);
  // moving onto another cell starts the wait again. Answers the text to show
  // there now: the column's hover text once it has rested long enough
  // (CBrowseField::GetHoverText), nothing on the insert row, a group row or
  // outside the rows.
  std::optional<std::string> HoverAt(long position, int column, long nowMs);
  // The mouse left the cells.
  void HoverEnded() { hoverPosition_ = kNoRow; }

  // --- Process --------------------------------------------------------------
  void SetProcessName(std::string name) { processName_ = std::move(name); }
  const std::string& GetProcessName() const { return processName_; }
  // The name an export gives the workbook's sheet ("" for the spreadsheet's own).
  void SetExportTitle(std::string title) { exportTitle_ = std::move(title); }
  const std::string& GetExportTitle() const { return exportTitle_; }
  void SetProcessURL(std::string url) { processUrl_ = std::move(url); }
  const std::string& GetProcessURL() const { return processUrl_; }
  // The host process whose event subroutines the grid runs (not owned; null
  // for none).
  void SetProcess(CProcess* process) { process_ = process; }
  CProcess* GetProcess() const { return process_; }

  // --- The process's event subroutines -----------------------------------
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

  // --- Commands and menus ------------------------------------------------------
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

  // Clipboard of whole records: set by the host (grid/record_clipboard.h),
  // with the same rows as text and HTML for other programs
  // (grid/clipboard_text.h).
  struct ClipboardContent {
    std::string records;      // "KX_DBRECORDS"
    std::string lineNumbers;  // "DB_LINENUMBERS"
    std::string text;         // plain text: tab-separated, captions first
    std::string html;         // an HTML table
  };
  using ClipboardWriter = std::function<void(const ClipboardContent& content)>;
  using ClipboardReader = std::function<std::string()>;  // the "KX_DBRECORDS" data, or empty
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
  long StepVisible(long position, int step) const;
  long LeafGroupOf(long position) const;

  CDataSet* data_ = nullptr;
  std::unique_ptr<CCallback> callback_;
  std::vector<std::unique_ptr<CBrowseField>> fields_;
  std::vector<std::unique_ptr<CBrowseField>> extraFields_;  // plain fields a sort names without a column
  std::vector<int> visible_;
  std::vector<SortField> sort_, group_;
  bool groupingEnabled_ = true;
  bool filterSet_ = false;
  int refreshDeferrals_ = 0;
  bool refreshDeferred_ = false;
  RowOrder order_;
  RowSelection selection_;
  long current_ = kNoRow;
  int currentColumn_ = 0;
  std::string insertRowText_;
  std::map<int, std::string> newRow_;  // column -> typed text
  bool readOnly_ = false;
  NonEditableFunc nonEditable_;
  std::string processName_, processUrl_;
  std::string exportTitle_;
  CProcess* process_ = nullptr;
  CommandMap commands_;
  ClipboardWriter clipboardWriter_;
  ClipboardReader clipboardReader_;
  std::vector<BrowseObserver*> observers_;
  std::string error_;
  long hoverPosition_ = kNoRow;
  int hoverColumn_ = -1;
  long hoverSince_ = 0;
};

}  // namespace grid
