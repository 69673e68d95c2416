#pragma once
// What the grid of an Issues window page sees of the window around it: the
// task manager's editor registry and view commands, as a TaskGridHost. A view
// command reloads the tabs, which deletes the page (and this host) on the
// way; `viewsChanged` is called after it, so that the window shows the new tabs.
// E-mail and links read the issue at the grid's record from the issue table
// (with every field, as the page's grid has every issue column).

#include <functional>
#include <string>
#include <vector>

#include "window/task_grid_host.h"

class CKXTaskManager;

class TaskPageHost : public TaskGridHost {
 public:
  TaskPageHost(CKXTaskManager& manager, std::function<void()> viewsChanged)
      : manager_(manager), viewsChanged_(std::move(viewsChanged)) {}

  CODE4* GetCodeBase() const override;
  std::vector<std::string> GetOpenIssueNumbers() const override;
  bool IsTaskOpen(const std::string& kxguid) const override;
  void CloseTask(const std::string& kxguid) override;
  int NewTask(const std::string& clientName, bool modal, const std::string& objectText) override;
  void EditTask(const std::string& clientName, long record, const std::vector<std::string>* issueIds,
                int position) override;
  bool GetCreatedBy(long record, std::string& creator) override;
  int OnNewUser(std::string& id, std::string& name) override;
  void EditView(int index, bool shared) override;
  void CopyView(int index, bool shared) override;
  void DeleteView(int index, bool shared) override;
  void ShowView(int index, bool shared, bool show) override;
  bool ShowHiddenView(int position) override;
  bool CustomizeTypes() override;
  // Send As Email: the issue's text to the user's mail client.
  void SendTaskAsEmail(long record) override;
  // Drill Down and a click on a document link: the issue's "kx:" link to
  // the host frame (a placeholder document is refused with a message).
  void FollowIssueLink(long record) override;

 private:
  // Runs a view command, then tells the window (the host may be gone by then).
  template <typename Command>
  auto AfterViewCommand(Command command) {
    std::function<void()> changed = viewsChanged_;
    auto result = command();
    if (changed) changed();
    return result;
  }

  CKXTaskManager& manager_;
  std::function<void()> viewsChanged_;
};
