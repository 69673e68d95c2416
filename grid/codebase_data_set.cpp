/*
 * Implements CDataSet over an xBase engine table handle: fields are found by name, their handles
 * cached, and memo fields are read and stored through the engine's memo calls. Each engine failure
 * becomes a one-line message in error_, and the engine's error state is reset so the next call
 * starts clean. Inside a transaction, SetFieldString saves each changed record's first image,
 * Delete collects record numbers and Update notes the appended record. UndoTransaction replays
 * that log and WriteTransaction flushes. Commit and Abort end through the callback when one is
 * set, then clear the log.
 */
#include "grid/codebase_data_set.h"

#include <algorithm>

#include "grid/callback.h"
#include "platform/ascii_case.h"
#include "xbase/codebase/codebase.h"

namespace grid {

namespace {

// A CR LF pair becomes two spaces; the message keeps its length but stays on one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

bool IsMemo(FIELD4* field) { return f4type(field) == 'M'; }

std::string ValueOf(FIELD4* field) { return IsMemo(field) ? f4memo_str(field) : f4str(field); }

int Assign(FIELD4* field, std::string_view value) {
  return IsMemo(field) ? f4memo_assign(field, value) : f4assign(field, value);
}

}  // namespace

CCodebaseDataSet::CCodebaseDataSet(DATA4* table) : table_(table) {}

CCodebaseDataSet::~CCodebaseDataSet() {
  if (filterExpr_) expr4free(filterExpr_);
}

bool CCodebaseDataSet::Fail(const std::string& what) {
  error_ = what;
  return false;
}

bool CCodebaseDataSet::EngineFailed(const std::string& what) {
  CODE4* c4 = d4code(table_);
  // Falls back to "Undefined error" when the engine gave no text, then clears the engine's error
  // so later calls do not see this failure; returns false so callers can return it directly.
  error_ = what + ": " + OneLine(c4->errorText.empty() ? "Undefined error" : c4->errorText);
  error4set(c4, 0);
  return false;
}

bool CCodebaseDataSet::SetFilter(std::string_view expression, std::string& error) {
  std::string text(expression);
  EXPR4* parsed = nullptr;
  // A filter of only whitespace clears the filter: nothing is parsed, filterExpr_ becomes null and
  // filter_ is stored empty.
  bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!blank) {
    CODE4* c4 = d4code(table_);
    // The error is cleared before parsing, so any text read on failure belongs to this parse.
    error4set(c4, 0);
    parsed = expr4parse(table_, text.c_str());
    if (!parsed) {
      error = "Invalid Filter: " + OneLine(c4->errorText.empty() ? "Undefined error" : c4->errorText);
      error4set(c4, 0);
      return false;
    }
    // The expression must be logical ('L'): one that parses but gives a number or text is freed
    // and refused.
    if (expr4type(parsed) != 'L') {
      expr4free(parsed);
      error = "Invalid Filter: the filter is not a condition (true or false): " + text;
      return false;
    }
  }
  // The old expression is freed only once the new one is accepted, so every failed call above
  // leaves the previous filter in force.
  if (filterExpr_) expr4free(filterExpr_);
  filterExpr_ = parsed;
  filter_ = blank ? std::string() : text;
  return true;
}

bool CCodebaseDataSet::ForEachRecord(const std::function<bool(long record)>& visit, std::string& error) {
  CODE4* c4 = d4code(table_);
  // One lock for the whole walk: the rows come from one committed state, and
  // the reads of each record's keys cost no locking of their own.
  xbase::ReadBatch read(table_);
  // The state is saved and the tag cleared so the walk runs in record order rather than index
  // order; every exit below restores the saved state.
  auto saved = d4save_state(table_);
  d4tag_select(table_, nullptr);
  X4FILTER walk;
  error4set(c4, 0);
  // The walk parses filter_ again as text; an empty filter_ selects every record, and deleted
  // records are skipped.
  if (x4init_info(&walk, table_, filter_.c_str(), x4skipDeleted) < 0) {
    error = "Invalid Filter: " + OneLine(c4->errorText);
    error4set(c4, 0);
    d4restore_state(table_, saved);
    return false;
  }
  for (int rc = x4top(&walk); rc == r4success && !d4eof(table_); rc = x4skip(&walk, 1)) {
    if (!visit(d4recno(table_))) break;
  }
  // The error code and text are read before the walk is released and the state restored, so the
  // failure reported is the walk's own.
  bool failed = c4->errorCode < 0;
  std::string failure = c4->errorText;
  x4release(&walk);
  // The walk leaves the table where it stopped; the tag the caller had
  // selected comes back, the position is the last record visited.
  long last = d4recno(table_);
  d4restore_state(table_, saved);
  // When the walk ran to the end, the record number lies outside 1..count and the restored
  // position is kept.
  if (last > 0 && last <= d4reccount(table_)) d4go(table_, last);  // past the end: nothing to go back to
  if (failed) {
    error = "cannot read " + std::string(d4file_name(table_)) + ": " + OneLine(failure);
    error4set(c4, 0);
    return false;
  }
  return true;
}

