// The grid's writes: cell edits, the insert row, deletes and the record
// clipboard, each through the callback protocol described in grid/callback.h.
#include <algorithm>
#include <set>

#include "grid/browse.h"
#include "grid/callback.h"
#include "grid/clipboard_text.h"
#include "grid/data_set.h"
#include "grid/record_clipboard.h"
#include "platform/ascii_case.h"
#include "xbase/codebase/codebase.h"

namespace grid {

// Looks up the table's field handle (null when there is no table), lets the callback refuse the
// value and then writes it, setting error_ on either failure. It starts no transaction itself;
// both callers wrap it in one.
bool CBrowse::StoreChecked(CBrowseField* field, std::string value) {
  FIELD4* handle = data_->Table() ? d4field(data_->Table(), field->GetFieldName().c_str()) : nullptr;
  if (callback_ && !callback_->CheckField(handle, value, field)) {
    error_ = "the value of " + field->GetCaption() + " was refused";
    return false;
  }
  if (!data_->SetFieldString(field->GetFieldName(), value)) {
    error_ = data_->LastError();
    return false;
  }
  return true;
}

// Steps: editability; insert-row values are only buffered; otherwise the row is made current, the
// edit text is turned into stored form, the update-check subroutine may refuse it, and the write
// and commit run inside a transaction. The update subroutine and the refresh run only after a
// commit.
bool CBrowse::SetCellText(long position, int column, const std::string& editText) {
  CBrowseField* field = GetColumn(column);
  if (!field || !IsCellEditable(position, column)) {
    error_ = "the cell cannot be changed";
    return false;
  }
  if (position == kInsertRow) {
    SetNewRowValue(column, editText);
    // Nothing is written to the data set until CommitNewRow.
    NotifyChanged(kInsertRow, kInsertRow);
    return true;
  }
  if (current_.position != position) SetCurrentPosition(position);
  // The record number is taken before the write; RefreshRecord uses it afterwards.
  long record = GetRecordAt(position);
  if (!MakeRecordCurrent(position)) {
    error_ = data_->LastError();
    return false;
  }
  std::string stored = field->ToStoredText(editText);
  if (CallUpdateCheckSubroutine(data_, field->GetFieldName(), stored) < 0) {
    error_ = "the value of " + field->GetCaption() + " was refused";
    // Each refusal redraws the row.
    NotifyChanged(position, position);
    return false;
  }
  data_->StartTransaction();
  if (!StoreChecked(field, stored)) {
    data_->AbortTransaction();
    NotifyChanged(position, position);
    return false;
  }
  if (!data_->CommitTransaction()) {
    error_ = data_->LastError();
    // A failed commit is followed by an abort.
    data_->AbortTransaction();
    NotifyChanged(position, position);
    return false;
  }
  error_.clear();
  CallUpdateSubroutine(data_, field->GetFieldName(), stored);
  RefreshRecord(record);
  return true;
}

bool CBrowse::OnKeyDown(GridKey key, bool cellEditorOpen) {
  // While the cell editor is open the key is left to it.
  if (cellEditorOpen) return false;
  // Escape calls DeleteRecordBuffer(0); any other key commits a pending insert row, or else calls
  // OnEditto.
  if (key == GridKey::Escape) DeleteRecordBuffer(0);
  else if (current_.position == kInsertRow && HasPendingNewRow()) CommitNewRow();
  else OnEditto();
  return true;
}

// The append-check subroutine runs before any transaction, so its refusal aborts nothing. After it
// come Append, the callback's Append(0), each buffered value through StoreChecked, Update and
// commit. The refuse lambda aborts, drops the buffer when asked, redraws the insert row and
// returns false.
bool CBrowse::CommitNewRow(bool dropOnRefusal) {
  if (!data_ || !HasPendingNewRow()) return false;
  auto refuse = [&] {
    data_->AbortTransaction();
    if (dropOnRefusal) insertRow_.Drop();
    NotifyChanged(kInsertRow, kInsertRow);
    return false;
  };
  if (CallAppendCheckSubroutine(data_) < 0) {
    error_ = "the new row was refused";
    if (dropOnRefusal) insertRow_.Drop();
    NotifyChanged(kInsertRow, kInsertRow);
    return false;
  }
  data_->StartTransaction();
  if (!data_->Append()) {
    error_ = data_->LastError();
    return refuse();
  }
  if (callback_ && !callback_->Append(0)) {
    error_ = "the new row was refused";
    return refuse();
  }
  for (const auto& [column, text] : insertRow_.Values()) {
    CBrowseField* field = GetColumn(column);
    if (field && !StoreChecked(field, field->ToStoredText(text))) return refuse();
  }
  if (!data_->Update() || !data_->CommitTransaction()) {
    error_ = data_->LastError();
    return refuse();
  }
  // The new record number is read before the buffer is dropped and the rows refreshed. When the
  // record then has a position, that row is selected and made current.
  long record = data_->GetCurrentRecord();
  insertRow_.Drop();
  error_.clear();
  CallAppendSubroutine(data_);
  RefreshRecord(record);
  long position = PositionOf(record);
  if (position != kNoRow) {
    selection_.Click(position, false, false);
    current_.position = position;
    MakeRecordCurrent(position);
    ReflectMovement();
    NotifyCurrent();
  }
  return true;
}

// Deletes the selected rows, or the current row when none are selected. The multiple flag passed
// to the callbacks is 1 when more than one row is deleted. A default CCallback stands in when none
// is set, so the same calls always run.
int CBrowse::DeleteSelectedRows() {
  if (!data_ || IsReadOnly()) return 0;
  std::vector<long> positions = selection_.Positions();
  if (positions.empty() && current_.position >= 0) positions.push_back(current_.position);
  if (positions.empty()) return 0;
  const int multiple = positions.size() > 1 ? 1 : 0;
  CCallback fallback;
  CCallback& callback = callback_ ? *callback_ : fallback;
  callback.Initialize();
  std::set<long> deleted;
  for (long position : positions) {
    current_.position = position;
    // A row refused by DeleteCheck, or any failing step, is skipped while the others go on.
    if (!MakeRecordCurrent(position)) continue;
    if (callback.DeleteCheck(multiple) != 0) continue;
    data_->StartTransaction();
    // The record is made current again after the callbacks and before data_->Delete.
    if (callback.Delete(multiple) != 0 || callback.DeleteDependantRecords(multiple) < 0 || !MakeRecordCurrent(position) ||
        !data_->Delete()) {
      data_->AbortTransaction();
      continue;
    }
    if (!data_->CommitTransaction()) {
      error_ = data_->LastError();
      continue;
    }
    deleted.insert(position);
  }
  if (deleted.empty()) {
    NotifyCurrent();
    return 0;
  }
  long first = *deleted.begin();
  if (IsGrouped()) {
    // Grouped rows are rebuilt by Refresh instead of being erased one by one.
    current_.position = kNoRow;
    Refresh();
  } else {
    // Erased from the highest position down, so earlier erases do not shift positions still to
    // come. Example: deleted {2, 5}: erasing 2 first would move 5 to 4.
    for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
      rows_.Erase(*it);
      selection_.Erase(*it);
    }
  }
  long rows = GetRowCount();
  // Example: 10 rows, deleted {3, 4, 9}, 7 left: current becomes min(3, 6) = 3, the row after the
  // first deleted one. With no rows left, current is the insert row if there is one.
  current_.position = rows == 0 ? (HasInsertRow() ? kInsertRow : kNoRow) : std::min(first, rows - 1);
  if (current_.position >= 0) MakeRecordCurrent(current_.position);
  ReflectMovement();
  NotifyReset();
  return static_cast<int>(deleted.size());
}

