// The grid's order: the data set's filter, the sort and grouping strings,
// and the refresh that reads the rows in that order.
#include <algorithm>

#include "grid/browse.h"
#include "grid/callback.h"
#include "grid/data_set.h"

namespace grid {

// --- Filter, sort, grouping ------------------------------------------------

bool CBrowse::SetFilter(std::string_view filter, std::string& error) {
  // Without a data set nothing is filtered; the error text is the only report, and no setting
  // changes.
  if (!data_) {
    error = "the grid has no data";
    return false;
  }
  // The filter is marked as set only after the data set accepts it, so GetProcessFilter never
  // reports a refused filter. The result is then Refresh's own, which is false when the rows
  // cannot be read in the new order.
  if (!data_->SetFilter(filter, error)) return false;
  orderSettings_.filterSet = true;
  return Refresh();
}

const std::string* CBrowse::GetProcessFilter() const {
  // Null until SetFilter has succeeded, even if the data set already holds a filter.
  return orderSettings_.filterSet && data_ ? &data_->GetFilter() : nullptr;
}

void CBrowse::SetSortFields(std::string_view text) {
  orderSettings_.sort = ParseSortFields(text);
  Refresh();
}

void CBrowse::SetGroupFields(std::string_view text) {
  orderSettings_.group = ParseSortFields(text);
  Refresh();
}

// Both strings are set before a single Refresh, where calling SetSortFields and SetGroupFields
// would refresh twice.
void CBrowse::SetSortAndGroupFields(std::string_view sort, std::string_view group) {
  orderSettings_.sort = ParseSortFields(sort);
  orderSettings_.group = ParseSortFields(group);
  Refresh();
}

void CBrowse::ClearSortColumns() {
  orderSettings_.sort.clear();
  Refresh();
}

// Each key is looked up among the columns, and a key with no column is skipped silently, so there
// can be fewer levels than fields.
std::vector<OrderLevel> CBrowse::Levels(const std::vector<SortField>& fields) {
  std::vector<OrderLevel> levels;
  for (const SortField& sortField : fields) {
    const CBrowseField* field = columns_.ForSortKey(sortField.key, data_);
    if (field) levels.push_back({field, sortField.descending});
  }
  return levels;
}

std::shared_ptr<void> CBrowse::HoldReads() const {
  // The data set's hold and each column's hold go into one shared vector, so they all last as long
  // as the returned pointer and are released together. Columns with nothing to hold add null
  // entries.
  auto holds = std::make_shared<std::vector<std::shared_ptr<void>>>();
  if (data_) holds->push_back(data_->HoldReads());
  for (int column = 0; column < GetColumnCount(); ++column) holds->push_back(GetColumn(column)->HoldReads());
  return holds;
}

CBrowse::RefreshDeferral::~RefreshDeferral() {
  OrderSettings& settings = grid_.orderSettings_;
  // Only the last deferral to end refreshes, and only if a refresh was asked for in the meantime,
  // so nested deferrals give a single refresh.
  if (--settings.refreshDeferrals == 0 && settings.refreshDeferred) grid_.Refresh();
}

bool CBrowse::Refresh() {
  // While refreshes are deferred, a call only notes that one is wanted and reports success.
  if (orderSettings_.refreshDeferrals > 0) {
    orderSettings_.refreshDeferred = true;
    return true;
  }
  orderSettings_.refreshDeferred = false;
  insertRow_.Drop();
  if (!data_) {
    rows_.Clear();
    selection_.Reset(0);
    current_.position = HasInsertRow() ? kInsertRow : kNoRow;
    NotifyReset();
    return true;
  }
  // The current and selected rows are kept by record number, because their positions change when
  // the rows are reordered.
  long currentRecord = GetCurrentRecord();
  std::vector<long> selected = GetSelectedRecords();
  RowOrder order;
  std::string error;
  // With grouping disabled, no group levels are used, but the group fields stay stored for when
  // grouping is enabled again.
  std::vector<OrderLevel> groups =
      orderSettings_.groupingEnabled ? Levels(orderSettings_.group) : std::vector<OrderLevel>{};
  if (!BuildRowOrder(*data_, groups, Levels(orderSettings_.sort), order, error)) {
    // On failure the old rows, selection and current row stay as they were, and the error is kept.
    error_ = error;
    return false;
  }
  // Group open states survive a refresh by heading.
  rows_.Replace(std::move(order));
  selection_.Reset(GetRowCount());
  for (long record : selected) selection_.Set(PositionOf(record), true);
  long& current = current_.position;
  // Example: if current record 42 now sits at position 7, row 7 is current. If 42 left the filter,
  // the first row becomes current, or the insert row when there are no rows.
  current = currentRecord > 0 ? PositionOf(currentRecord) : kNoRow;
  if (current == kNoRow) current = GetRowCount() > 0 ? 0 : (HasInsertRow() ? kInsertRow : kNoRow);
  // The data set is moved to the current row's record so that the column hooks read that record.
  if (current >= 0) MakeRecordCurrent(current);
  error_.clear();
  NotifyReset();
  return true;
}

void CBrowse::RefreshRecord(long record) {
  if (!data_) return;
  // In a grouped grid one record can change its group and the group counts, so the whole order is
  // rebuilt.
  if (IsGrouped()) {
    Refresh();
    return;
  }
  const long currentRecord = GetCurrentRecord();
  const long position = PositionOf(record);
  // The record's selection is read before its row is taken out, so it can be restored at the
  // record's new place.
  const bool selected = position != kNoRow && selection_.IsSelected(position);
  if (position != kNoRow) {
    rows_.Erase(position);
    selection_.Erase(position);
  }
  long place = kNoRow;
  // The record goes back into the rows only if it can still be reached and passes the filter;
  // otherwise it simply leaves the rows. Only the sort levels place it, since this grid has no
  // groups.
  if (data_->GoToRecord(record) && data_->CurrentMatchesFilter()) {
    place = InsertPosition(*data_, Levels(orderSettings_.sort), rows_.Records(), record);
    rows_.Insert(place, record);
    selection_.Insert(place);
    selection_.Set(place, selected);
  }
  // The current record keeps its row wherever it went; when it left the
  // filter, the row that took its place becomes current.
  long& current = current_.position;
  if (currentRecord > 0) {
    long now = PositionOf(currentRecord);
    if (now != kNoRow) current = now;
    else if (GetRowCount() > 0) current = std::clamp(position, 0L, GetRowCount() - 1);
    else current = HasInsertRow() ? kInsertRow : kNoRow;
  }
  // When no record was current before, the first row becomes current if there is one.
  if (current == kNoRow && GetRowCount() > 0) current = 0;
  if (current >= 0) MakeRecordCurrent(current);
  // A record that kept its place only needs its texts redrawn.
  if (place != kNoRow && place == position) NotifyChanged(position, position);
  else NotifyReset();
}

void CBrowse::OnGridMessage(unsigned message, unsigned long wParam) {
  // A refresh message whose wParam is 0 is ignored. Deactivation discards the typed but unsaved
  // insert row.
  if (message == kMsgRefresh && wParam != 0) Refresh();
  if (message == kMsgDeactivate) insertRow_.Drop();
}

}  // namespace grid
