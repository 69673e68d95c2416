#pragma once
// The rows a grid shows: the record of each display position, the groups over
// them with their open and closed state, and which positions a closed group
// hides. Built by BuildRowOrder (grid/row_order.h); kept in step by hand when
// one record moves or rows are deleted.

#include <cstdint>
#include <string>
#include <vector>

#include "grid/row_order.h"

namespace grid {

class ShownRows {
 public:
  long Count() const { return static_cast<long>(order_.records.size()); }
  // The record at a position 0 .. Count()-1; -1 out of range.
  long RecordAt(long position) const;
  // The position of a record; kNoRow when it is not shown.
  long PositionOf(long record) const;
  const std::vector<std::uint32_t>& Records() const { return order_.records; }

  bool IsGrouped() const { return !order_.groups.empty(); }
  const std::vector<GroupNode>& Groups() const { return order_.groups; }
  const std::vector<int>& TopGroups() const { return order_.topGroups; }
  // The innermost group that holds `position`; -1 when none.
  long LeafGroupOf(long position) const;
  // False for a position out of range or inside a closed group.
  bool IsVisible(long position) const;
  // The next position from `position` (step +1 or -1) that no closed group
  // hides; kNoRow when there is none. Start at -1 or Count() for the first or last.
  long StepVisible(long position, int step) const;
  // Opens or closes a group (ignored when out of range).
  void SetGroupOpen(int group, bool open);

  // Takes a new order; a group keeps its open state when one of the same level
  // and heading was there before.
  void Replace(RowOrder order);
  void Clear() { order_ = RowOrder{}; }
  // One record's row goes away, or a record is shown at `position` (ungrouped only).
  void Erase(long position);
  void Insert(long position, long record);

 private:
  RowOrder order_;
};

}  // namespace grid
