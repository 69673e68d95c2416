#include "grid/browse.h"

#include <algorithm>

#include "grid/callback.h"
#include "grid/data_set.h"
#include "platform/ascii_case.h"

namespace grid {

namespace {

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

CBrowse::CBrowse() = default;

CBrowse::~CBrowse() {
  if (data_ && data_->GetCallback() == callback_.get()) data_->SetCallback(nullptr);
}

void CBrowse::SetDataSet(CDataSet* data, bool refresh) {
  if (data_ && data_->GetCallback() == callback_.get()) data_->SetCallback(nullptr);
  data_ = data;
  if (data_ && callback_) data_->SetCallback(callback_.get());
  if (refresh) Refresh();
}

void CBrowse::SetCallback(std::unique_ptr<CCallback> callback) {
  if (data_ && data_->GetCallback() == callback_.get()) data_->SetCallback(nullptr);
  callback_ = std::move(callback);
  if (data_) data_->SetCallback(callback_.get());
}

void CBrowse::AddObserver(BrowseObserver* observer) { observers_.push_back(observer); }
void CBrowse::RemoveObserver(BrowseObserver* observer) { std::erase(observers_, observer); }
void CBrowse::NotifyReset() {
  for (BrowseObserver* o : observers_) o->RowsReset();
}
void CBrowse::NotifyChanged(long first, long last) {
  for (BrowseObserver* o : observers_) o->RowsChanged(first, last);
}
void CBrowse::NotifyCurrent() {
  for (BrowseObserver* o : observers_) o->CurrentChanged();
}

// --- Columns ---------------------------------------------------------------

CBrowseField* CBrowse::AddField(std::unique_ptr<CBrowseField> field) {
  fields_.push_back(std::move(field));
  if (!fields_.back()->Has(kFieldHidden)) visible_.push_back(static_cast<int>(fields_.size()) - 1);
  return fields_.back().get();
}

CBrowseField* CBrowse::GetField(int index) const {
  return index >= 0 && index < GetFieldCount() ? fields_[index].get() : nullptr;
}

CBrowseField* CBrowse::FindField(std::string_view fieldName) const {
  for (const auto& field : fields_)
    if (platform::EqualsIgnoringAsciiCase(field->GetFieldName(), fieldName)) return field.get();
  return nullptr;
}

void CBrowse::SetVisibleColumns(std::string_view columns) {
  visible_.clear();
  std::vector<std::string> keys = ParseColumnList(columns);
  if (keys.empty()) {
    for (int i = 0; i < GetFieldCount(); ++i)
      if (!fields_[i]->Has(kFieldHidden)) visible_.push_back(i);
  }
  for (const std::string& key : keys) {
    for (int i = 0; i < GetFieldCount(); ++i) {
      if (!fields_[i]->Has(kFieldHidden) && platform::EqualsIgnoringAsciiCase(fields_[i]->GetFieldName(), key) &&
          std::find(visible_.begin(), visible_.end(), i) == visible_.end()) {
        visible_.push_back(i);
        break;
      }
    }
  }
  currentColumn_ = std::clamp(currentColumn_, 0, std::max(0, GetColumnCount() - 1));
  NotifyReset();
}

std::string CBrowse::GetVisibleColumns() const {
  std::string text;
  for (int i : visible_) text += fields_[i]->GetFieldName() + ";";
  return text;
}

CBrowseField* CBrowse::GetColumn(int column) const {
  return column >= 0 && column < GetColumnCount() ? fields_[visible_[column]].get() : nullptr;
}

// --- Filter, sort, grouping ------------------------------------------------

bool CBrowse::SetFilter(std::string_view filter, std::string& error) {
  if (!data_) {
    error = "the grid has no data";
    return false;
  }
  if (!data_->SetFilter(filter, error)) return false;
  filterSet_ = true;
  return Refresh();
}

const std::string* CBrowse::GetProcessFilter() const {
  return filterSet_ && data_ ? &data_->GetFilter() : nullptr;
}

void CBrowse::SetSortFields(std::string_view text) {
  sort_ = ParseSortFields(text);
  Refresh();
}

void CBrowse::SetGroupFields(std::string_view text) {
  group_ = ParseSortFields(text);
  Refresh();
}

void CBrowse::SetSortAndGroupFields(std::string_view sort, std::string_view group) {
  sort_ = ParseSortFields(sort);
  group_ = ParseSortFields(group);
  Refresh();
}

void CBrowse::ClearSortColumns() {
  sort_.clear();
  Refresh();
}

std::vector<OrderLevel> CBrowse::Levels(const std::vector<SortField>& fields) {
  std::vector<OrderLevel> levels;
  for (const SortField& sortField : fields) {
    const CBrowseField* field = FindField(sortField.key);
    if (!field) {
      for (const auto& extra : extraFields_)
        if (platform::EqualsIgnoringAsciiCase(extra->GetFieldName(), sortField.key)) field = extra.get();
    }
    if (!field && data_ && data_->HasField(sortField.key)) {
      // A key without a column sorts by the table's field as it is stored.
      extraFields_.push_back(std::make_unique<CBrowseField>(sortField.key, sortField.key));
      field = extraFields_.back().get();
    }
    if (field) levels.push_back({field, sortField.descending});
  }
  return levels;
}

std::shared_ptr<void> CBrowse::HoldReads() const {
  auto holds = std::make_shared<std::vector<std::shared_ptr<void>>>();
  if (data_) holds->push_back(data_->HoldReads());
  for (int field : visible_) holds->push_back(fields_[field]->HoldReads());
  return holds;
}

CBrowse::RefreshDeferral::~RefreshDeferral() {
  if (--grid_.refreshDeferrals_ == 0 && grid_.refreshDeferred_) grid_.Refresh();
}

bool CBrowse::Refresh() {
  if (refreshDeferrals_ > 0) {
    refreshDeferred_ = true;
    return true;
  }
  refreshDeferred_ = false;
  newRow_.clear();
  if (!data_) {
    order_ = RowOrder{};
    selection_.Reset(0);
    current_ = HasInsertRow() ? kInsertRow : kNoRow;
    NotifyReset();
    return true;
  }
  long currentRecord = GetCurrentRecord();
  std::vector<long> selected = GetSelectedRecords();
  RowOrder order;
  std::string error;
  std::vector<OrderLevel> groups = groupingEnabled_ ? Levels(group_) : std::vector<OrderLevel>{};
  if (!BuildRowOrder(*data_, groups, Levels(sort_), order, error)) {
    error_ = error;
    return false;
  }
  // Group open states survive a refresh by heading.
  std::map<std::pair<int, std::string>, bool> open;
  for (const GroupNode& g : order_.groups) open[{g.level, g.text}] = g.open;
  order_ = std::move(order);
  for (GroupNode& g : order_.groups) {
    auto it = open.find({g.level, g.text});
    if (it != open.end()) g.open = it->second;
  }
  selection_.Reset(GetRowCount());
  for (long record : selected) selection_.Set(PositionOf(record), true);
  current_ = currentRecord > 0 ? PositionOf(currentRecord) : kNoRow;
  if (current_ == kNoRow) current_ = GetRowCount() > 0 ? 0 : (HasInsertRow() ? kInsertRow : kNoRow);
  if (current_ >= 0) MakeRecordCurrent(current_);
  error_.clear();
  NotifyReset();
  return true;
}

void CBrowse::RefreshRecord(long record) {
  if (!data_) return;
  if (IsGrouped()) {
    Refresh();
    return;
  }
  const long currentRecord = GetCurrentRecord();
  const long position = PositionOf(record);
  const bool selected = position != kNoRow && selection_.IsSelected(position);
  if (position != kNoRow) {
    order_.records.erase(order_.records.begin() + position);
    selection_.Erase(position);
  }
  long place = kNoRow;
  if (data_->GoToRecord(record) && data_->CurrentMatchesFilter()) {
    place = InsertPosition(*data_, Levels(sort_), order_.records, record);
    order_.records.insert(order_.records.begin() + place, static_cast<std::uint32_t>(record));
    selection_.Insert(place);
    selection_.Set(place, selected);
  }
  // The current record keeps its row wherever it went; when it left the
  // filter, the row that took its place becomes current.
  if (currentRecord > 0) {
    long now = PositionOf(currentRecord);
    if (now != kNoRow) current_ = now;
    else if (GetRowCount() > 0) current_ = std::clamp(position, 0L, GetRowCount() - 1);
    else current_ = HasInsertRow() ? kInsertRow : kNoRow;
  }
  if (current_ == kNoRow && GetRowCount() > 0) current_ = 0;
  if (current_ >= 0) MakeRecordCurrent(current_);
  // A record that kept its place only needs its texts redrawn.
  if (place != kNoRow && place == position) NotifyChanged(position, position);
  else NotifyReset();
}

void CBrowse::OnGridMessage(unsigned message, unsigned long wParam) {
  if (message == kMsgRefresh && wParam != 0) Refresh();
  if (message == kMsgDeactivate) newRow_.clear();
}

// --- Rows ------------------------------------------------------------------

long CBrowse::GetRecordAt(long position) const {
  if (position == kInsertRow) return 0;
  return position >= 0 && position < GetRowCount() ? static_cast<long>(order_.records[position]) : -1;
}

long CBrowse::PositionOf(long record) const {
  if (record <= 0) return kNoRow;
  auto it = std::find(order_.records.begin(), order_.records.end(), static_cast<std::uint32_t>(record));
  return it == order_.records.end() ? kNoRow : static_cast<long>(it - order_.records.begin());
}

void CBrowse::SetGroupOpen(int group, bool open) {
  if (group < 0 || group >= static_cast<int>(order_.groups.size())) return;
  order_.groups[group].open = open;
  if (!open && current_ >= 0 && !IsPositionVisible(current_)) {
    current_ = order_.groups[group].first;
    while (current_ >= 0 && !IsPositionVisible(current_)) current_ = StepVisible(current_, -1);
  }
  NotifyReset();
}

long CBrowse::LeafGroupOf(long position) const {
  // Walk down from the top: each level's groups are in position order.
  const std::vector<int>* level = &order_.topGroups;
  long found = -1;
  while (level && !level->empty()) {
    auto it = std::upper_bound(level->begin(), level->end(), position,
                               [&](long p, int g) { return p < order_.groups[g].first; });
    if (it == level->begin()) break;
    found = *(it - 1);
    level = &order_.groups[found].children;
  }
  return found;
}

bool CBrowse::IsPositionVisible(long position) const {
  if (position == kInsertRow) return HasInsertRow();
  if (position < 0 || position >= GetRowCount()) return false;
  for (long g = LeafGroupOf(position); g >= 0; g = order_.groups[g].parent)
    if (!order_.groups[g].open) return false;
  return true;
}

std::string CBrowse::GetGroupHeading(int group) const {
  if (group < 0 || group >= static_cast<int>(order_.groups.size())) return {};
  const GroupNode& node = order_.groups[group];
  std::string caption;
  if (node.level < static_cast<int>(group_.size())) {
    const CBrowseField* field = FindField(group_[node.level].key);
    caption = field ? field->GetCaption() : group_[node.level].key;
  }
  std::string value = node.text.empty() ? "(none)" : node.text;
  return caption + ": " + value + " (" + std::to_string(node.count) + (node.count == 1 ? " item)" : " items)");
}

long CBrowse::StepVisible(long position, int step) const {
  long p = position + step;
  while (p >= 0 && p < GetRowCount() && !IsPositionVisible(p)) p += step;
  if (p < 0 || p >= GetRowCount()) return kNoRow;
  return p;
}

// --- Insert row ---------------------------------------------------------------

void CBrowse::SetNewRowValue(int column, std::string editText) { newRow_[column] = std::move(editText); }

std::string CBrowse::GetNewRowValue(int column) const {
  auto it = newRow_.find(column);
  return it == newRow_.end() ? std::string() : it->second;
}

void CBrowse::DeleteRecordBuffer(int) {
  newRow_.clear();
  if (data_) data_->CancelAppend();
  NotifyChanged(kInsertRow, kInsertRow);
}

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

// --- Editability -------------------------------------------------------------

bool CBrowse::IsLineReadOnly(long long) { return false; }

bool CBrowse::IsNonEditable(long long record, CBrowseField* field) {
  if (readOnly_ || !field || field->Has(kFieldReadOnly)) return true;
  if (record > 0 && IsLineReadOnly(record)) return true;
  return nonEditable_ && nonEditable_(record, field, data_) != 0;
}

bool CBrowse::IsCellEditable(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field || !data_) return false;
  if (position == kInsertRow) return HasInsertRow() && !IsNonEditable(0, field);
  if (!MakeRecordCurrent(position)) return false;
  return !IsNonEditable(GetRecordAt(position), field);
}

// --- Cells -----------------------------------------------------------------

std::string CBrowse::GetCellText(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field) return {};
  if (position == kInsertRow) {
    auto it = newRow_.find(column);
    return it == newRow_.end() ? std::string() : it->second;
  }
  return MakeRecordCurrent(position) ? field->GetText(*data_) : std::string();
}

