#include "xbase/codebase/commit_group.h"

#include <algorithm>

#include "xbase/codebase/codebase_internal.h"
#include "xbase/table/table.h"

namespace xbase {

CommitGroup::CommitGroup(DATA4* lead) {
  if (!lead || Of(lead)) return;
  code_ = lead->code;
  Join(lead);
}

CommitGroup::~CommitGroup() {
  if (tables_.empty()) return;
  const int code = code_ ? code_->errorCode : 0;
  std::string text = code_ ? code_->errorText : std::string();
  Finish();
  if (code_) {
    code_->errorCode = code;
    code_->errorText = std::move(text);
  }
}

int CommitGroup::Join(DATA4* member) {
  if (!member || !code_) return 0;
  Table& table = member->cursor.GetTable();
  const bool in = std::any_of(tables_.begin(), tables_.end(), [&](const auto& t) { return t.get() == &table; });
  if (in) return 0;
  if (table.CommitGroupOwner() != nullptr) return 0;  // another group's
  if (d4batch_begin(member) != 0) return -1;
  table.SetCommitGroupOwner(this);
  tables_.push_back(member->shared);
  return 0;
}

int CommitGroup::Finish() {
  if (tables_.empty()) return 0;
  auto tables = std::move(tables_);
  tables_.clear();
  std::vector<Table*> raw;
  for (const auto& table : tables) {
    table->SetCommitGroupOwner(nullptr);
    raw.push_back(table.get());
  }
  return Guarded(code_, -1, [&] {
    Table::CommitTogether(raw);
    return 0;
  });
}

CommitGroup* CommitGroup::Of(DATA4* d4) {
  if (!d4) return nullptr;
  return static_cast<CommitGroup*>(d4->cursor.GetTable().CommitGroupOwner());
}

}  // namespace xbase
