// The grid's rows by display position, its groups and the insert row.
#include "grid/browse.h"
#include "grid/data_set.h"

namespace grid {

// --- Rows ------------------------------------------------------------------

long CBrowse::GetRecordAt(long position) const {
  // The insert row has no record yet, so it maps to 0, which MakeRecordCurrent treats as no
  // record.
  if (position == kInsertRow) return 0;
  return rows_.RecordAt(position);
}

void CBrowse::SetGroupOpen(int group, bool open) {
  // Group indexes out of range are ignored.
  if (group < 0 || group >= static_cast<int>(rows_.Groups().size())) return;
  rows_.SetGroupOpen(group, open);
  long& current = current_.position;
  // When closing a group hides the current row, the current row moves to the group's first
  // position. It then steps back until it reaches a visible position or leaves the rows.
  if (!open && current >= 0 && !IsPositionVisible(current)) {
    current = rows_.Groups()[group].first;
    while (current >= 0 && !IsPositionVisible(current)) current = StepVisible(current, -1);
  }
  NotifyReset();
}

bool CBrowse::IsPositionVisible(long position) const {
  if (position == kInsertRow) return HasInsertRow();
  return rows_.IsVisible(position);
}

std::string CBrowse::GetGroupHeading(int group) const {
  if (group < 0 || group >= static_cast<int>(rows_.Groups().size())) return {};
  const GroupNode& node = rows_.Groups()[group];
  const std::vector<SortField>& levels = orderSettings_.group;
  std::string caption;
  // A level beyond the grouping fields gives an empty caption, and a key with no matching field
  // shows the key itself.
  if (node.level < static_cast<int>(levels.size())) {
    const CBrowseField* field = FindField(levels[node.level].key);
    caption = field ? field->GetCaption() : levels[node.level].key;
  }
  std::string value = node.text.empty() ? "(none)" : node.text;
  // Example: caption Status, value Open and count 3 give "Status: Open (3 items)". An empty value
  // shows "(none)", and a count of 1 says "item".
  return caption + ": " + value + " (" + std::to_string(node.count) + (node.count == 1 ? " item)" : " items)");
}

// --- Insert row ---------------------------------------------------------------

void CBrowse::DeleteRecordBuffer(int) {
  // Discards the typed row, cancels the data set's pending append and redraws only the insert row;
  // the argument is not used.
  insertRow_.Drop();
  if (data_) data_->CancelAppend();
  NotifyChanged(kInsertRow, kInsertRow);
}

}  // namespace grid