// The ReadBatch lives while any copy of the returned pointer lives; the shared_ptr's deleter
// destroys it as a ReadBatch.
std::shared_ptr<void> CCodebaseDataSet::HoldReads() { return std::make_shared<xbase::ReadBatch>(table_); }

bool CCodebaseDataSet::CurrentMatchesFilter() {
  // No record, end of file or a deleted record never matches; without a filter expression, any
  // other record does.
  if (d4recno(table_) <= 0 || d4eof(table_) || d4deleted(table_)) return false;
  return !filterExpr_ || expr4true(filterExpr_) > 0;
}

bool CCodebaseDataSet::GoToRecord(long record) {
  if (appending_) CancelAppend();
  // The range check comes before d4go, so a bad number gets "no record N" rather than an engine
  // error; a pending append is dropped first.
  if (record <= 0 || record > d4reccount(table_)) return Fail("no record " + std::to_string(record));
  if (d4go(table_, record) != r4success) return EngineFailed("cannot read record " + std::to_string(record));
  error_.clear();
  return true;
}

long CCodebaseDataSet::GetCurrentRecord() const {
  // An unwritten append has no record number yet, hence 0; end or start of file gives -1.
  if (appending_) return 0;
  if (d4eof(table_) || d4bof(table_)) return -1;
  long record = d4recno(table_);
  return record > 0 ? record : -1;
}

long CCodebaseDataSet::RecordCount() const { return d4reccount(table_); }

FIELD4* CCodebaseDataSet::GetField(std::string_view name) const {
  // The search is linear and ignores case; null handles are cached too, so a missing name reaches
  // the engine only once.
  for (const auto& [known, field] : fieldCache_)
    if (platform::EqualsIgnoringAsciiCase(known, name)) return field;
  FIELD4* field = d4field(table_, std::string(name).c_str());
  fieldCache_.emplace_back(std::string(name), field);
  return field;
}

std::vector<std::string> CCodebaseDataSet::GetFieldNames() const {
  std::vector<std::string> names;
  for (int j = 1; j <= d4num_fields(table_); ++j) names.emplace_back(f4name(d4field_j(table_, j)));
  return names;
}

char CCodebaseDataSet::GetFieldType(std::string_view name) const {
  FIELD4* field = GetField(name);
  return field ? f4type(field) : 0;
}

int CCodebaseDataSet::GetFieldWidth(std::string_view name) const {
  FIELD4* field = GetField(name);
  return field ? f4len(field) : 0;
}

std::string CCodebaseDataSet::GetFieldString(std::string_view name) const {
  FIELD4* field = GetField(name);
  return field ? ValueOf(field) : std::string();
}

std::string CCodebaseDataSet::GetFieldMemo(std::string_view name) const {
  FIELD4* field = GetField(name);
  return field ? ValueOf(field) : std::string();
}

bool CCodebaseDataSet::GetFieldLogical(std::string_view name) const {
  FIELD4* field = GetField(name);
  return field && f4true(field) > 0;
}

long CCodebaseDataSet::GetFieldInteger(std::string_view name) const {
  FIELD4* field = GetField(name);
  return field ? f4long(field) : 0;
}

bool CCodebaseDataSet::SetFieldString(std::string_view name, std::string_view value) {
  FIELD4* field = GetField(name);
  if (!field) return Fail("no field '" + std::string(name) + "' in " + d4file_name(table_));
  // The record is imaged before its first change; while appending there is no record number yet,
  // and the append is logged by Update instead.
  if (inTransaction_ && !appending_) RememberRecord();
  if (Assign(field, value) < 0) return EngineFailed("cannot store " + std::string(name));
  error_.clear();
  return true;
}

CCodebaseDataSet::RecordImage CCodebaseDataSet::ImageOf(long record) const {
  RecordImage image;
  image.record = record;
  for (int j = 1; j <= d4num_fields(table_); ++j) {
    FIELD4* field = d4field_j(table_, j);
    image.fields.push_back({field, ValueOf(field)});
  }
  return image;
}

void CCodebaseDataSet::RememberRecord() {
  // The first image of a record holds every field; later changes of the same
  // record need nothing more.
  long record = d4recno(table_);
  if (record <= 0) return;
  // A record already imaged keeps its first image, which holds the values from before any change.
  for (const RecordImage& image : before_)
    if (image.record == record) return;
  before_.push_back(ImageOf(record));
}

