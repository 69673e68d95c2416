/*
 * Forwards the grid's host requests to the task manager, turning its int results into bools and a
 * null issue list into an empty one. View commands run through AfterViewCommand, which copies the
 * change callback before the command because the command can delete this host. Send As Email and
 * link following read the kxguid at the grid's record, seek it again through rowsets on the TS
 * table and hand the row to a callback. A mismatch or a database exception ends without doing
 * anything.
 */
#include "window/task_page_host.h"

#include "store/codebase_rowset.h"
#include "window/issue_link.h"
#include "window/rowset_issue_row.h"
#include "window/send_mail.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "xbase/codebase/codebase.h"

namespace {

// The kxguid of the issue at `record` of the issue table, untrimmed (as the
// tag keys it); "" when there is no such record. The table's position is
// left as it was.
std::string IssueKeyAt(DATA4* issues, long record) {
  if (!issues || record <= 0) return {};
  // The state is saved and restored so that the caller's current record stays where it was after
  // the d4go.
  const auto saved = d4save_state(issues);
  std::string key;
  if (d4go(issues, record) == r4success) {
    if (FIELD4* field = d4field(issues, "kxguid")) key = f4str(field);
  }
  d4restore_state(issues, saved);
  return key;
}

// Calls `use` with the issue at `record` as a grid's current row; false
// when the record is not an issue of the table.
template <typename Use>
bool WithIssueAt(CODE4* session, long record, Use use) {
  if (!session) return false;
  const std::string key = IssueKeyAt(d4data(session, "TS"), record);
  // An empty or all-space key cannot identify an issue.
  if (key.find_first_not_of(' ') == std::string::npos) return false;
  try {
    CodeBaseRowset::Rowset issues(session, "TS");
    // The seek on tag T1 must land on the very record asked for; if it finds another record with
    // that key, nothing is used.
    if (!issues.IsOpen() || issues.Seek(key, "T1") != record) return false;
    CodeBaseRowset::Rowset documents(session, "SH");
    // Without the SH table the row is built with no documents rowset.
    const RowsetIssueRow row(issues, documents.IsOpen() ? &documents : nullptr);
    use(row);
    return true;
  } catch (const CDBException&) {
    return false;
  }
}

}  // namespace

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
  // The lambda captures the manager, not this, because the command can delete the host before it
  // returns.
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

void TaskPageHost::SendTaskAsEmail(long record) {
  const std::string clientName = manager_.GetClientName();
  WithIssueAt(manager_.GetCodeBase(), record, [&](const CurrentIssueRow& row) { SendIssueAsEmail(row, clientName); });
}

void TaskPageHost::FollowIssueLink(long record) {
  CODE4* session = manager_.GetCodeBase();
  // The :: prefix calls the free function, not this member of the same name.
  WithIssueAt(session, record, [&](const CurrentIssueRow& row) { ::FollowIssueLink(row, session); });
}