std::string CBrowse::GetCellWholeText(long position, int column) {
  CBrowseField* field = GetColumn(column);
  if (!field || position < 0) return {};
  if (!MakeRecordCurrent(position)) return {};
  // Line breaks as LF alone, as spreadsheets and other programs take them.
  std::string text = field->GetWholeText(*data_);
  std::string out;
  out.reserve(text.size());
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
    return !v.empty() && (v[0] == 'T' || v[0] == 't');
  }
  return MakeRecordCurrent(position) && data_->GetFieldLogical(field->GetFieldName());
}

// --- Find ------------------------------------------------------------------

long CBrowse::Find(std::string_view text, long from, bool forward, int column) {
  long rows = GetRowCount();
  if (rows == 0 || text.empty()) return kNoRow;
  std::string wanted = Folded(text);
  long start = from < 0 ? (forward ? -1 : rows) : from;
  for (long i = 1; i <= rows; ++i) {
    long p = ((start + (forward ? i : -i)) % rows + rows) % rows;
    for (int c = column < 0 ? 0 : column; c < (column < 0 ? GetColumnCount() : column + 1); ++c) {
      if (Folded(GetCellText(p, c)).find(wanted) != std::string::npos) return p;
    }
  }
  return kNoRow;
}

long CBrowse::FindNext(std::string_view text, bool forward, int column) {
  const long found = Find(text, current_, forward, column);
  if (found == kNoRow) return kNoRow;
  // A row found inside closed groups opens them.
  for (long g = LeafGroupOf(found); g >= 0; g = order_.groups[g].parent)
    if (!order_.groups[g].open) SetGroupOpen(static_cast<int>(g), true);
  ClickRow(found, false, false);
  return found;
}

