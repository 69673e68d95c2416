#include "edit/task_callback.h"

#include <utility>

#include "edit/edit_rights.h"
#include "edit/open_editors.h"
#include "edit/task_field_rules.h"
#include "grid/browse.h"
#include "history/history_table.h"
#include "host/host_services.h"
#include "platform/ascii_case.h"
#include "store/append_lock.h"
#include "store/issue_record.h"
#include "store/new_issue.h"
#include "store/storage_error_text.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

PreDeleteIssueHook gPreDeleteIssue = nullptr;

namespace {

constexpr const char* kErrorCaption = "Error";

void Refuse(const std::string& message) { host::KXMessageBox(message, host::MB_OK | host::MB_ICONSTOP, kErrorCaption); }

}  // namespace

CKXTaskCallback::CKXTaskCallback(DATA4* table, grid::CBrowse* grid, OpenIssueEditors* manager,
                                 events::ScriptingLibrary& library)
    : grid::CCallback(table),
      table_(table), grid_(grid), manager_(manager), pending_(library) {}

bool CKXTaskCallback::HoldAppendLock(const char* what) {
  if (appendLock_) return true;
  try {
    appendLock_ = std::make_shared<AppendLock>(table_);
    return true;
  } catch (const CDBException& e) {
    Refuse(std::string(what) + StorageErrorText(e));
    return false;
  }
}

void CKXTaskCallback::Initialize() { batch_ = delete_rules::BatchState{}; }

int CKXTaskCallback::CheckField(FIELD4* field, std::string& value, grid::CBrowseField*) {
  if (!field) return 1;
  return CheckField(std::string(f4name(field)), value);
}

int CKXTaskCallback::CheckField(const std::string& fieldName, std::string& value) {
  if (!table_) return 1;
  // The grid asks the rights test before it opens a cell; a value that
  // reaches the callback another way (paste, a script) is held to it too.
  // A row being appended is the user's own.
  if (d4recno(table_) != 0 &&
      !CheckFieldEdit(fieldName, GetIssueFieldText(table_, "createdby"), GetIssueFieldText(table_, "assignedto"))) {
    Refuse(std::string(grid_rules::kNoRightToChange));
    return 0;
  }
  // A number is checked against the live issues under the append lock, kept
  // until the transaction has written the record (a row being appended
  // holds it already).
  if (platform::EqualsIgnoringAsciiCase(fieldName, "id") &&
      !HoldAppendLock("The reference number could not be checked: "))
    return 0;
  const std::string refusal = grid_rules::ApplyFieldRule(table_, fieldName, value);
  if (!refusal.empty()) {
    Refuse(refusal);
    return 0;
  }
  grid_rules::StampFieldChange(table_, fieldName);
  return 1;
}

int CKXTaskCallback::Append(int flags) {
  historyBefore_ = history::IssueSnapshot();  // a new issue: no row before it
  if (!table_ || !grid::CCallback::Append(flags)) return 0;
  // The number is chosen and the record written as one step: no other
  // process appends between them.
  if (!HoldAppendLock("The new issue could not be added: ")) return 0;
  // Every issue needs its identity from the start (links, editors and
  // events name it); the defaults alone leave it blank.
  if (GetIssueFieldText(table_, "kxguid").empty()) SetIssueFieldText(table_, "kxguid", NewIssueIdentifier());
  SetNewIssueDefaults(table_, manager_);
  if (grid_) {
    if (const std::string* filter = grid_->GetProcessFilter()) ApplyFilterValues(table_, *filter, manager_);
  }
  return 1;
}

int CKXTaskCallback::Delete(int multiple) {
  pending_.Clear();
  if (!multiple && grid_) grid_->SelectCurrentRow(true);
  if (table_ && d4recno(table_) != 0) pending_.Prepare(table_);
  lastVerdict_ = delete_rules::DecideIssueDeletion(table_, multiple != 0, batch_, manager_, true);
  if (!multiple && grid_) grid_->SelectCurrentRow(false);
  if (lastVerdict_ == delete_rules::Verdict::Delete) return 0;
  pending_.Clear();
  return 1;
}

int CKXTaskCallback::DeleteDependantRecords(int) {
  if (!table_ || d4recno(table_) == 0 || d4eof(table_)) return 0;
  if (!gPreDeleteIssue) return 0;
  return gPreDeleteIssue(GetIssueFieldText(table_, "kxguid", false).c_str());
}

void CKXTaskCallback::StartTransaction(grid::CDataSet* dataSet) {
  grid::CCallback::StartTransaction(dataSet);
  historyBefore_ = table_ ? history::IssueSnapshot(table_) : history::IssueSnapshot();
  // The row's writes and its history entry are committed together, at the
  // transaction's end: after a kill or a power cut both are there or neither.
  group_.reset();
  if (table_) group_ = std::make_shared<xbase::CommitGroup>(table_);
}

int CKXTaskCallback::CommitTransaction(grid::CDataSet* dataSet) {
  int committed = dataSet ? grid::CCallback::CommitTransaction(dataSet) : 1;
  // The entry goes in before the append lock is let go, so that entries
  // follow one another as the changes did. A row the transaction deleted
  // (Delete Issue, Delete Line, Cut) gets its delete entry here too.
  std::string historyError;
  if (committed && table_ && !d4eof(table_) && d4recno(table_) > 0) {
    if (!d4deleted(table_))
      historyError = history::AppendChange(
          table_, historyBefore_, historyBefore_.ChangeTo(table_, "cell", grid_rules::CurrentUserLower()));
    else if (!historyBefore_.Empty())
      historyError =
          history::AppendChange(table_, historyBefore_, historyBefore_.Deleted(grid_rules::CurrentUserLower()));
  }
  std::string commitError;
  if (const auto group = std::exchange(group_, nullptr); group && group->Finish() < 0) {
    CODE4* code = d4code(table_);
    commitError = code ? code->errorText : std::string();
    committed = 0;
  }
  historyBefore_ = history::IssueSnapshot();
  appendLock_.reset();
  if (!commitError.empty())
    host::KXMessageBox("The issue could not be written: " + commitError, host::MB_OK | host::MB_ICONEXCLAMATION);
  else if (committed && !historyError.empty())
    host::KXMessageBox("The issue was saved, but then: " + historyError, host::MB_OK | host::MB_ICONEXCLAMATION);
  if (committed && pending_.HasEvent()) pending_.Commit();
  pending_.Clear();
  return committed;
}

int CKXTaskCallback::AbortTransaction(grid::CDataSet* dataSet) {
  pending_.Abort();
  int undone = dataSet ? grid::CCallback::AbortTransaction(dataSet) : 1;
  // The earlier values written back (held by the group) are its commit.
  if (const auto group = std::exchange(group_, nullptr); group && group->Finish() < 0) undone = 0;
  appendLock_.reset();
  return undone;
}
