#pragma once
// The resizable dialog's layout rule: every registered control keeps its
// place by a near and a far fraction per direction, the share of the
// dialog's growth that its near edge (left, top) and far edge (right, bottom)
// follow. Near 0, far 1 stretches; near 1, far 1 keeps to the right (or the
// bottom); near 0, far 0 stays put. The dialog never shrinks below the size
// it was laid out at, so controls never overlap.

#include <map>

namespace grid {

struct FlexRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FlexRect&) const = default;
};

struct FlexConstraint {
  double nearX = 0, farX = 0, nearY = 0, farY = 0;
};

// Common constraints.
inline constexpr FlexConstraint kFlexFixed{0, 0, 0, 0};
inline constexpr FlexConstraint kFlexStretchX{0, 1, 0, 0};
inline constexpr FlexConstraint kFlexRight{1, 1, 0, 0};
inline constexpr FlexConstraint kFlexBottom{0, 0, 1, 1};
inline constexpr FlexConstraint kFlexRightBottom{1, 1, 1, 1};
inline constexpr FlexConstraint kFlexStretchBoth{0, 1, 0, 1};

class FlexLayout {
 public:
  // The client size the controls' rectangles were given for.
  void SetBaseSize(int width, int height);
  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }
  // Registers a control (again: replaces it) with its rectangle at the base size.
  void Add(int id, FlexRect original, FlexConstraint constraint);
  bool Has(int id) const { return controls_.count(id) != 0; }
  // The control's rectangle at a client size; its original one when unknown.
  FlexRect Place(int id, int width, int height) const;

 private:
  struct Control {
    FlexRect original;
    FlexConstraint constraint;
  };
  int baseWidth_ = 0, baseHeight_ = 0;
  std::map<int, Control> controls_;
};

}  // namespace grid
