#pragma once
// The View Grouping dialog: the four levels of a view's grouping string.

#include "custom/view_edit_levels.h"

namespace custom {

inline constexpr std::string_view kViewGroupingTitle = "View Grouping";

class CKXTaskViewEditGrouping : public ViewLevelsEditor {
 public:
  explicit CKXTaskViewEditGrouping(std::string_view grouping) : ViewLevelsEditor(grouping) {}
  std::string_view Title() const override { return kViewGroupingTitle; }
  void SetGrouping(std::string_view grouping) { Load(grouping); }
  std::string GetGrouping() const { return Text(); }
};

}  // namespace custom
