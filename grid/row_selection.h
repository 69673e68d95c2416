#pragma once
// The selected rows of a grid, by display position (one bit a row), with the
// anchor that a shift-click or shift-move extends from.

#include <vector>

namespace grid {

class RowSelection {
 public:
  void Reset(long rows);  // nothing selected, no anchor
  long Rows() const { return static_cast<long>(bits_.size()); }

  // A plain click: only `position`; control: toggles it; shift: the range
  // from the anchor (control keeps what was selected besides).
  void Click(long position, bool shift, bool control);
  void SelectAll();
  void Clear();
  void Set(long position, bool selected);
  bool IsSelected(long position) const;
  long Count() const { return count_; }
  long Anchor() const { return anchor_; }
  // Selected positions, ascending.
  std::vector<long> Positions() const;
  // After rows [position, position + 1) went away.
  void Erase(long position);
  void Insert(long position);

 private:
  void SelectRange(long from, long to);
  std::vector<bool> bits_;
  long count_ = 0;
  long anchor_ = -1;
};

}  // namespace grid
