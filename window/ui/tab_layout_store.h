#pragma once
// Where the Issues window keeps what a user did to a tab's columns that does
// not go into the view: the widths they gave columns, and the order and
// choice of columns where they may not change the view itself. The desktop
// keeps them in the user's own settings, never in the client file.

#include <map>
#include <optional>
#include <string>

namespace window_ui {

struct TabLayout {
  std::string columns;                // a column list ("id;subject;"); empty: the view's own
  std::map<std::string, int> widths;  // pixels, by field name
  std::string sort;                   // the sort a header click chose ("subject;-1;"), kept
                                      // until Save View or a reset; empty: the view's own
};

class TabLayoutStore {
 public:
  virtual ~TabLayoutStore() = default;
  virtual std::optional<TabLayout> LoadLayout(const std::string& viewId) const = 0;
  virtual void SaveLayout(const std::string& viewId, const TabLayout& layout) = 0;
};

}  // namespace window_ui
