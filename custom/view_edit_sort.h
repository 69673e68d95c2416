#pragma once
// The View Sort dialog: the four levels of a view's sort string.

#include "custom/view_edit_levels.h"

namespace custom {

inline constexpr std::string_view kViewSortTitle = "View Sort";

class CKXTaskViewEditSort : public ViewLevelsEditor {
 public:
  explicit CKXTaskViewEditSort(std::string_view sort) : ViewLevelsEditor(sort) {}
  std::string_view Title() const override { return kViewSortTitle; }
  void SetSort(std::string_view sort) { Load(sort); }
  std::string GetSort() const { return Text(); }
};

}  // namespace custom
