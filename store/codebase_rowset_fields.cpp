// Reading and writing a rowset's fields.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/date_time.h"
#include "store/engine_error_scope.h"
#include "store/codebase_rowset_parts.h"
#include "store/rowset_list.h"

namespace CodeBaseRowset {

// --- Reading ----------------------------------------------------------------------

Variable Rowset::ReadField(FIELD4* field, char type, bool trim) {
  // The field's type letter picks the conversion: dates become date values, with blank or invalid
  // ones empty; logicals become 1 or 0; numeric texts are trimmed before parsing, so their padding
  // cannot make the number read as text; memos are read as their memo text rather than the field's
  // own slot.
  switch (type) {
    case 'D': return DateFromStored(f4str(field));
    case 'L': return Variable(f4true(field) ? 1 : 0);
    case 'N':
    case 'F': return NumberFromStored(Trim(f4str(field)));
    case 'M': return TextValue(f4memo_str(field), trim);
    default: return TextValue(f4str(field), trim);
  }
}

// Without an open table only the extra columns answer, and they are read at record -1.
Variable Rowset::GetValue(std::string_view name, bool trim) {
  if (!table_) {
    return extras_ ? extras_->ValueIn(-1, name) : Variable::Empty();
  }
  // Table fields are looked up before extra columns, so a table field hides an extra column of the
  // same name.
  ReadAccess access(*this);
  if (const CachedField field = fields_.Find(table_, name); field.field) {
    Variable value = ReadField(field.field, field.type, trim);
    Check();
    return value;
  }
  if (!extras_) return {};
  // Extra values are filed under the record number, and a pending new record keeps its values
  // under 0 (see AddNew and Update).
  const Variable& value = extras_->ValueIn(d4recno(table_), name);
  // Trimming applies to text values only; other extra values come back as they were stored.
  if (trim && value.IsText()) return Variable(Trim(value.GetString()));
  return value;
}

// Columns are numbered from 1: the table's fields first, then the extra columns in their defined
// order. With 5 table fields, column 7 is the second extra column (index 7 - 5 - 1 = 1).
Variable Rowset::GetValueAt(int column, bool trim) {
  if (!table_ || column < 1) return {};
  const int tableColumns = d4num_fields(table_);
  if (column <= tableColumns) {
    ReadAccess access(*this);
    FIELD4* field = d4field_j(table_, column);
    Variable value = ReadField(field, f4type(field), trim);
    Check();
    return value;
  }
  if (!extras_) return {};
  const auto& names = extras_->ColumnNames();
  const auto index = static_cast<std::size_t>(column - tableColumns - 1);
  if (index >= names.size()) return {};
  // The extra column is read by name through GetValue, which opens its own bracket.
  return GetValue(names[index], trim);
}

// Only the names of the given row are used, and its values are ignored. The outer ReadAccess keeps
// the cursor in place across the reads, so the nested brackets in GetValue only change the nesting
// count.
VirtualRowset::RowImage Rowset::GetValues(const VirtualRowset::RowImage& names) {
  VirtualRowset::RowImage out;
  ReadAccess access(*this);
  for (const auto& entry : names.ByName()) out.SetNamed(entry.first, GetValue(entry.first));
  return out;
}

// Each table field is set both by name and by its 1-based column, read untrimmed. Extra columns
// continue the numbering after the table's fields, as GetValueAt numbers them.
VirtualRowset::RowImage Rowset::GetRecord() {
  VirtualRowset::RowImage out;
  if (!table_) return out;
  ReadAccess access(*this);
  const int count = d4num_fields(table_);
  for (int j = 1; j <= count; ++j) {
    FIELD4* field = d4field_j(table_, j);
    Variable value = ReadField(field, f4type(field), false);
    out.SetNamed(f4name(field), value);
    out.SetAt(j, std::move(value));
  }
  if (extras_) {
    const long record = d4recno(table_);
    int j = count;
    for (const auto& name : extras_->ColumnNames()) {
      const Variable& value = extras_->ValueIn(record, name);
      out.SetNamed(name, value);
      out.SetAt(++j, value);
    }
  }
  // Engine errors from all the reads surface in this one check.
  Check();
  return out;
}

// Numeric fields map to a double type when they have decimals and to an integer type otherwise.
// Memo, character and any other type letter map to text, and a name that is neither a field nor an
// extra column gives VT_NULL.
VARTYPE Rowset::GetFieldType(std::string_view name) {
  if (FIELD4* field = Field(name)) {
    switch (f4type(field)) {
      case 'D': return platform::VT_DATE;
      case 'L': return platform::VT_BOOL;
      case 'N':
      case 'F': return f4decimals(field) > 0 ? platform::VT_R8 : platform::VT_INT;
      default: return platform::VT_BSTR;
    }
  }
  if (extras_ && extras_->HasField(name)) return extras_->GetFieldType(name);
  return platform::VT_NULL;
}

Variable Rowset::Evaluate(std::string_view expression) {
  if (!table_) return {};
  Access access(*this);
  // The expression is parsed against the record at the restored cursor. A text that does not parse
  // clears the engine error and gives an empty value instead of throwing.
  EXPR4* parsed = expr4parse(table_, std::string(expression).c_str());
  if (!parsed) {
    error4set(code_, 0);
    return {};
  }
  Variable result;
  switch (expr4type(parsed)) {
    case 'L': result = Variable(expr4true(parsed) != 0); break;
    case 'N': {
      const double d = expr4double(parsed);
      // Whole numbers within the int range become int values, others stay double: 3.0 gives 3,
      // while 3.5 and 3e10 stay doubles.
      if (d == std::floor(d) && std::fabs(d) <= 2147483647.0) {
        result = Variable(static_cast<int>(d));
      } else {
        result = Variable(d);
      }
      break;
    }
    case 'D': result = DateFromStored(expr4str(parsed)); break;
    default: result = Variable(expr4str(parsed)); break;
  }
  expr4free(parsed);
  Check();
  return result;
}

bool Rowset::HasField(std::string_view name) {
  return Field(name) != nullptr || (extras_ && extras_->HasField(name));
}

// -1 marks a name that is not a table field, and extra columns have no length here.
int Rowset::GetFieldLength(std::string_view name) {
  FIELD4* field = Field(name);
  return field ? f4len(field) : -1;
}

// The table's fields plus the extra columns; without a table only the extra columns count.
int Rowset::GetFieldCount() {
  return (table_ ? d4num_fields(table_) : 0) + (extras_ ? extras_->GetFieldCount() : 0);
}

// --- Writing ------------------------------------------------------------------------

void Rowset::WriteField(FIELD4* field, const Variable& value, bool large) {
  // Numeric fields with no decimals take an integer assign through ToInteger. Logical fields store
  // T or F, and dates go through the CCYYMMDD form, where a value with no date stores an empty
  // text.
  switch (f4type(field)) {
    case 'N':
    case 'F':
      if (f4decimals(field) == 0) {
        f4assign_long(field, static_cast<long>(value.ToInteger()));
      } else {
        f4assign_double(field, value.ToDouble());
      }
      break;
    case 'L': f4assign(field, LogicalFromValue(value) ? "T" : "F"); break;
    case 'D': f4assign(field, StoredFromDate(DateFromValue(value))); break;
    case 'M': {
      const char* text = value.GetString();
      f4memo_assign(field, text);
      // The memo assign is checked on its own, so its error surfaces before Update can commit
      // anything.
      Check();
      // A long memo text commits a pending new record, as the host's large
      // memo writes do.
      if (large && std::strlen(text) > 16384) Update();
      break;
    }
    default: f4assign(field, value.GetString()); break;
  }
  Check();
}

// A name that is not a table field goes to the extra columns. It is filed under the current record
// number, or under 0 when there is no table or no record, which is where a pending new record
// keeps its values.
bool Rowset::SetValue(std::string_view name, const Variable& value, bool large) {
  FIELD4* field = Field(name);
  if (!field) {
    if (name.empty()) return false;
    const long record = table_ ? GetRecordNumber() : -1;
    return Extras().SetValueIn(record < 0 ? 0 : record, name, value);
  }
  Access access(*this);
  // At end of table there is no record to write to unless a new record is pending, so the write is
  // refused.
  if (d4eof(table_) && !(options_ & kNewRecordPending)) return false;
  WriteField(field, value, large);
  // A changed field may change what the filter lets through, so the cached count is forgotten.
  cachedCount_ = -1;
  return true;
}

// The caller's work runs with the cursor in place. Check runs only after the bracket has closed
// and saved the cursor again.
void Rowset::WithRecord(const std::function<void(DATA4*)>& work) {
  if (!table_) return;
  {
    Access access(*this);
    work(table_);
    cachedCount_ = -1;
  }
  Check();
}

// Named values are written first. Numbered values go to table columns 1..count only and are
// skipped when the same field was already given by name, so a name wins over a column number. The
// result is true whenever a table is open.
bool Rowset::SetRecord(const VirtualRowset::RowImage& row) {
  if (!table_) return false;
  Access access(*this);
  for (const auto& [name, value] : row.ByName()) SetValue(name, value);
  const int count = d4num_fields(table_);
  for (const auto& [column, value] : row.ByNumber()) {
    if (column < 1 || column > count) continue;
    const char* name = f4name(d4field_j(table_, column));
    if (!row.Has(name)) SetValue(name, value);
  }
  return true;
}

// Returns 0 without a table, for an empty name, or for a name already in use.
int Rowset::AddColumn(std::string_view name, const Variable& value) {
  if (!table_ || name.empty() || HasField(name)) return 0;
  MemoryRowset::Rowset& extras = Extras();
  extras.DefineColumn(name, value.Type());
  Access access(*this);
  // Walk every record under the filter without losing this rowset's place.
  const auto state = d4save_state(table_);
  // The pending new record gets the value under slot 0.
  if (options_ & kNewRecordPending) extras.SetValueIn(0, name, value);
  if (iterator_) {
    for (int rc = x4top(iterator_.get()); rc == r4success && !d4eof(table_); rc = x4skip(iterator_.get(), 1)) {
      extras.SetValueIn(d4recno(table_), name, value);
    }
  }
  // Restoring the saved state puts the cursor back where the walk began, and the bracket then
  // saves it as usual.
  d4restore_state(table_, state);
  Check();
  return 1;
}

int Rowset::DefineColumn(std::string_view name, VARTYPE type) {
  if (Field(name)) return 0;
  return Extras().DefineColumn(name, type);
}

// CheckMove throws on a failed append start, before the record is blanked.
bool Rowset::AddNew() {
  if (!table_) {
    throw CDBException(std::string(kExceptionPrefix) + "no table is open to add a record to");
  }
  Access access(*this);
  const int rc = d4append_start(table_, 0);
  CheckMove(rc);
  d4blank(table_);
  Check();
  // The pending flag makes EndAccess save the new record's state instead of treating record 0 as
  // no position.
  options_ |= kNewRecordPending;
  // Extra values left under 0 by an earlier abandoned new record are dropped.
  if (extras_) extras_->TakeRow(0);
  position_ = -1;
  return true;
}

bool Rowset::Update() {
  if (!(options_ & kNewRecordPending) || !table_) return true;
  Access access(*this);
  // The new record's extra values are taken out of slot 0 before the append, so that they can be
  // filed under the number the append gives.
  VirtualRowset::RowImage pendingExtras = extras_ ? extras_->TakeRow(0) : VirtualRowset::RowImage();
  const int rc = d4append(table_);
  if (rc < 0 || code_->errorCode < 0) {
    // The record stays pending with its extra columns; the caller may fix it.
    if (extras_) extras_->PutRow(0, std::move(pendingExtras));
    CheckMove(rc < 0 ? rc : r4success);
  }
  options_ &= static_cast<std::uint8_t>(~kNewRecordPending);
  cachedCount_ = -1;
  if (!pendingExtras.IsEmpty()) extras_->PutRow(d4recno(table_), std::move(pendingExtras));
  return true;
}

// Deleting only marks the record. Its extra values are dropped at once, and the count is
// forgotten, because the walk skips deleted records unless option B is set.
bool Rowset::Delete() {
  if (!table_) return false;
  Access access(*this);
  if (d4eof(table_)) return false;
  d4delete(table_);
  Check();
  if (extras_) extras_->TakeRow(d4recno(table_));
  cachedCount_ = -1;
  return true;
}

bool Rowset::DeleteAll() {
  if (!table_) return false;
  Access access(*this);
  // Without a filter iterator the rowset shows no records, so there is nothing to delete.
  if (!iterator_) return true;
  for (int rc = x4top(iterator_.get()); rc == r4success && !d4eof(table_); rc = x4skip(iterator_.get(), 1)) {
    d4delete(table_);
    Check();
    if (extras_) extras_->TakeRow(d4recno(table_));
  }
  Check();
  cachedCount_ = -1;
  position_ = -1;
  return true;
}

bool Rowset::Pack() {
  if (!table_) return false;
  Access access(*this);
  // Packing renumbers the records: carry the extra columns to the new numbers.
  if (extras_) {
    // Records are visited in number order, and each kept record's new number is its count among
    // the kept ones so far. With records 1..4 and record 2 deleted, the rows of 1, 3 and 4 move to
    // 1, 2 and 3, and the deleted record's row is dropped.
    const long count = d4reccount(table_);
    long next = 0;
    std::vector<std::pair<long, VirtualRowset::RowImage>> moved;
    for (long record = 1; record <= count; ++record) {
      // A failed move stops the renumbering early.
      if (d4go(table_, record) != r4success) break;
      VirtualRowset::RowImage row = extras_->TakeRow(record);
      if (d4deleted(table_)) continue;
      ++next;
      if (!row.IsEmpty()) moved.emplace_back(next, std::move(row));
    }
    // Rows are put back only after all of them have been taken out, so a moved row cannot be taken
    // again under its new number.
    for (auto& [record, row] : moved) extras_->PutRow(record, std::move(row));
  }
  d4pack(table_);
  Check();
  // The memo file is compacted after the pack. The cursor then goes to the table's top, not the
  // filter's, and the position and count are forgotten.
  d4memo_compress(table_);
  Check();
  d4top(table_);
  cachedCount_ = -1;
  position_ = -1;
  return true;
}

}  // namespace CodeBaseRowset
