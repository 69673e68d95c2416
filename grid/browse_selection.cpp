// The grid's current row and column, and the selection of rows.
#include <algorithm>

#include "grid/browse.h"
#include "grid/data_set.h"

namespace grid {

// --- Current row -----------------------------------------------------------

long CBrowse::GetCurrentRecord() const {
  if (current_ == kInsertRow) return 0;
  return GetRecordAt(current_);
}

void CBrowse::SetCurrentColumn(int column) {
  if (column < 0 || column >= GetColumnCount() || column == currentColumn_) return;
  currentColumn_ = column;
  ReflectMovement();
  NotifyCurrent();
}

void CBrowse::ClearCurrentColumn() {
  if (currentColumn_ < 0) return;
  currentColumn_ = -1;
  ReflectMovement();
  NotifyCurrent();
}

bool CBrowse::MakeRecordCurrent(long position) {
  long record = GetRecordAt(position);
  return data_ && record > 0 && data_->GoToRecord(record);
}

void CBrowse::SetCurrentPosition(long position) {
  if (position != kInsertRow && (position < 0 || position >= GetRowCount())) return;
  if (position == kInsertRow && !HasInsertRow()) return;
  // Leaving the insert row writes what was typed into it.
  if (current_ == kInsertRow && position != kInsertRow && HasPendingNewRow()) CommitNewRow();
  current_ = position;
  if (position >= 0) MakeRecordCurrent(position);
  ReflectMovement();
  NotifyCurrent();
}

// --- Selection -------------------------------------------------------------

void CBrowse::ClickRow(long position, bool shift, bool control) {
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
  long target = current_;
  long first = StepVisible(-1, 1);
  long last = StepVisible(GetRowCount(), -1);
  switch (move) {
    case RowMove::Up:
      if (current_ == kInsertRow) return;
      target = current_ < 0 ? last : StepVisible(current_, -1);
      if (target == kNoRow) target = HasInsertRow() ? kInsertRow : current_;
      break;
    case RowMove::Down:
      target = current_ < 0 ? first : StepVisible(current_, 1);
      if (target == kNoRow) target = current_;
      break;
    case RowMove::Home: target = HasInsertRow() && current_ == first ? kInsertRow : first; break;
    case RowMove::End: target = last; break;
    case RowMove::PageUp:
    case RowMove::PageDown: {
      int step = move == RowMove::PageUp ? -1 : 1;
      long p = current_ == kNoRow ? (step > 0 ? first : last) : current_;
      for (int i = 0; i < pageRows; ++i) {
        long next = StepVisible(p, step);
        if (next == kNoRow) break;
        p = next;
      }
      target = p;
      break;
    }
  }
  if (target == kNoRow) return;
  if (target == kInsertRow) {
    ClickRow(kInsertRow, false, false);
    return;
  }
  if (shift) {
    if (selection_.Anchor() < 0 && current_ >= 0) selection_.Click(current_, false, control);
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
  for (long position : selection_.Positions()) records.push_back(GetRecordAt(position));
  return records;
}

void CBrowse::SelectCurrentRow(bool select) {
  if (current_ < 0) return;
  if (select) {
    selection_.Clear();
    selection_.Set(current_, true);
  } else {
    selection_.Set(current_, false);
  }
  NotifyCurrent();
}

}  // namespace grid
