#pragma once
// The pages of the Issues window on screen: each page's grid is an issue grid
// (CKXTaskBrowse) equipped for its view, shown by a TaskGridView placed in the
// window's page stack, and registered with the host process the host makes
// for it (its event subroutines, grid/process.h).

#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "grid/process.h"
#include "window/task_page.h"
#include "window/task_page_host.h"
#include "window/ui/task_grid_view.h"

class CKXTaskBrowse;
class CKXTaskCommandHandler;

namespace window_ui {

class TaskGridView;

// Makes the host process of a page's grid; null (or no maker) for none.
using GridProcessMaker = std::function<std::unique_ptr<grid::CProcess>(const CKXTaskPage& page)>;

// One page's grid: the issue grid, its command handler and its view widget
// in the page stack. When the page goes, the view is taken out of the stack
// and deleted later with the grid it shows: a page may go while its own grid
// runs the command that reloaded the tabs.
class IssuePageGrid : public TaskPageGrid {
 public:
  IssuePageGrid(CKXTaskManager& manager, const CKXTaskPage& page, QStackedWidget& stack,
                std::function<void()> viewsChanged, std::unique_ptr<grid::CProcess> process = nullptr);
  ~IssuePageGrid() override;

  bool IsValid() const { return browse_ != nullptr; }
  TaskGridView* View() const { return view_; }
  CKXTaskBrowse& Browse() const { return *browse_; }

  void ApplySortAndGrouping(const std::string& sort, const std::string& grouping) override;
  void Deactivate() override {}
  void ReloadAssignees() override;
  void ReloadIssueTypes() override;
  void ReapplyFilter(const std::string& expandedFilter) override;
  std::optional<std::string> ChangedViewFilter() const override;
  void SetAlternateColor(unsigned long colour) override;

 private:
  std::unique_ptr<TaskPageHost> host_;
  std::unique_ptr<grid::CProcess> process_;
  std::unique_ptr<CKXTaskBrowse> browse_;
  std::unique_ptr<CKXTaskCommandHandler> handler_;
  QPointer<TaskGridView> view_;
  std::string viewFilter_;  // the view's filter when the page was made
};

// Makes each new page's issue grid inside `stack` (not owned), with the
// process `processes` makes for it; a view command run from a grid calls
// `viewsChanged` after it.
class IssuePageFactory : public TaskPageFactory {
 public:
  IssuePageFactory(QStackedWidget& stack, std::function<void()> viewsChanged, GridProcessMaker processes = {})
      : stack_(stack), viewsChanged_(std::move(viewsChanged)), processes_(std::move(processes)) {}
  std::unique_ptr<TaskPageGrid> CreateGrid(CKXTaskManager& manager, const CKXTaskPage& page) override;

 private:
  QStackedWidget& stack_;
  std::function<void()> viewsChanged_;
  GridProcessMaker processes_;
};

}  // namespace window_ui
