/*
 * Keeps rows as sparse, lazily created row images indexed by record number. A cursor, current_,
 * runs from -1 (before the first row) to rowCount_ (past the last). Every write first goes through
 * NoteColumn, which records a new name in columns_ and widens its type in types_, both matched
 * without regard to case. It then goes through RowAt, which grows the row vector. Cursor calls
 * move current_ by clamping, and the interface calls read or write whichever row current_ names.
 */
#include "store/memory_rowset.h"

#include <algorithm>

namespace MemoryRowset {
namespace {

using VariantVariable::Variable;
using platform::VARTYPE;

bool IsTextType(VARTYPE t) {
  return t == platform::VT_BSTR || t == platform::VT_LPSTR || t == platform::VT_LPWSTR ||
         t == VariantVariable::kShortString || t == VariantVariable::kShortWideString;
}

bool IsSmallInteger(VARTYPE t) {
  return t == platform::VT_I2 || t == platform::VT_I1 || t == platform::VT_UI1 || t == platform::VT_I4 ||
         t == platform::VT_INT;
}

bool IsFractional(VARTYPE t) {
  return t == platform::VT_R4 || t == platform::VT_R8 || t == platform::VT_CY || t == platform::VT_DECIMAL;
}

Variable Trimmed(const Variable& value, bool trim) {
  if (!trim || !value.IsText()) return value;
  std::string_view s = value.GetString();
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return Variable(s);
}

}  // namespace

// Example: an I4 column receiving an R4 becomes R8, and receiving text it becomes BSTR. An R8
// column receiving text stays R8, as does a BOOL column receiving an integer, since both fall
// through to keep the current type.
VARTYPE WidenColumnType(VARTYPE current, VARTYPE incoming) {
  if (IsTextType(incoming)) incoming = platform::VT_BSTR;
  if (incoming == platform::VT_EMPTY || incoming == platform::VT_NULL) return current;
  if (current == platform::VT_EMPTY || current == platform::VT_NULL) return incoming;
  if (current == platform::VT_BSTR || current == incoming) return current;
  if (current == platform::VT_BOOL && incoming == platform::VT_BSTR) return platform::VT_BSTR;
  if (IsSmallInteger(current)) {
    if (incoming == platform::VT_BSTR) return platform::VT_BSTR;
    if (IsFractional(incoming)) return platform::VT_R8;
  }
  return current;
}

// Callers pass only non-negative rows. Example: with 3 slots, RowAt(5) resizes to 14 and raises
// rowCount_ to 6; rowCount_ tracks the highest row used, not the vector's size.
VirtualRowset::RowImage& Rowset::RowAt(long row) {
  const auto index = static_cast<std::size_t>(row);
  if (rows_.empty()) {
    rows_.resize(index + 1);
  } else if (index >= rows_.size()) {
    rows_.resize(index + 9);  // grow with room for the next few rows
  }
  if (!rows_[index]) rows_[index] = std::make_unique<VirtualRowset::RowImage>();
  rowCount_ = std::max(rowCount_, row + 1);
  return *rows_[index];
}

const VirtualRowset::RowImage* Rowset::FindRow(long row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  return rows_[static_cast<std::size_t>(row)].get();
}

// A linear search: two names match when neither sorts before the other under NoCaseLess, so "Type"
// finds "type".
int Rowset::FindColumn(std::string_view name) const {
  VirtualRowset::NoCaseLess less;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!less(columns_[i], name) && !less(name, columns_[i])) return static_cast<int>(i);
  }
  return -1;
}

void Rowset::NoteColumn(std::string_view name, VARTYPE valueType) {
  auto it = types_.find(name);
  if (it == types_.end()) {
    columns_.emplace_back(name);
    types_.emplace(std::string(name), WidenColumnType(platform::VT_EMPTY, valueType));
  } else {
    it->second = WidenColumnType(it->second, valueType);
  }
}

const Variable& Rowset::ValueIn(long row, std::string_view name) const {
  const auto* image = FindRow(row);
  return image ? image->GetNamed(name) : Variable::Empty();
}

bool Rowset::SetValueIn(long row, std::string_view name, const Variable& value) {
  if (row < 0 || name.empty()) return false;
  NoteColumn(name, value.Type());
  RowAt(row).SetNamed(name, value);
  return true;
}

VirtualRowset::RowImage Rowset::TakeRow(long row) {
  // A missing row gives an empty image. The slot is reset, not removed, so rowCount_ and later
  // rows keep their numbers.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || !rows_[static_cast<std::size_t>(row)]) {
    return {};
  }
  VirtualRowset::RowImage image = std::move(*rows_[static_cast<std::size_t>(row)]);
  rows_[static_cast<std::size_t>(row)].reset();
  return image;
}

void Rowset::PutRow(long row, VirtualRowset::RowImage image) {
  if (row < 0) return;
  for (const auto& [name, value] : image.ByName()) NoteColumn(name, value.Type());
  RowAt(row) = std::move(image);
}

// rowCount_ is not lowered, so the deleted row still counts and reads as empty.
bool Rowset::Delete() {
  if (current_ < 0 || current_ >= rowCount_) return false;
  TakeRow(current_);
  return true;
}

