#include "window/task_page_host.h"

#include "window/task_manager.h"
#include "window/task_manager_texts.h"

CODE4* TaskPageHost::GetCodeBase() const { return manager_.GetCodeBase(); }

std::vector<std::string> TaskPageHost::GetOpenIssueNumbers() const { return manager_.GetOpenIssueNumbers(); }

bool TaskPageHost::IsTaskOpen(const std::string& kxguid) const { return manager_.IsTaskOpen(kxguid) != 0; }

void TaskPageHost::CloseTask(const std::string& kxguid) { manager_.CloseTask(kxguid); }

int TaskPageHost::NewTask(const std::string& clientName, bool modal, const std::string& objectText) {
  return manager_.NewTask(clientName, modal, objectText, nullptr, nullptr, 0, nullptr, nullptr);
}

void TaskPageHost::EditTask(const std::string& clientName, long record, const std::vector<std::string>* issueIds,
                            int position) {
  manager_.EditTask(clientName, record, issueIds ? *issueIds : std::vector<std::string>{}, position);
}

bool TaskPageHost::GetCreatedBy(long record, std::string& creator) {
  return manager_.GetCreatedBy(record, creator) != 0;
}

int TaskPageHost::OnNewUser(std::string& id, std::string& name) { return manager_.OnNewUser(id, name); }

void TaskPageHost::EditView(int index, bool shared) {
  CKXTaskManager& m = manager_;
  AfterViewCommand([&m, index, shared] { return m.EditView(index, shared ? 1 : 0); });
}

void TaskPageHost::CopyView(int index, bool shared) {
  CKXTaskManager& m = manager_;
  AfterViewCommand([&m, index, shared] { return m.CopyView(index, shared ? 1 : 0); });
}

void TaskPageHost::DeleteView(int index, bool shared) {
  CKXTaskManager& m = manager_;
  AfterViewCommand([&m, index, shared] { return m.DeleteView(index, shared ? 1 : 0); });
}

void TaskPageHost::ShowView(int index, bool shared, bool show) {
  CKXTaskManager& m = manager_;
  AfterViewCommand([&m, index, shared, show] { return m.ShowView(index, shared ? 1 : 0, show); });
}

bool TaskPageHost::ShowHiddenView(int position) {
  if (position < 0 || position >= static_cast<int>(manager_.GetHiddenViews().size())) return false;
  CKXTaskManager& m = manager_;
  return AfterViewCommand(
      [&m, position] { return m.OnShowViewCommand(task_manager_text::kShowViewFirstCommand + position); });
}

bool TaskPageHost::CustomizeTypes() { return manager_.CustomizeTypes(); }
