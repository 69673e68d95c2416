/*
 * Tracks the selection as one bit per display row, with a running count and the shift anchor;
 * every method that changes bits adjusts the count with them.
 */
#include "grid/row_selection.h"

#include <algorithm>

namespace grid {

void RowSelection::Reset(long rows) {
  bits_.assign(static_cast<std::size_t>(std::max(0L, rows)), false);
  count_ = 0;
  anchor_ = -1;
}

void RowSelection::Set(long position, bool selected) {
  // Out-of-range positions and unchanged bits return early, so count_ moves only when a bit really
  // flips.
  if (position < 0 || position >= Rows() || bits_[position] == selected) return;
  bits_[position] = selected;
  count_ += selected ? 1 : -1;
}

bool RowSelection::IsSelected(long position) const {
  return position >= 0 && position < Rows() && bits_[position];
}

void RowSelection::Clear() {
  std::fill(bits_.begin(), bits_.end(), false);
  count_ = 0;
}

void RowSelection::SelectAll() {
  std::fill(bits_.begin(), bits_.end(), true);
  count_ = Rows();
}

void RowSelection::SelectRange(long from, long to) {
  if (from > to) std::swap(from, to);
  for (long p = std::max(0L, from); p <= to && p < Rows(); ++p) Set(p, true);
}

void RowSelection::Click(long position, bool shift, bool control) {
  if (position < 0 || position >= Rows()) return;
  // A shift-click before any anchor exists falls through and acts as a plain or control click,
  // which sets the anchor.
  if (shift && anchor_ >= 0) {
    if (!control) Clear();
    SelectRange(anchor_, position);
    return;
  }
  if (control) {
    Set(position, !IsSelected(position));
  } else {
    Clear();
    Set(position, true);
  }
  // The shift branch returns before this line, so successive shift-clicks all extend from the same
  // anchor row.
  anchor_ = position;
}

std::vector<long> RowSelection::Positions() const {
  std::vector<long> out;
  out.reserve(static_cast<std::size_t>(count_));
  for (long p = 0; p < Rows() && static_cast<long>(out.size()) < count_; ++p)
    if (bits_[p]) out.push_back(p);
  return out;
}

void RowSelection::Erase(long position) {
  if (position < 0 || position >= Rows()) return;
  if (bits_[position]) --count_;
  bits_.erase(bits_.begin() + position);
  if (anchor_ == position) anchor_ = -1;
  else if (anchor_ > position) --anchor_;
}

void RowSelection::Insert(long position) {
  // The position is clamped to 0..Rows(), so an out-of-range insert adds an unselected row at the
  // nearer end.
  position = std::clamp(position, 0L, Rows());
  bits_.insert(bits_.begin() + position, false);
  if (anchor_ >= position) ++anchor_;
}

}  // namespace grid
