/*
 * Places controls as a window grows past a base size. Each control keeps its original rectangle
 * and four fractions, and Place moves each edge by its fraction of the growth. A window smaller
 * than the base gives zero growth, so the controls keep their original places.
 */
#include "grid/flex_layout.h"

#include <algorithm>
#include <cmath>

namespace grid {

void FlexLayout::SetBaseSize(int width, int height) {
  baseWidth_ = width;
  baseHeight_ = height;
}

void FlexLayout::Add(int id, FlexRect original, FlexConstraint constraint) { controls_[id] = {original, constraint}; }

FlexRect FlexLayout::Place(int id, int width, int height) const {
  auto it = controls_.find(id);
  // An unregistered id gives a default FlexRect.
  if (it == controls_.end()) return {};
  const Control& c = it->second;
  // With a base width of 400 and a width of 500, dx is 100: nearX 0.5 and farX 1 move left by 50
  // and right by 100.
  const double dx = std::max(0, width - baseWidth_);
  const double dy = std::max(0, height - baseHeight_);
  auto shift = [](int edge, double fraction, double growth) {
    return edge + static_cast<int>(std::lround(fraction * growth));
  };
  return {shift(c.original.left, c.constraint.nearX, dx), shift(c.original.top, c.constraint.nearY, dy),
          shift(c.original.right, c.constraint.farX, dx), shift(c.original.bottom, c.constraint.farY, dy)};
}

}  // namespace grid
