/*
 * Answers position queries over a RowOrder: the record at a position, the position of a record by
 * linear search, and the innermost group holding a position, found by binary search down the group
 * tree. Visibility checks every enclosing group for a closed one, and Replace carries open states
 * over by level and heading.
 */
#include "grid/shown_rows.h"

#include <algorithm>
#include <map>
#include <utility>

#include "grid/row_position.h"

namespace grid {

long ShownRows::RecordAt(long position) const {
  return position >= 0 && position < Count() ? static_cast<long>(order_.records[position]) : -1;
}

long ShownRows::PositionOf(long record) const {
  // A record number of 0 or less answers kNoRow without searching.
  if (record <= 0) return kNoRow;
  auto it = std::find(order_.records.begin(), order_.records.end(), static_cast<std::uint32_t>(record));
  return it == order_.records.end() ? kNoRow : static_cast<long>(it - order_.records.begin());
}

long ShownRows::LeafGroupOf(long position) const {
  // Walk down from the top: each level's groups are in position order.
  const std::vector<int>* level = &order_.topGroups;
  long found = -1;
  while (level && !level->empty()) {
    // upper_bound finds the first group starting after the position, so the one before it holds
    // the position; with groups starting at 0, 5 and 9, position 6 picks the group at 5.
    auto it = std::upper_bound(level->begin(), level->end(), position,
                               [&](long p, int g) { return p < order_.groups[g].first; });
    // A position before this level's first group keeps the group found so far, or -1 at the top.
    if (it == level->begin()) break;
    found = *(it - 1);
    level = &order_.groups[found].children;
  }
  return found;
}

bool ShownRows::IsVisible(long position) const {
  if (position < 0 || position >= Count()) return false;
  for (long g = LeafGroupOf(position); g >= 0; g = order_.groups[g].parent)
    if (!order_.groups[g].open) return false;
  return true;
}

long ShownRows::StepVisible(long position, int step) const {
  long p = position + step;
  while (p >= 0 && p < Count() && !IsVisible(p)) p += step;
  if (p < 0 || p >= Count()) return kNoRow;
  return p;
}

void ShownRows::SetGroupOpen(int group, bool open) {
  if (group < 0 || group >= static_cast<int>(order_.groups.size())) return;
  order_.groups[group].open = open;
}

void ShownRows::Replace(RowOrder order) {
  std::map<std::pair<int, std::string>, bool> open;
  // Two old groups with the same level and heading share one entry, so the last one seen decides.
  for (const GroupNode& g : order_.groups) open[{g.level, g.text}] = g.open;
  order_ = std::move(order);
  for (GroupNode& g : order_.groups) {
    auto it = open.find({g.level, g.text});
    if (it != open.end()) g.open = it->second;
  }
}

// The position must be in 0..Count()-1; the group slices are not adjusted.
void ShownRows::Erase(long position) { order_.records.erase(order_.records.begin() + position); }

void ShownRows::Insert(long position, long record) {
  order_.records.insert(order_.records.begin() + position, static_cast<std::uint32_t>(record));
}

}  // namespace grid
