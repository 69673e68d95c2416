#pragma once
// The rows of a grid in display order: the record numbers that the data set's
// filter selects, ordered by the grouping levels, then the sort levels, then
// record number; and the groups as a tree of slices of that order. Only
// record numbers stay (4 bytes a row); the sort keys live while the order is
// built. Records are read once each, as the data set walks them.

#include <cstdint>
#include <string>
#include <vector>

namespace grid {

class CDataSet;
class CBrowseField;

struct OrderLevel {
  const CBrowseField* field;
  bool descending = false;
};

// A group: the rows [first, first + count) of the order that share the
// values of the grouping levels up to `level`.
struct GroupNode {
  std::string text;           // heading: the group value's text
  int level = 0;              // 0 for the outermost grouping level
  long first = 0;
  long count = 0;
  int parent = -1;            // index of the enclosing group, -1 at the top
  int rowInParent = 0;        // place among the parent's children (or the top groups)
  std::vector<int> children;  // subgroups; empty for the innermost level
  bool open = true;
};

struct RowOrder {
  std::vector<std::uint32_t> records;
  std::vector<GroupNode> groups;
  std::vector<int> topGroups;  // groups of level 0, in order
};

// Builds the order. False, with `error` set, when the data set cannot be read.
bool BuildRowOrder(CDataSet& data, const std::vector<OrderLevel>& groupLevels,
                   const std::vector<OrderLevel>& sortLevels, RowOrder& order, std::string& error);

// Where a record with these keys goes among `order.records` (ungrouped only):
// the position that keeps the order. Makes each compared record current.
long InsertPosition(CDataSet& data, const std::vector<OrderLevel>& sortLevels,
                    const std::vector<std::uint32_t>& records, long record);

}  // namespace grid
