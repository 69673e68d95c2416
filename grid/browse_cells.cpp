// The grid's cells: which may be edited, their texts and styles, find and hover.
#include "grid/browse.h"
#include "grid/data_set.h"

namespace grid {

namespace {

// Lowercases ASCII A to Z only; every other byte, including non-ASCII, passes unchanged, so Find
// ignores case for ASCII letters alone.
std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// --- Editability -------------------------------------------------------------

bool CBrowse::IsLineReadOnly(long long) { return false; }

// Checks run cheapest first: a grid-wide read-only flag, a null field or a read-only field locks
// the cell before the callback is asked. Record 0, used for the insert row, skips the per-line
// check. A nonzero result from the optional nonEditable callback locks the cell.
bool CBrowse::IsNonEditable(long long record, CBrowseField* field) {
  if (editability_.readOnly || !field || field->Has(kFieldReadOnly)) return true;
  if (record > 0 && IsLineReadOnly(record)) return true;
  return editability_.nonEditable && editability_.nonEditable(record, field, data_) != 0;
}

bool CBrowse::IsCellEditable(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field || !data_) return false;
  // The insert row is checked as record 0 and needs HasInsertRow.
  if (position == kInsertRow) return HasInsertRow() && !IsNonEditable(0, field);
  // The record must be made current, since the field and the callback read from data_.
  if (!MakeRecordCurrent(position)) return false;
  return !IsNonEditable(GetRecordAt(position), field);
}

// --- Cells -----------------------------------------------------------------

std::string CBrowse::GetCellText(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field) return {};
  // Insert-row text comes from the pending values, not the data set.
  if (position == kInsertRow) return insertRow_.Value(column);
  return MakeRecordCurrent(position) ? field->GetText(*data_) : std::string();
}

std::string CBrowse::GetCellWholeText(long position, int column) {
  CBrowseField* field = GetColumn(column);
  // Any negative position, the insert row included, has no whole text.
  if (!field || position < 0) return {};
  if (!MakeRecordCurrent(position)) return {};
  // Line breaks as LF alone, as spreadsheets and other programs take them.
  std::string text = field->GetWholeText(*data_);
  std::string out;
  out.reserve(text.size());
  // A CR followed by LF is dropped and the LF kept; a lone CR becomes LF. Example: "a\r\nb\rc\r"
  // becomes "a\nb\nc\n".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
  }
  return out;
}

std::string CBrowse::GetCellEditText(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field) return {};
  if (position == kInsertRow) return GetNewRowValue(column);
  return MakeRecordCurrent(position) ? field->GetEditText(*data_) : std::string();
}

CellStyle CBrowse::GetCellStyle(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field || !MakeRecordCurrent(position)) return {};
  return field->GetCellStyle(*data_, *this);
}

std::string CBrowse::GetCellTooltip(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field || !MakeRecordCurrent(position)) return {};
  return field->GetTooltip(*data_);
}

bool CBrowse::GetCellLogical(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field) return false;
  if (position == kInsertRow) {
    std::string v = GetNewRowValue(column);
    // Only the first character counts: "True" and "t" are true; "F" and an empty value are false.
    return !v.empty() && (v[0] == 'T' || v[0] == 't');
  }
  return MakeRecordCurrent(position) && data_->GetFieldLogical(field->GetFieldName());
}

// --- Find ------------------------------------------------------------------

long CBrowse::Find(std::string_view text, long from, bool forward, int column) {
  long rows = GetRowCount();
  if (rows == 0 || text.empty()) return kNoRow;
  std::string wanted = Folded(text);
  // With no start row, a forward search begins at -1 so that row 0 is visited first, and a
  // backward search begins at rows so that the last row is.
  long start = from < 0 ? (forward ? -1 : rows) : from;
  for (long i = 1; i <= rows; ++i) {
    // Wraps in both directions, so the start row itself is visited last. Example: rows 5, from 3,
    // forward visits 4, 0, 1, 2, 3; backward from 0 the first row is ((0-1)%5+5)%5 = 4.
    long p = ((start + (forward ? i : -i)) % rows + rows) % rows;
    // A negative column searches every column; otherwise only that one.
    for (int c = column < 0 ? 0 : column; c < (column < 0 ? GetColumnCount() : column + 1); ++c) {
      // A match is any substring of the folded cell text.
      if (Folded(GetCellText(p, c)).find(wanted) != std::string::npos) return p;
    }
  }
  return kNoRow;
}

long CBrowse::FindNext(std::string_view text, bool forward, int column) {
  const long found = Find(text, current_.position, forward, column);
  if (found == kNoRow) return kNoRow;
  // A row found inside closed groups opens them.
  for (long g = LeafGroupOf(found); g >= 0; g = rows_.Groups()[g].parent)
    if (!rows_.Groups()[g].open) SetGroupOpen(static_cast<int>(g), true);
  ClickRow(found, false, false);
  return found;
}

std::optional<std::string> CBrowse::HoverAt(long position, int column, long nowMs) {
  // The rested time is taken before any check, even for a cell that then yields nothing.
  const long rested = hover_.RestedMs(position, column, nowMs);
  CBrowseField* field = GetColumn(column);
  if (!field || position < 0 || position >= GetRowCount() || !MakeRecordCurrent(position)) return std::nullopt;
  // The field decides from the rested time whether any text shows.
  return field->GetHoverText(*data_, rested);
}

}  // namespace grid