// Copies the selected records, or the current one, sorted into display order. Records without a
// position are left out. The clipboard gets four forms: record text, line numbers, plain text and
// HTML. Returns the number of records read.
int CBrowse::CopyRecords() {
  if (!data_ || !clipboard_.writer) return 0;
  std::vector<long> records = GetSelectedRecords();
  if (records.empty() && current_.position >= 0) records.push_back(GetCurrentRecord());
  if (records.empty()) return 0;
  // Display order, so that other programs get the rows as the grid shows them.
  std::vector<std::pair<long, long>> shown;  // position, record
  for (long record : records) {
    const long position = PositionOf(record);
    if (position != kNoRow) shown.emplace_back(position, record);
  }
  std::sort(shown.begin(), shown.end());
  records.clear();
  ClipboardTable table;
  for (int c = 0; c < GetColumnCount(); ++c) table.captions.push_back(GetColumn(c)->GetCaption());
  for (const auto& [position, record] : shown) {
    records.push_back(record);
    std::vector<std::string> cells;
    for (int c = 0; c < GetColumnCount(); ++c) cells.push_back(GetCellWholeText(position, c));
    table.rows.push_back(std::move(cells));
  }
  RecordBlock block = ReadRecords(*data_, records);
  clipboard_.writer(
      {RecordsToText(block), LineNumbersToText(records), ClipboardPlainText(table), ClipboardHtml(table)});
  // The current row is made current again after the reads.
  if (current_.position >= 0) MakeRecordCurrent(current_.position);
  return static_cast<int>(block.records.size());
}

