#pragma once
// One view as the Issues window holds it: where it was read from and its
// texts. The window keeps one per tab and one per hidden view, and rebuilds
// them all whenever it reloads its tabs.

#include <string>

struct CKXTaskTabInfo {
  int index = 0;   // the view's element index in its block ("tasks/views[index]")
  int shared = 0;  // 1: the shared views block; 0: the user's personal block
  std::string id;  // unique over both blocks; the tab's id
  std::string name;  // the tab caption
  std::string filter;
  std::string grouping;
  std::string sort;
  std::string columns;

  friend bool operator==(const CKXTaskTabInfo&, const CKXTaskTabInfo&) = default;
};
