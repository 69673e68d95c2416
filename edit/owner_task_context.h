#pragma once
// The task context the editor hands to the store's reference-number and
// new-issue rules: the issue table's session, and the numbers shown in the
// editors of whoever opened it (none outside an Issues window).

#include <string>
#include <vector>

#include "edit/task_edit_owner.h"
#include "store/task_context.h"
#include "xbase/codebase/codebase.h"

class OwnerTaskContext : public IssueTaskContext {
 public:
  OwnerTaskContext(const TaskEditOwner* owner, DATA4* table) : owner_(owner), code_(d4code(table)) {}
  CODE4* GetCodeBase() const override { return code_; }
  std::vector<std::string> GetOpenIssueNumbers() const override {
    return owner_ ? owner_->GetOpenIssueNumbers() : std::vector<std::string>{};
  }

 private:
  const TaskEditOwner* owner_;
  CODE4* code_;
};