std::optional<std::string> CBrowse::HoverAt(long position, int column, long nowMs) {
  if (position != hoverPosition_ || column != hoverColumn_) {
    hoverPosition_ = position;
    hoverColumn_ = column;
    hoverSince_ = nowMs;
  }
  CBrowseField* field = GetColumn(column);
  if (!field || position < 0 || position >= GetRowCount() || !MakeRecordCurrent(position)) return std::nullopt;
  return field->GetHoverText(*data_, nowMs - hoverSince_);
}

// --- Commands --------------------------------------------------------------

bool CBrowse::ExecuteCommand(unsigned id) {
  CommandTarget* target = commands_.Find(id);
  if (target && target->OnCommand(id)) return true;
  return OnCommand(id);
}

CommandUI CBrowse::UpdateCommand(unsigned id) {
  CommandUI ui;
  CommandTarget* target = commands_.Find(id);
  if (target && target->OnUpdateCommand(id, ui)) return ui;
  if (!OnUpdateCommand(id, ui)) ui.enabled = false;
  return ui;
}

void CBrowse::AddBodyMenuItems(Menu& menu, int) {
  menu.push_back({ID_EDIT_CUT, "Cu&t", {}});
  menu.push_back({ID_EDIT_COPY, "&Copy", {}});
  menu.push_back({ID_EDIT_PASTE, "&Paste", {}});
  menu.push_back({});
  menu.push_back({ID_EDIT_DELETE_LINE, "&Delete", {}});
  menu.push_back({ID_EDIT_SELECT_ALL, "Select &All", {}});
  menu.push_back({});
  menu.push_back({0, "E&xport", {{ID_EXPORT_CSV, "To &CSV...", {}}, {ID_EXPORT_EXCEL, "To &Excel Workbook...", {}}}});
}

