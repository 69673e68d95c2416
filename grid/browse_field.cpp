/*
 * Turns a data set's stored field text into what the grid shows, edits and sorts by, according to
 * the field's kind, and turns edited text back into stored form. Stored text is read through
 * RawText, trimmed on the right and, when flagged, on the left. Combo fields map stored values to
 * their items for labels, icons and sort order. DateTime values are converted from global to local
 * for display and back for storage.
 */
#include "grid/browse_field.h"

#include <cstdlib>

#include "grid/data_set.h"
#include "platform/ascii_case.h"
#include "platform/date_time.h"

namespace grid {

namespace {

std::string TrimRight(std::string text) {
  std::size_t end = text.find_last_not_of(" \t\r\n");
  // All-whitespace text becomes empty.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string TrimLeft(std::string text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Example: "  \n  hello\r\nworld" becomes "hello".
std::string FirstLine(const std::string& text) {
  std::string trimmed = TrimLeft(text);
  std::size_t end = trimmed.find_first_of("\r\n");
  return TrimRight(end == std::string::npos ? trimmed : trimmed.substr(0, end));
}

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// Numbers compare first and texts only on a tie, so combo items order by list place. The result is
// always -1, 0 or 1.
int CompareSortKeys(const SortKey& a, const SortKey& b) {
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  int c = a.text.compare(b.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

CBrowseField::CBrowseField(std::string fieldName, std::string caption, FieldKind kind, unsigned flags, int width)
    : fieldName_(std::move(fieldName)), caption_(std::move(caption)), kind_(kind), flags_(flags), width_(width) {
  // Number fields are always right-justified, whatever the flags.
  if (kind_ == FieldKind::Number) flags_ |= kFieldRightJustified;
}

// The value is trimmed on both sides but each item's value only on the right; the first match
// ignoring ASCII case wins.
const ComboItem* CBrowseField::FindItem(const std::string& value) const {
  std::string wanted = TrimLeft(TrimRight(value));
  for (const ComboItem& item : items_)
    if (platform::EqualsIgnoringAsciiCase(TrimRight(item.value), wanted)) return &item;
  return nullptr;
}

std::string CBrowseField::RawText(CDataSet& data) const {
  std::string text = TrimRight(data.GetFieldString(fieldName_));
  return Has(kFieldLeftTrimmed) ? TrimLeft(text) : text;
}

std::string CBrowseField::GetText(CDataSet& data) const {
  switch (kind_) {
    case FieldKind::Memo: return FirstLine(data.GetFieldMemo(fieldName_));
    case FieldKind::Logical: return data.GetFieldLogical(fieldName_) ? "True" : "False";
    case FieldKind::Date: {
      double day = platform::StringToDateTimeA(RawText(data), 1);
      return platform::KXFormatDateTime(day, 2);
    }
    case FieldKind::DateTime: {
      // Only a positive parse is shown, converted to local time; otherwise the text is empty.
      double gmt = platform::StringToDateTimeA(RawText(data), 0);
      return gmt > 0 ? platform::KXFormatDateTime(platform::ToLocalTime(gmt), 0) : std::string();
    }
    case FieldKind::Number: return TrimLeft(RawText(data));
    case FieldKind::Combo: {
      std::string raw = RawText(data);
      const ComboItem* item = FindItem(raw);
      return item ? item->label : raw;
    }
    default: return RawText(data);
  }
}

std::string CBrowseField::GetWholeText(CDataSet& data) const {
  if (kind_ == FieldKind::Memo) return TrimRight(TrimLeft(data.GetFieldMemo(fieldName_)));
  return GetText(data);
}

std::string CBrowseField::GetEditText(CDataSet& data) const {
  switch (kind_) {
    case FieldKind::Memo: return data.GetFieldMemo(fieldName_);
    case FieldKind::Logical: return data.GetFieldLogical(fieldName_) ? "T" : "F";
    // The first 10 characters of the stored text.
    case FieldKind::Date: return RawText(data).substr(0, 10);
    case FieldKind::DateTime: {
      double gmt = platform::StringToDateTimeA(RawText(data), 0);
      return gmt > 0 ? platform::DateTimeToStringA(platform::ToLocalTime(gmt), 0) : std::string();
    }
    case FieldKind::Number: return TrimLeft(RawText(data));
    default: return RawText(data);
  }
}

std::string CBrowseField::ToStoredText(const std::string& editText) const {
  switch (kind_) {
    case FieldKind::Logical: {
      std::string t = TrimLeft(TrimRight(editText));
      // The first character decides: T, t, Y, y or 1 gives "T". Example: " yes" gives "T"; empty
      // gives "F".
      bool yes = !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y' || t[0] == '1');
      return yes ? "T" : "F";
    }
    case FieldKind::Date: {
      double day = platform::StringToDateTimeA(editText, 1);
      return platform::DateTimeToStringA(day, 1);
    }
    case FieldKind::DateTime: {
      double local = platform::StringToDateTimeA(editText, 0);
      // Local edit text is stored as global time; a parse that is not positive stores an empty
      // text.
      return local > 0 ? platform::DateTimeToStringA(platform::ToGlobalTime(local), 0) : std::string();
    }
    // Text, Memo, Number and Combo edits are stored as typed.
    default: return editText;
  }
}

SortKey CBrowseField::GetSortKey(CDataSet& data) const {
  SortKey key;
  switch (kind_) {
    // Text that is not numeric gives atof's 0.
    case FieldKind::Number: key.number = std::atof(RawText(data).c_str()); break;
    case FieldKind::Logical: key.number = data.GetFieldLogical(fieldName_) ? 1 : 0; break;
    case FieldKind::Date:
    case FieldKind::DateTime: key.text = RawText(data); break;  // stored texts sort in time order
    case FieldKind::Combo: {
      // Items sort by their place in the list; other values after them, by text.
      std::string raw = RawText(data);
      const ComboItem* item = FindItem(raw);
      // Example: items A, B, C: "b" gives number 1; "zzz" gives number 3 and text "zzz", after all
      // items.
      key.number = item ? static_cast<double>(item - items_.data()) : static_cast<double>(items_.size());
      if (!item) key.text = Folded(raw);
      break;
    }
    case FieldKind::Text: {
      // The common case, read once and folded in place.
      key.text = data.GetFieldString(fieldName_);
      std::size_t end = key.text.find_last_not_of(" \t\r\n");
      key.text.erase(end == std::string::npos ? 0 : end + 1);
      if (Has(kFieldLeftTrimmed)) key.text = TrimLeft(std::move(key.text));
      for (char& c : key.text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      break;
    }
    // Memo and other kinds fold their shown text, for memos the first line.
    default: key.text = Folded(GetText(data)); break;
  }
  return key;
}

CellStyle CBrowseField::GetCellStyle(CDataSet& data, const CBrowse&) const {
  CellStyle style;
  if (kind_ == FieldKind::Combo) {
    // Only a combo value that matches an item gets an icon.
    const ComboItem* item = FindItem(RawText(data));
    if (item) style.icon = item->icon;
  }
  return style;
}

std::string CBrowseField::GetTooltip(CDataSet&) const { return {}; }

std::optional<std::string> CBrowseField::GetHoverText(CDataSet& data, long elapsedMs) const {
  // Both the delay and a non-empty tooltip are needed; with the base GetTooltip, which returns
  // empty, there is never hover text.
  if (elapsedMs < kHoverDelayMs) return std::nullopt;
  std::string tip = GetTooltip(data);
  if (tip.empty()) return std::nullopt;
  return tip;
}

}  // namespace grid
