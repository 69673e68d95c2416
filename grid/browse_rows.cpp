// The grid's rows by display position, its groups and the insert row.
#include <algorithm>

#include "grid/browse.h"
#include "grid/data_set.h"

namespace grid {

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

}  // namespace grid
