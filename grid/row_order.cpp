#include "grid/row_order.h"

#include <algorithm>
#include <numeric>

#include "grid/browse_field.h"
#include "grid/data_set.h"

namespace grid {

namespace {

struct Keys {
  std::vector<std::uint32_t> records;
  std::vector<SortKey> keys;  // levels per record, record after record
  std::size_t levels = 0;
  const SortKey& At(std::size_t row, std::size_t level) const { return keys[row * levels + level]; }
};

// Splits rows [first, last) of the sorted order at changes of level `level`.
void BuildGroups(CDataSet& data, const Keys& keys, const std::vector<std::size_t>& sorted,
                 const std::vector<OrderLevel>& groupLevels, std::size_t level, long first, long last, int parent,
                 RowOrder& order) {
  auto siblings = [&]() -> std::vector<int>& { return parent < 0 ? order.topGroups : order.groups[parent].children; };
  long start = first;
  while (start < last) {
    long end = start + 1;
    while (end < last && CompareSortKeys(keys.At(sorted[start], level), keys.At(sorted[end], level)) == 0) ++end;
    GroupNode node;
    node.level = static_cast<int>(level);
    node.first = start;
    node.count = end - start;
    node.parent = parent;
    node.rowInParent = static_cast<int>(siblings().size());
    if (data.GoToRecord(order.records[start])) node.text = groupLevels[level].field->GetGroupText(data);
    int index = static_cast<int>(order.groups.size());
    order.groups.push_back(std::move(node));
    siblings().push_back(index);  // looked up again: the groups vector may have moved
    if (level + 1 < groupLevels.size())
      BuildGroups(data, keys, sorted, groupLevels, level + 1, start, end, index, order);
    start = end;
  }
}

}  // namespace

bool BuildRowOrder(CDataSet& data, const std::vector<OrderLevel>& groupLevels,
                   const std::vector<OrderLevel>& sortLevels, RowOrder& order, std::string& error) {
  std::vector<OrderLevel> levels = groupLevels;
  levels.insert(levels.end(), sortLevels.begin(), sortLevels.end());
  Keys keys;
  keys.levels = levels.size();
  bool ok = data.ForEachRecord(
      [&](long record) {
        keys.records.push_back(static_cast<std::uint32_t>(record));
        for (const OrderLevel& level : levels) keys.keys.push_back(level.field->GetSortKey(data));
        return true;
      },
      error);
  if (!ok) return false;

  std::vector<std::size_t> sorted(keys.records.size());
  std::iota(sorted.begin(), sorted.end(), std::size_t{0});
  if (!levels.empty()) {
    // The walk visits records in record order, so a stable sort keeps record
    // order among equal keys.
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
      for (std::size_t l = 0; l < levels.size(); ++l) {
        int c = CompareSortKeys(keys.At(a, l), keys.At(b, l));
        if (c != 0) return levels[l].descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  order = RowOrder{};
  order.records.reserve(sorted.size());
  for (std::size_t i : sorted) order.records.push_back(keys.records[i]);
  if (!groupLevels.empty())
    BuildGroups(data, keys, sorted, groupLevels, 0, 0, static_cast<long>(sorted.size()), -1, order);
  return true;
}

long InsertPosition(CDataSet& data, const std::vector<OrderLevel>& sortLevels,
                    const std::vector<std::uint32_t>& records, long record) {
  if (sortLevels.empty() || !data.GoToRecord(record)) {
    // Record order: after every lower record number.
    return std::lower_bound(records.begin(), records.end(), static_cast<std::uint32_t>(record)) - records.begin();
  }
  std::vector<SortKey> wanted;
  for (const OrderLevel& level : sortLevels) wanted.push_back(level.field->GetSortKey(data));
  long low = 0, high = static_cast<long>(records.size());
  while (low < high) {
    long mid = (low + high) / 2;
    bool before = false;  // records[mid] goes before `record`
    if (data.GoToRecord(records[mid])) {
      int c = 0;
      for (std::size_t l = 0; l < sortLevels.size() && c == 0; ++l) {
        c = CompareSortKeys(sortLevels[l].field->GetSortKey(data), wanted[l]);
        if (sortLevels[l].descending) c = -c;
      }
      before = c < 0 || (c == 0 && static_cast<long>(records[mid]) < record);
    }
    if (before) low = mid + 1;
    else high = mid;
  }
  return low;
}

}  // namespace grid
