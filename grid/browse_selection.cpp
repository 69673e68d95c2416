// The grid's current row and column, and the selection of rows.
#include <algorithm>

#include "grid/browse.h"
#include "grid/data_set.h"

namespace grid {

// --- Current row -----------------------------------------------------------

long CBrowse::GetCurrentRecord() const {
  if (current_.position == kInsertRow) return 0;
  return GetRecordAt(current_.position);
}

void CBrowse::SetCurrentColumn(int column) {
  // A column out of range, or the column already current, changes nothing and tells no listener.
  if (column < 0 || column >= GetColumnCount() || column == current_.column) return;
  current_.column = column;
  ReflectMovement();
  NotifyCurrent();
}

void CBrowse::ClearCurrentColumn() {
  if (current_.column < 0) return;
  current_.column = -1;
  ReflectMovement();
  NotifyCurrent();
}

bool CBrowse::MakeRecordCurrent(long position) {
  long record = GetRecordAt(position);
  // False when there is no data set, when the position has no record (the insert row gives 0), or
  // when the data set cannot reach that record.
  return data_ && record > 0 && data_->GoToRecord(record);
}

void CBrowse::SetCurrentPosition(long position) {
  // Positions outside the rows are ignored, and so is the insert row when the grid has none.
  if (position != kInsertRow && (position < 0 || position >= GetRowCount())) return;
  if (position == kInsertRow && !HasInsertRow()) return;
  // Leaving the insert row writes what was typed into it.
  if (current_.position == kInsertRow && position != kInsertRow && HasPendingNewRow()) CommitNewRow();
  current_.position = position;
  if (position >= 0) MakeRecordCurrent(position);
  ReflectMovement();
  NotifyCurrent();
}

// --- Selection -------------------------------------------------------------

void CBrowse::ClickRow(long position, bool shift, bool control) {
  // Clicking the insert row clears the whole selection, since that row cannot be selected.
  if (position == kInsertRow) {
    selection_.Clear();
    SetCurrentPosition(kInsertRow);
    return;
  }
  if (position < 0 || position >= GetRowCount()) return;
  selection_.Click(position, shift, control);
  SetCurrentPosition(position);
}

void CBrowse::MoveCurrent(RowMove move, bool shift, bool control, int pageRows) {
  long target = current_.position;
  // first and last are the visible rows at either end, found by stepping forward from before
  // position 0 and backward from past the last position.
  long first = StepVisible(-1, 1);
  long last = StepVisible(GetRowCount(), -1);
  switch (move) {
    case RowMove::Up:
      if (current_.position == kInsertRow) return;
      // Up from the first visible row goes to the insert row when there is one, and otherwise
      // stays put. With no current row, Up goes to the last row.
      target = current_.position < 0 ? last : StepVisible(current_.position, -1);
      if (target == kNoRow) target = HasInsertRow() ? kInsertRow : current_.position;
      break;
    case RowMove::Down:
      target = current_.position < 0 ? first : StepVisible(current_.position, 1);
      if (target == kNoRow) target = current_.position;
      break;
    // Home from the first row goes on to the insert row, which sits above it.
    case RowMove::Home: target = HasInsertRow() && current_.position == first ? kInsertRow : first; break;
    case RowMove::End: target = last; break;
    case RowMove::PageUp:
    case RowMove::PageDown: {
      int step = move == RowMove::PageUp ? -1 : 1;
      long p = current_.position == kNoRow ? (step > 0 ? first : last) : current_.position;
      // Paging stops at the last visible row it reaches. Example: from position 3 with pageRows 10
      // and rows 0 to 7 visible, PageDown ends on row 7.
      for (int i = 0; i < pageRows; ++i) {
        long next = StepVisible(p, step);
        if (next == kNoRow) break;
        p = next;
      }
      target = p;
      break;
    }
  }
  // kNoRow here means no visible row was found, so nothing moves.
  if (target == kNoRow) return;
  if (target == kInsertRow) {
    ClickRow(kInsertRow, false, false);
    return;
  }
  if (shift) {
    // With Shift and no anchor yet, the current row becomes the anchor first, so the range runs
    // from there to the target.
    if (selection_.Anchor() < 0 && current_.position >= 0) selection_.Click(current_.position, false, control);
    selection_.Click(target, true, control);
  } else if (!control || move == RowMove::Home || move == RowMove::End) {  // Ctrl+Home/End select too
    selection_.Click(target, false, false);
  }
  SetCurrentPosition(target);
}

void CBrowse::SelectAll() {
  selection_.SelectAll();
  NotifyCurrent();
}

void CBrowse::ClearSelection() {
  selection_.Clear();
  NotifyCurrent();
}

std::vector<long> CBrowse::GetSelectedRecords() const {
  std::vector<long> records;
  // Records are returned rather than positions, so that Refresh can restore the selection after
  // the rows are reordered.
  for (long position : selection_.Positions()) records.push_back(GetRecordAt(position));
  return records;
}

void CBrowse::SelectCurrentRow(bool select) {
  // When no row or the insert row is current, there is nothing to select.
  if (current_.position < 0) return;
  if (select) {
    // Selecting makes the current row the only selected row, while deselecting leaves the other
    // rows selected.
    selection_.Clear();
    selection_.Set(current_.position, true);
  } else {
    selection_.Set(current_.position, false);
  }
  NotifyCurrent();
}

}  // namespace grid