bool CCodebaseDataSet::Append() {
  if (appending_) CancelAppend();
  if (d4append_start(table_) < 0) return EngineFailed("cannot add a record to " + std::string(d4file_name(table_)));
  // d4append_start opens the new record and d4blank empties its fields before any SetFieldString.
  d4blank(table_);
  appending_ = true;
  error_.clear();
  return true;
}

bool CCodebaseDataSet::Update() {
  if (appending_) {
    appending_ = false;
    // appending_ is cleared before writing, so a failed d4append does not leave the data set in
    // append mode.
    if (d4append(table_) < 0) return EngineFailed("cannot add a record to " + std::string(d4file_name(table_)));
    // appended_ holds the number of the record just written, which d4append has made current.
    if (inTransaction_) appended_ = d4recno(table_);
  } else if (d4flush(table_) < 0) {
    return EngineFailed("cannot write " + std::string(d4file_name(table_)));
  }
  error_.clear();
  return true;
}

void CCodebaseDataSet::CancelAppend() {
  if (!appending_) return;
  appending_ = false;
  // Leaving the unwritten record: the handle goes back to a real one.
  d4top(table_);
}

bool CCodebaseDataSet::Delete() {
  long record = GetCurrentRecord();
  if (record <= 0) return Fail("no current record to delete");
  if (inTransaction_) deleted_.push_back(record);
  // Only an error that appears during this call counts; one already pending before it is not
  // blamed on the delete.
  const int before = d4code(table_)->errorCode;
  d4delete(table_);
  // The engine reports a refused deletion (a file it may only read, a full
  // disk, a damaged table) through the environment's error.
  if (before >= 0 && d4code(table_)->errorCode < 0) return EngineFailed("cannot delete record " + std::to_string(record));
  error_.clear();
  return true;
}

void CCodebaseDataSet::StartTransaction() {
  before_.clear();
  deleted_.clear();
  appended_ = 0;
  inTransaction_ = true;
  long record = GetCurrentRecord();
  // Because RememberRecord skips records already in before_, later changes to this record add no
  // second image.
  if (record > 0) before_.push_back(ImageOf(record));
  if (GetCallback()) GetCallback()->StartTransaction(this);
}

int CCodebaseDataSet::CommitTransaction() {
  // The log and the transaction flag are cleared whatever the result, so a failed commit leaves
  // nothing to undo.
  int result = GetCallback() ? GetCallback()->CommitTransaction(this) : WriteTransaction();
  inTransaction_ = false;
  before_.clear();
  deleted_.clear();
  appended_ = 0;
  return result;
}

int CCodebaseDataSet::AbortTransaction() {
  int result = GetCallback() ? GetCallback()->AbortTransaction(this) : UndoTransaction();
  inTransaction_ = false;
  before_.clear();
  deleted_.clear();
  appended_ = 0;
  return result;
}

int CCodebaseDataSet::WriteTransaction() {
  // A pending append is written first; if that fails, Update has already set the error and 0 is
  // returned.
  if (appending_ && !Update()) return 0;
  if (d4flush(table_) < 0) {
    EngineFailed("cannot write " + std::string(d4file_name(table_)));
    return 0;
  }
  return 1;
}

int CCodebaseDataSet::UndoTransaction() {
  CancelAppend();
  // The position is remembered so that it can be restored once the log has been replayed.
  long current = d4recno(table_);
  bool ok = true;
  // Restores in reverse, so that the oldest image of a record wins.
  for (auto image = before_.rbegin(); image != before_.rend(); ++image) {
    // A record that cannot be reached marks the undo failed, but the remaining images are still
    // restored.
    if (d4go(table_, image->record) != r4success) {
      ok = false;
      continue;
    }
    for (const FieldValue& saved : image->fields)
      if (ValueOf(saved.field) != saved.value && Assign(saved.field, saved.value) < 0) ok = false;
  }
  for (long record : deleted_) {
    // Each deleted record is recalled if it can be reached; a failed recall does not mark the undo
    // failed.
    if (d4go(table_, record) == r4success) d4recall(table_);
  }
  // A written append cannot be taken back from the file; it is deleted, as a
  // user's delete would.
  if (appended_ > 0 && d4go(table_, appended_) == r4success) d4delete(table_);
  if (d4flush(table_) < 0) ok = false;
  if (current > 0) d4go(table_, current);
  if (!ok) {
    EngineFailed("cannot undo the changes to " + std::string(d4file_name(table_)));
    return 0;
  }
  // The error that made the caller undo (if any) stays to be read.
  return 1;
}

}  // namespace grid
