#pragma once
// The command target of an issue grid: the issue, view and column commands
// of its menus, and their update handlers (enabled, checked). One lives with
// each equipped grid. Commands whose windows belong to the Issues window
// (the editor, e-mail, the view and type dialogs) go to its TaskGridHost.

#include <string>

#include "grid/commands.h"
#include "platform/guid.h"

class TaskGridControl;
class TaskGridHost;

// What an update handler says about a command.
struct CommandState {
  bool enabled = false;
  int check = 0;       // 0 unchecked, else checked (Complete, Clear: how many rows are, at most 2)
  bool radio = false;  // the check mark drawn as a bullet
};

class CKXTaskCommandHandler : public grid::CommandTarget {
 public:
  struct ViewTexts {
    std::string filter, grouping, sort, columns;
  };

  // `host` may be null (a grid outside the Issues window); `viewIndex` is -1
  // outside the Issues window. The client name is cut to 1023 characters.
  CKXTaskCommandHandler(TaskGridControl& grid, TaskGridHost* host, std::string clientName, platform::Guid object,
                        int viewIndex, bool shared, ViewTexts texts);

  // True when `id` is one of the commands the handler is registered for.
  static bool Handles(unsigned id);
  // Carries out command `id`; false when it is not one of the handler's.
  bool OnCommand(unsigned id) override;
  // The update handler in the grid's terms (a bullet shows as a tick).
  bool OnUpdateCommand(unsigned id, grid::CommandUI& ui) override;
  // Registers the handler with a grid for its commands.
  void Register(grid::CommandMap& commands);
  // The update handler of command `id`.
  CommandState OnUpdate(unsigned id) const;

  // The registered message "KX_DLB_LINKCLICKED": follows the current
  // issue's document link.
  void OnLinkClicked();

  // What the task manager calls when issue types or users changed.
  void IssueTypesChanged();
  void UserListChanged();

  const ViewTexts& Texts() const { return texts_; }
  int ViewIndex() const { return viewIndex_; }
  bool Shared() const { return shared_; }
  const std::string& ClientName() const { return clientName_; }
  // The object text new issues are made for: the object GUID's Base64 text,
  // empty when the grid is bound to no object.
  std::string ObjectText() const;

 private:
  void NewIssue();
  void RowCommand(unsigned id);
  void ViewText(unsigned id);
  bool Locked() const;
  bool CustomizeLocked() const;
  bool AnySelectedRowEditable() const;

  TaskGridControl& grid_;
  TaskGridHost* host_;
  std::string clientName_;
  platform::Guid object_;
  int viewIndex_;
  bool shared_;
  ViewTexts texts_;
};
