// The rules behind the resizable dialog and the check-box combo.
#include <gtest/gtest.h>

#include "grid/check_list_text.h"
#include "grid/flex_layout.h"

TEST(FlexLayout, EdgesFollowTheirShareOfTheGrowth) {
  grid::FlexLayout layout;
  layout.SetBaseSize(400, 300);
  const grid::FlexRect r{10, 20, 110, 40};
  struct Case {
    grid::FlexConstraint constraint;
    grid::FlexRect expected;  // at 500 x 400
  } cases[] = {
      {grid::kFlexFixed, {10, 20, 110, 40}},
      {grid::kFlexStretchX, {10, 20, 210, 40}},
      {grid::kFlexRight, {110, 20, 210, 40}},
      {grid::kFlexRightBottom, {110, 120, 210, 140}},
      {{0, 1, 0, 0.5}, {10, 20, 210, 90}},     // the description: stretches, takes the upper half
      {{0, 1, 0.5, 1}, {10, 70, 210, 140}},    // the resolution: the lower half
  };
  for (const auto& c : cases) {
    layout.Add(1, r, c.constraint);
    EXPECT_EQ(layout.Place(1, 500, 400), c.expected);
  }
  // Never smaller than the base: a narrower dialog keeps the original places.
  layout.Add(2, r, grid::kFlexRightBottom);
  EXPECT_EQ(layout.Place(2, 300, 200), r);
  EXPECT_EQ(layout.Place(99, 500, 400), grid::FlexRect{});
}

TEST(CheckListText, TickedNamesOrNone) {
  EXPECT_EQ(grid::CheckedItemsText({}, ";"), "None");
  EXPECT_EQ(grid::CheckedItemsText({"Review Note"}, ";"), "Review Note");
  EXPECT_EQ(grid::CheckedItemsText({"Review Note", "Coaching Note"}, ";"), "Review Note; Coaching Note");
  EXPECT_EQ(grid::CheckedItemsText({"a", "b"}, ","), "a, b");
}