void CBrowse::AddMenuItems(Menu& menu) { AddBodyMenuItems(menu, 0); }

bool CBrowse::IsFieldSelectOnly() {
  CBrowseField* field = GetColumn(currentColumn_);
  return field && field->Has(kFieldSelectOnly);
}

bool CBrowse::OnCommand(unsigned id) {
  switch (id) {
    case ID_EDIT_COPY: CopyRecords(); return true;
    case ID_EDIT_CUT: CutRecords(); return true;
    case ID_EDIT_PASTE: PasteRecords(); return true;
    case ID_EDIT_DELETE_LINE:
      if (!readOnly_) DeleteSelectedRows();
      return true;
    case ID_EDIT_SELECT_ALL: SelectAll(); return true;
    case ID_EDIT_FIND:
      for (BrowseObserver* o : observers_) o->FindRequested();
      return true;
    case ID_EDIT_CLEAR:
      if (current_ >= 0 && IsCellEditable(current_, currentColumn_)) SetCellText(current_, currentColumn_, "");
      return true;
    default: return false;
  }
}

bool CBrowse::OnUpdateCommand(unsigned id, CommandUI& ui) {
  bool rows = GetRowCount() > 0 && (selection_.Count() > 0 || current_ >= 0);
  switch (id) {
    case ID_EDIT_COPY: ui.enabled = rows && clipboardWriter_ != nullptr; return true;
    case ID_EDIT_CUT: ui.enabled = rows && !readOnly_ && clipboardWriter_ != nullptr; return true;
    case ID_EDIT_PASTE: ui.enabled = !readOnly_ && clipboardReader_ != nullptr; return true;
    case ID_EDIT_DELETE_LINE: ui.enabled = rows && !readOnly_; return true;
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_FIND: ui.enabled = GetRowCount() > 0; return true;
    case ID_EDIT_CLEAR: ui.enabled = !readOnly_ && current_ >= 0 && IsCellEditable(current_, currentColumn_); return true;
    case ID_EXPORT_CSV:
    case ID_EXPORT_EXCEL: ui.enabled = GetColumnCount() > 0; return true;
    default: return false;
  }
}

void CBrowse::SetClipboard(ClipboardWriter writer, ClipboardReader reader) {
  clipboardWriter_ = std::move(writer);
  clipboardReader_ = std::move(reader);
}

}  // namespace grid