int CBrowse::CutRecords() {
  // Rows are deleted only when the copy wrote at least one record. The delete uses the selection,
  // not the copied list.
  if (IsReadOnly() || CopyRecords() == 0) return 0;
  return DeleteSelectedRows();
}

// The fields of the shown columns that are editable on a new record (record 0); the block is not
// consulted.
std::vector<std::string> CBrowse::PasteFields(const RecordBlock&) {
  std::vector<std::string> names;
  for (int c = 0; c < GetColumnCount(); ++c) {
    CBrowseField* field = GetColumn(c);
    if (!IsNonEditable(0, field)) names.push_back(field->GetFieldName());
  }
  return names;
}

int CBrowse::PasteRecords() {
  if (!data_ || IsReadOnly() || !clipboard_.reader) return 0;
  RecordBlock block;
  if (!RecordsFromText(clipboard_.reader(), block, error_)) return 0;
  // A pasted record is a new row whose pasted fields (PasteFields) are typed
  // from the clipboard: the others get the new row's own values, and every
  // value passes the callback's checks. A refused value is left out; a
  // refused row is not added.
  const std::vector<std::string> pasted = PasteFields(block);
  if (pasted.empty()) {
    error_ = "the clipboard's records cannot be pasted here";
    return 0;
  }
  // Pairs each pasted field with its column in the block; fields the clipboard lacks are left out.
  std::vector<std::pair<std::string, std::size_t>> columns;
  for (const std::string& name : pasted)
    for (std::size_t f = 0; f < block.fields.size(); ++f)
      if (platform::EqualsIgnoringAsciiCase(block.fields[f], name)) {
        columns.emplace_back(name, f);
        break;
      }
  int count = 0;
  long lastRecord = 0;
  // Each record gets its own transaction: a refused append skips the record, and a value refused
  // by CheckField is left out.
  for (const auto& values : block.records) {
    data_->StartTransaction();
    if (!data_->Append() || (callback_ && !callback_->Append(0))) {
      data_->AbortTransaction();
      continue;
    }
    for (const auto& [name, f] : columns) {
      std::string value = values[f];
      FIELD4* handle = d4field(data_->Table(), name.c_str());
      if (!handle) continue;
      if (callback_ && !callback_->CheckField(handle, value, FindField(name))) continue;
      data_->SetFieldString(name, value);
    }
    if (!data_->Update() || !data_->CommitTransaction()) {
      error_ = data_->LastError();
      data_->AbortTransaction();
      continue;
    }
    lastRecord = data_->GetCurrentRecord();
    ++count;
    RecordPasted(lastRecord);
  }
  // The rows are refreshed once after all records, then the last pasted record is made current if
  // it has a position.
  if (count > 0) {
    Refresh();
    long position = PositionOf(lastRecord);
    if (position != kNoRow) SetCurrentPosition(position);
  }
  return count;
}

}  // namespace grid