bool Rowset::AddNew() {
  current_ = rowCount_;
  RowAt(current_);
  return true;
}

// Columns are numbered from 1 in columns_ order; 0, or a number past the count, gives an empty
// value.
Variable Rowset::GetValueAt(int column, bool trim) {
  if (column < 1 || column > static_cast<int>(columns_.size())) return {};
  return Trimmed(ValueIn(current_, columns_[static_cast<std::size_t>(column - 1)]), trim);
}

Variable Rowset::GetValue(std::string_view name, bool trim) { return Trimmed(ValueIn(current_, name), trim); }

VirtualRowset::RowImage Rowset::GetValues(const VirtualRowset::RowImage& names) {
  VirtualRowset::RowImage out;
  for (const auto& entry : names.ByName()) out.SetNamed(entry.first, ValueIn(current_, entry.first));
  return out;
}

VirtualRowset::RowImage Rowset::GetRecord() {
  VirtualRowset::RowImage out;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Variable& value = ValueIn(current_, columns_[i]);
    out.SetAt(static_cast<int>(i + 1), value);
    out.SetNamed(columns_[i], value);
  }
  return out;
}

VARTYPE Rowset::GetFieldType(std::string_view name) {
  auto it = types_.find(name);
  return it == types_.end() ? platform::VT_NULL : it->second;
}

bool Rowset::SetValue(std::string_view name, const Variable& value, bool) {
  if (current_ < 0) return false;
  return SetValueIn(current_, name, value);
}

bool Rowset::SetRecord(const VirtualRowset::RowImage& row) {
  if (current_ < 0) return false;
  for (const auto& [name, value] : row.ByName()) SetValueIn(current_, name, value);
  // Numbered entries are applied after the named ones, against the columns as they now stand. They
  // are used only where the same column was not also given by name, and numbers outside 1..count
  // are dropped.
  for (const auto& [column, value] : row.ByNumber()) {
    if (column >= 1 && column <= static_cast<int>(columns_.size()) &&
        !row.Has(columns_[static_cast<std::size_t>(column - 1)])) {
      SetValueIn(current_, columns_[static_cast<std::size_t>(column - 1)], value);
    }
  }
  return true;
}

int Rowset::AddColumn(std::string_view name, const Variable& value) {
  if (name.empty() || HasField(name)) return 0;
  NoteColumn(name, value.Type());
  // Every row below rowCount_ gets the value, including rows emptied by Delete, since RowAt
  // recreates them.
  for (long row = 0; row < rowCount_; ++row) RowAt(row).SetNamed(name, value);
  return 1;
}

int Rowset::DefineColumn(std::string_view name, VARTYPE type) {
  if (name.empty() || HasField(name)) return 0;
  // The type passes through WidenColumnType from VT_EMPTY, so any text type is recorded as
  // VT_BSTR.
  NoteColumn(name, type);
  return 1;
}

std::unique_ptr<VirtualRowset::Bookmark> Rowset::GetBookmark() {
  const std::uint32_t record =
      (current_ < 0 || current_ >= rowCount_) ? VirtualRowset::kEndOfTable : static_cast<std::uint32_t>(current_);
  return std::make_unique<CodeBaseRowset::Bookmark>(record);
}

bool Rowset::SetAbsolutePosition(long n) {
  // Example: with 4 rows, n = 10 leaves current_ at 4 (past the end) and returns false, and n = -5
  // leaves it at -1.
  current_ = std::clamp(n, -1L, rowCount_);
  return current_ >= 0 && current_ < rowCount_;
}

bool Rowset::MoveFirst() {
  // Both branches give 0; with no rows that equals rowCount_, the end-of-table position.
  current_ = rowCount_ > 0 ? 0 : rowCount_;
  return true;
}

bool Rowset::MoveLast() {
  current_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
  return true;
}

bool Rowset::Move(long count, bool forward) {
  const long target = forward ? current_ + count : current_ - count;
  current_ = std::clamp(target, -1L, rowCount_);
  return true;
}

bool Rowset::SetBookmark(const VirtualRowset::Bookmark& bookmark, int then) {
  const std::uint32_t record = VirtualRowset::BookmarkRecordNumber(bookmark);
  // A row past the last one (and the next new one) was never handed out: no
  // bookmark of this rowset names it, and growing the rows to it could take
  // any amount of memory.
  if (record < VirtualRowset::kEndOfTable && static_cast<long long>(record) > rowCount_) return false;
  // A bookmark at or past kEndOfTable puts the cursor past the last row. Then then = 1 steps
  // forward, -1 or -2 steps back, and any other value stays put.
  current_ = record >= VirtualRowset::kEndOfTable ? rowCount_ : static_cast<long>(record);
  if (then == 1) Move(1, true);
  if (then == -1 || then == -2) Move(1, false);
  return true;
}

bool Rowset::MoveFrom(long offset, int origin) {
  // Origin 1 counts from the first row, 2 from the last, and anything else from the current row. A
  // negative offset moves back, and the result is clamped as in Move.
  if (origin == 1) MoveFirst();
  if (origin == 2) MoveLast();
  return Move(offset, true);
}

}  // namespace MemoryRowset
