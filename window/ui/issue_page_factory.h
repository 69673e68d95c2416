#pragma once
// The pages of the Issues window on screen: each page's grid is an issue grid
// (CKXTaskBrowse) equipped for its view, shown by a TaskGridView placed in the
// window's page stack.

#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <memory>

#include "window/task_page.h"
#include "window/task_page_host.h"
#include "window/ui/task_grid_view.h"

class CKXTaskBrowse;
class CKXTaskCommandHandler;

namespace window_ui {

class TaskGridView;

// One page's grid: the issue grid, its command handler and its view widget
// in the page stack. When the page goes, the view is taken out of the stack
// and deleted later with the grid it shows: a page may go while its own grid
// runs the command that reloaded the tabs.
class IssuePageGrid : public TaskPageGrid {
 public:
  IssuePageGrid(CKXTaskManager& manager, const CKXTaskPage& page, QStackedWidget& stack,
                std::function<void()> viewsChanged);
  ~IssuePageGrid() override;

  bool IsValid() const { return browse_ != nullptr; }
  TaskGridView* View() const { return view_; }
  CKXTaskBrowse& Browse() const { return *browse_; }

  void ApplySortAndGrouping(const std::string& sort, const std::string& grouping) override;
  void Deactivate() override {}
  void ReloadAssignees() override;
  void ReloadIssueTypes() override;
  void ReapplyFilter(const std::string& filter) override;
  void SetAlternateColor(unsigned long colour) override;

 private:
  std::unique_ptr<TaskPageHost> host_;
  std::unique_ptr<CKXTaskBrowse> browse_;
  std::unique_ptr<CKXTaskCommandHandler> handler_;
  QPointer<TaskGridView> view_;
};

// Makes each new page's issue grid inside `stack` (not owned); a view command
// run from a grid calls `viewsChanged` after it.
class IssuePageFactory : public TaskPageFactory {
 public:
  IssuePageFactory(QStackedWidget& stack, std::function<void()> viewsChanged)
      : stack_(stack), viewsChanged_(std::move(viewsChanged)) {}
  std::unique_ptr<TaskPageGrid> CreateGrid(CKXTaskManager& manager, const CKXTaskPage& page) override;

 private:
  QStackedWidget& stack_;
  std::function<void()> viewsChanged_;
};

}  // namespace window_ui
