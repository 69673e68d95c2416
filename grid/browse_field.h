#pragma once
// A column of a grid: the field it shows, its caption, kind and flags, and the
// virtual hooks through which a column class decides what a cell shows, how
// it sorts and groups, how it is drawn and what its tooltip says. The hooks
// read the data set's current record; the grid makes the row's record
// current before it calls them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace grid {

class CDataSet;
class CBrowse;

enum class FieldKind {
  Text,      // a character field, typed in place
  Combo,     // a choice among items (value, label, icon)
  Logical,   // a check box
  Date,      // a date stored as "YYYY-MM-DD", edited with a calendar
  DateTime,  // a GMT date-time stored as "YYYY-MM-DD HH:MM:SS", shown in local time
  Memo,      // a memo field: its first line is shown
  Number,    // a numeric field, right-justified
  Custom,    // a column class that draws and edits itself through the hooks
};

// Column flags.
inline constexpr unsigned kFieldHidden = 0x01;         // not shown; serves filters, sorting and links
inline constexpr unsigned kFieldReadOnly = 0x02;       // never edited in place
inline constexpr unsigned kFieldRightJustified = 0x04;
inline constexpr unsigned kFieldLeftTrimmed = 0x08;    // leading blanks are not shown
inline constexpr unsigned kFieldStretch = 0x10;        // takes the width left over
inline constexpr unsigned kFieldMustLoad = 0x20;       // its list is filled before the first cell is drawn
inline constexpr unsigned kFieldSelectOnly = 0x40;     // chosen from its list, never typed

// How long the mouse rests on a cell before its hover text shows.
inline constexpr long kHoverDelayMs = 500;

// What a cell is ordered by: numbers first compare, then texts (without
// regard to case).
struct SortKey {
  double number = 0;
  std::string text;
};
int CompareSortKeys(const SortKey& a, const SortKey& b);

// How a cell is drawn, beyond its text. Colours are 0xRRGGBB; nullopt leaves
// the grid's own colour.
struct CellStyle {
  bool bold = false;
  bool strikeOut = false;
  bool underline = false;
  std::optional<std::uint32_t> textColor;
  std::optional<std::uint32_t> backColor;
  bool link = false;         // drawn as a link; a click follows it (CBrowse::LinkClicked)
  bool handCursor = false;   // the hand cursor over the cell
  int icon = 0;              // an icon id before the text (0: none)
};

// One entry of a combo column.
struct ComboItem {
  std::string value;  // what is stored
  std::string label;  // what is shown
  int icon = 0;       // icon id, 0 for none
};

class CBrowseField {
 public:
  CBrowseField(std::string fieldName, std::string caption, FieldKind kind = FieldKind::Text, unsigned flags = 0,
               int width = 0);
  virtual ~CBrowseField() = default;

  const std::string& GetFieldName() const { return fieldName_; }
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  FieldKind GetKind() const { return kind_; }
  unsigned GetFlags() const { return flags_; }
  void SetFlags(unsigned flags) { flags_ = flags; }
  bool Has(unsigned flag) const { return (flags_ & flag) != 0; }
  // Width in characters; 0 lets the grid choose from the field's width.
  int GetWidth() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  int GetHeaderIcon() const { return headerIcon_; }
  void SetHeaderIcon(int icon) { headerIcon_ = icon; }

  // The items of a combo column, in list order.
  const std::vector<ComboItem>& GetItems() const { return items_; }
  void SetItems(std::vector<ComboItem> items) { items_ = std::move(items); }
  void AddItem(ComboItem item) { items_.push_back(std::move(item)); }
  // The item whose value is `value` (blanks trimmed, without regard to case); null when none.
  const ComboItem* FindItem(const std::string& value) const;

  // --- Hooks (the current record of `data` is the cell's record) -----------
  // The text the cell shows.
  virtual std::string GetText(CDataSet& data) const;
  // The cell's whole text, for export and the clipboard: what GetText shows,
  // except that a memo keeps every line (GetText shows only the first).
  virtual std::string GetWholeText(CDataSet& data) const;
  // The text an in-place editor starts from (the stored value, trimmed; a
  // date as "YYYY-MM-DD", a date-time in local time).
  virtual std::string GetEditText(CDataSet& data) const;
  // The text to store for what the editor gives back (the inverse of
  // GetEditText).
  virtual std::string ToStoredText(const std::string& editText) const;
  virtual SortKey GetSortKey(CDataSet& data) const;
  // The grid orders its rows between these two calls: a field whose sort key
  // looks something up may keep what it found until the ordering ends.
  virtual void BeginOrdering() const {}
  virtual void EndOrdering() const {}
  // Holds still, while the returned object lives, the tables this column
  // reads besides the grid's own (see CDataSet::HoldReads); null for none.
  virtual std::shared_ptr<void> HoldReads() const { return nullptr; }
  // The heading of the group that a row with this value belongs to.
  virtual std::string GetGroupText(CDataSet& data) const { return GetText(data); }
  virtual CellStyle GetCellStyle(CDataSet& data, const CBrowse& grid) const;
  // The tooltip shown when the mouse rests on the cell; empty for none.
  virtual std::string GetTooltip(CDataSet& data) const;
  // What shows when the mouse has rested on the cell for `elapsedMs`: the
  // tooltip once kHoverDelayMs have passed, nothing before or when it is empty.
  virtual std::optional<std::string> GetHoverText(CDataSet& data, long elapsedMs) const;
  // Extra list items the column wants for this value (for example a removed
  // user's id, so that it can be shown and kept); called before the editor opens.
  virtual void PrepareList(CDataSet&) {}

 protected:
  std::string RawText(CDataSet& data) const;

 private:
  std::string fieldName_;
  std::string caption_;
  FieldKind kind_;
  unsigned flags_;
  int width_;
  int headerIcon_ = 0;
  std::vector<ComboItem> items_;
};

}  // namespace grid
