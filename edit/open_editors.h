#pragma once
// What the issue grid's callback and the deletion rules ask of the issue
// editors open around them: whether an issue is open in an editor, and closing
// its editors. The Issues window's grid host implements it; without one (null,
// or these defaults) no issue is open anywhere.

#include <string>

#include "store/task_context.h"

class OpenIssueEditors : public IssueTaskContext {
 public:
  // True when some open editor edits the issue with this kxguid.
  virtual bool IsTaskOpen(const std::string& /*kxguid*/) const { return false; }
  // Closes (cancels) every open editor of the issue with this kxguid.
  virtual void CloseTask(const std::string& /*kxguid*/) {}
};
