// The grid's order: the data set's filter, the sort and grouping strings,
// and the refresh that reads the rows in that order.
#include <algorithm>

#include "grid/browse.h"
#include "grid/callback.h"
#include "grid/data_set.h"
#include "platform/ascii_case.h"

namespace grid {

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

}  // namespace grid
