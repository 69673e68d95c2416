#include "window/task_row_commands.h"

#include <algorithm>

#include "edit/edit_rights.h"
#include "edit/task_callback.h"
#include "edit/task_field_rules.h"
#include "grid/data_set.h"
#include "host/main_frame.h"
#include "store/issue_record.h"
#include "window/user_text.h"
#include "xbase/codebase.h"

namespace task_rows {
namespace {

bool Blocked() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return frame && frame->IsCustomizeBlocked();
}

bool Eligible(DATA4* table, RowCommand command, long record, const ReadOnlyTest& readOnly) {
  const SecureType part = command == RowCommand::Complete ? kSecureAssigning : kSecureCreation;
  if (!VerifySecurity(part, GetIssueFieldText(table, "createdby"), GetIssueFieldText(table, "assignedto")))
    return false;
  return !(readOnly && readOnly(record));
}

bool IsDone(DATA4* table, RowCommand command) {
  if (command == RowCommand::Complete) return user_text::EqualsNoCase(GetIssueFieldText(table, "status"), "C");
  return GetIssueFieldLogical(table, "cleared");
}

bool GoTo(DATA4* table, long record) {
  return record > 0 && record <= d4reccount(table) && d4go(table, record) == r4success && !d4deleted(table);
}

void Complete(DATA4* table, bool complete, const std::string& user, const std::string& now) {
  SetIssueFieldText(table, "status", complete ? "C" : "N");
  SetIssueFieldText(table, "percent", complete ? "100" : "0");
  SetIssueFieldText(table, "completeby", complete ? user : "");
  SetIssueFieldText(table, "completeon", complete ? now : "");
}

void Clear(DATA4* table, bool clear, const std::string& user, const std::string& now) {
  SetIssueFieldText(table, "cleared", clear ? "T" : " ");
  SetIssueFieldText(table, "clearedby", clear ? user : "");
  SetIssueFieldText(table, "clearedon", clear ? now : "");
}

}  // namespace

RowCommandState QueryRowCommand(DATA4* table, const std::vector<long>& records, RowCommand command,
                                const ReadOnlyTest& readOnly) {
  RowCommandState state;
  if (!table || Blocked()) return state;
  const auto saved = d4save_state(table);
  int done = 0;
  for (long record : records) {
    if (!GoTo(table, record) || !Eligible(table, command, record, readOnly)) continue;
    ++state.eligible;
    if (IsDone(table, command)) ++done;
  }
  d4restore_state(table, saved);
  state.enabled = state.eligible > 0;
  state.check = std::min(done, 2);
  state.radio = done > 0 && done < state.eligible;
  return state;
}

std::vector<RowOutcome> ApplyRowCommand(DATA4* table, const std::vector<long>& records, RowCommand command,
                                        const ReadOnlyTest& readOnly) {
  std::vector<RowOutcome> outcomes;
  if (!table) return outcomes;
  const bool blocked = Blocked();
  const auto saved = d4save_state(table);

  // First pass: who may be changed, and whether all of them are done already.
  std::vector<long> eligible;
  bool allDone = true;
  for (long record : records) {
    RowOutcome outcome{record, {}, RowResult::Unchanged, {}};
    if (!GoTo(table, record)) continue;
    outcome.number = GetIssueFieldText(table, "id");
    if (blocked) {
      outcome.result = RowResult::Blocked;
      outcome.reason = "changes to issues are blocked";
    } else if (!Eligible(table, command, record, readOnly)) {
      outcome.result = RowResult::NoRight;
      outcome.reason = command == RowCommand::Complete ? "you may not change the assigning part of this issue"
                                                       : "you may not change the creation part of this issue";
    } else {
      eligible.push_back(record);
      allDone = allDone && IsDone(table, command);
    }
    outcomes.push_back(std::move(outcome));
  }

  const std::string user = grid_rules::CurrentUserLower();
  const std::string now = grid_rules::NowStoredText();
  const bool undo = !eligible.empty() && allDone;
  {
    xbase::WriteBatch batch(table);
    for (RowOutcome& outcome : outcomes) {
      if (std::find(eligible.begin(), eligible.end(), outcome.record) == eligible.end()) continue;
      GoTo(table, outcome.record);
      if (!undo && IsDone(table, command)) continue;  // left as it is in a mixed selection
      if (command == RowCommand::Complete) {
        Complete(table, !undo, user, now);
        outcome.result = undo ? RowResult::Reopened : RowResult::Completed;
      } else {
        Clear(table, !undo, user, now);
        outcome.result = undo ? RowResult::Uncleared : RowResult::Cleared;
      }
      SetIssueFieldText(table, "kxdater", now);
      SetIssueFieldText(table, "modifiedon", now);
    }
    batch.Finish();
  }
  d4restore_state(table, saved);
  return outcomes;
}

std::vector<RowOutcome> DeleteRows(grid::CDataSet& data, const std::vector<long>& records,
                                   CKXTaskCallback& callback) {
  std::vector<RowOutcome> outcomes;
  DATA4* table = data.Table();
  if (!table || data.GetCallback() != &callback) return outcomes;
  const int multiple = records.size() > 1 ? 1 : 0;
  callback.Initialize();
  for (long record : records) {
    if (!data.GoToRecord(record) || d4deleted(table)) continue;
    RowOutcome outcome{record, GetIssueFieldText(table, "id"), RowResult::Deleted, {}};
    if (callback.DeleteCheck(multiple) != 0) continue;
    data.StartTransaction();
    if (callback.Delete(multiple) != 0 || callback.DeleteDependantRecords(multiple) < 0 ||
        !data.GoToRecord(record) || !data.Delete()) {
      data.AbortTransaction();
      outcome.result = RowResult::Kept;
      outcome.reason = callback.LastVerdict() == delete_rules::Verdict::Delete
                           ? "the record could not be deleted: " + data.LastError()
                           : std::string(delete_rules::VerdictText(callback.LastVerdict()));
    } else if (!data.CommitTransaction()) {
      outcome.result = RowResult::Kept;
      outcome.reason = "the record could not be written: " + data.LastError();
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

std::string_view RowResultText(RowResult result) {
  switch (result) {
    case RowResult::Completed: return "completed";
    case RowResult::Reopened: return "reopened";
    case RowResult::Cleared: return "cleared";
    case RowResult::Uncleared: return "uncleared";
    case RowResult::Unchanged: return "unchanged";
    case RowResult::NoRight: return "refused";
    case RowResult::Blocked: return "refused";
    case RowResult::Deleted: return "deleted";
    case RowResult::Kept: return "kept";
  }
  return "";
}

}  // namespace task_rows
