#pragma once
// What the issue grids, their command handler and their callback ask of the
// Issues window around them: the task manager's editor registry and the
// windows that other parts of the module open (the issue editor, e-mail, the
// view and type dialogs, the colour dialog). The task manager implements it;
// a grid made outside the Issues window may have none (null), and every
// default here answers as a window that is not there: nothing opened,
// nothing open, nothing changed.

#include <string>
#include <vector>

#include "edit/open_editors.h"

class TaskGridHost : public OpenIssueEditors {
 public:
  // --- The editor registry -------------------------------------------------
  // IsTaskOpen and CloseTask come from OpenIssueEditors.
  // Opens an editor for a new issue; 0 saved or opened modeless, 2 refused
  // or cancelled (the answer of a blocked host).
  virtual int NewTask(const std::string& /*clientName*/, bool /*modal*/, const std::string& /*objectText*/) {
    return 2;
  }
  // Opens or focuses the editor of the issue at `record` of the issue table;
  // `issueIds` (may be null) is the list the user can step through and
  // `position` the issue's place in it.
  virtual void EditTask(const std::string& /*clientName*/, long /*record*/,
                        const std::vector<std::string>* /*issueIds*/, int /*position*/) {}
  // The trimmed creator of the issue at `record`; false for record -1 or
  // without a registry (the grid then reads the row's own "createdby").
  virtual bool GetCreatedBy(long /*record*/, std::string& /*creator*/) { return false; }

  // The Add New User dialog; 1 with the new user's id and name, 0 when it
  // was cancelled or failed (the user map is rebuilt on success).
  virtual int OnNewUser(std::string& /*id*/, std::string& /*name*/) { return 0; }

  // --- Windows of other parts ----------------------------------------------
  // Sends the issue at `record` by e-mail.
  virtual void SendTaskAsEmail(long /*record*/) {}
  // Follows the document link of the issue at `record`.
  virtual void FollowIssueLink(long /*record*/) {}
  // The view filter, grouping, sort or columns dialog on `value`; true with
  // the new value in `value` on OK.
  enum class ViewTextDialog { Filter, Grouping, Sort, Columns };
  virtual bool RunViewTextDialog(ViewTextDialog /*which*/, std::string& /*value*/) { return false; }
  // Customize Views, Customize Types (true on OK), the alternate colour dialog.
  virtual void CustomizeViews() {}
  virtual bool CustomizeTypes() { return false; }
  virtual void ChooseAlternateColor() {}
  // The view commands on one view of the window (index, shared flag).
  virtual void EditView(int /*index*/, bool /*shared*/) {}
  virtual void CopyView(int /*index*/, bool /*shared*/) {}
  virtual void DeleteView(int /*index*/, bool /*shared*/) {}
  virtual void ShowView(int /*index*/, bool /*shared*/, bool /*show*/) {}
  // The hidden view at `position` of the window's Show View list (false when
  // there is none there).
  virtual bool ShowHiddenView(int /*position*/) { return false; }
};
