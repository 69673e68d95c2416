#pragma once
// What the issue editor needs of whoever opened it: the task manager's side
// of an Issues window (its grid, its registry of open editors, its users), or,
// outside a window, the command line, the desktop host or a test. The editor
// library sits below the Issues window, so the window implements this
// interface instead of the editor calling it directly.

#include <string>
#include <vector>

class CKXTaskEdit;

class TaskEditOwner {
 public:
  virtual ~TaskEditOwner() = default;

  // A save went through: the grid of the window's current page shows the
  // issue (HandleOnNewTask) and, when the issue now has several types,
  // refreshes itself.
  virtual void HandleOnNewTask(const std::string& issueId, bool typesBecameMultiple) = 0;
  // The editor ended (OK, Cancel or close): the registry forgets it and
  // deletes it. The editor touches nothing of its own after this call.
  virtual void RemoveEdit(CKXTaskEdit* editor) = 0;
  // The editor moved from one issue to another while open.
  virtual void EditorMoved(CKXTaskEdit* editor, const std::string& fromIssueId, const std::string& toIssueId) = 0;
  // The reference numbers shown in the open editors (new numbers skip them).
  virtual std::vector<std::string> GetOpenIssueNumbers() const = 0;
  // The "Add new user..." entry was chosen: runs the Add New User dialog.
  // 1 with the new user's id and name, 0 when nothing was added.
  virtual int OnNewUser(std::string& id, std::string& name) = 0;
};
