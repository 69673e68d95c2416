#pragma once
// A page of the Issues window: one per tab, made the first time its tab is
// selected, holding the issue grid of its view. The grid itself is made by
// the page factory the host installs (the desktop's issue grid); the window
// only asks of it what TaskPageGrid lists.

#include <memory>
#include <optional>
#include <string>

#include "window/task_tab_info.h"

// What the Issues window asks of the grid on one of its pages.
class TaskPageGrid {
 public:
  virtual ~TaskPageGrid() = default;
  // Clears the grid's sort columns, then sorts and groups by the two texts
  // ("key;1;key;-1;"); an empty text clears that sort or grouping.
  virtual void ApplySortAndGrouping(const std::string& sort, const std::string& grouping) = 0;
  // The page is no longer the selected one.
  virtual void Deactivate() = 0;
  // The assignee list and the issue type list of the grid are filled again.
  virtual void ReloadAssignees() = 0;
  virtual void ReloadIssueTypes() = 0;
  // The grid's filter is applied again (the selected document changed);
  // `expandedFilter` is the view filter with its placeholders replaced.
  virtual void ReapplyFilter(const std::string& expandedFilter) = 0;
  // The view filter the grid's command handler holds when Set Filter changed
  // it since the page was made; nullopt when the page's view filter holds.
  virtual std::optional<std::string> ChangedViewFilter() const { return std::nullopt; }
  // The colour of every other row (0x00BBGGRR).
  virtual void SetAlternateColor(unsigned long colour) = 0;
};

class CKXTaskPage {
 public:
  CKXTaskPage(std::string clientName, std::string pageText, CKXTaskTabInfo view)
      : clientName_(std::move(clientName)), pageText_(std::move(pageText)), view_(std::move(view)) {}
  virtual ~CKXTaskPage() = default;
  CKXTaskPage(const CKXTaskPage&) = delete;
  CKXTaskPage& operator=(const CKXTaskPage&) = delete;

  const std::string& GetClientName() const { return clientName_; }
  const std::string& GetPageText() const { return pageText_; }
  const CKXTaskTabInfo& GetView() const { return view_; }

  // The page's grid; null until the page factory made one (or without a factory).
  TaskPageGrid* GetGrid() const { return grid_.get(); }
  void SetGrid(std::unique_ptr<TaskPageGrid> grid) { grid_ = std::move(grid); }

  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

 private:
  std::string clientName_;
  std::string pageText_;
  CKXTaskTabInfo view_;
  std::unique_ptr<TaskPageGrid> grid_;
  bool visible_ = false;
};

class CKXTaskManager;

// Makes the grid of a new page (the desktop's issue grid over the view).
class TaskPageFactory {
 public:
  virtual ~TaskPageFactory() = default;
  virtual std::unique_ptr<TaskPageGrid> CreateGrid(CKXTaskManager& manager, const CKXTaskPage& page) = 0;
};
