#include "window/task_row_commands.h"

#include <algorithm>

#include "edit/edit_rights.h"
#include "edit/task_callback.h"
#include "edit/task_field_rules.h"
#include "grid/data_set.h"
#include "history/history_started.h"
#include "history/history_table.h"
#include "host/main_frame.h"
#include "store/issue_record.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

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

// Stores a stamp; a table without the field (an older file) has nothing to
// store. False when the engine refuses the value.
bool Stamp(DATA4* table, const char* name, std::string_view text) {
  return !d4field(table, name) || SetIssueFieldText(table, name, text);
}

// The user's name goes first: it is the text the table may refuse (a
// character its code page cannot hold), and then the row stays as it was.
bool Complete(DATA4* table, bool complete, const std::string& user, const std::string& now) {
  return Stamp(table, "completeby", complete ? user : "") &&
         Stamp(table, "status", complete ? "C" : "N") &&
         Stamp(table, "percent", complete ? "100" : "0") &&
         Stamp(table, "completeon", complete ? now : "");
}

bool Clear(DATA4* table, bool clear, const std::string& user, const std::string& now) {
  return Stamp(table, "clearedby", clear ? user : "") &&
         Stamp(table, "cleared", clear ? "T" : " ") &&
         Stamp(table, "clearedon", clear ? now : "");
}

// The fields Complete and Clear write, stamps included.
constexpr const char* kCompleteFields[] = {"completeby", "status", "percent", "completeon", "kxdater", "modifiedon"};
constexpr const char* kClearFields[] = {"clearedby", "cleared", "clearedon", "kxdater", "modifiedon"};

// Those of them the table has.
std::vector<const char*> WrittenFields(DATA4* table, RowCommand command) {
  std::vector<const char*> names;
  auto add = [&](const auto& all) {
    for (const char* name : all)
      if (d4field(table, name)) names.push_back(name);
  };
  if (command == RowCommand::Complete) add(kCompleteFields);
  else add(kClearFields);
  return names;
}

// The values of `names` on the current record, as the history states them.
history::IssueFields Values(DATA4* table, const std::vector<const char*>& names) {
  history::IssueFields values;
  for (const char* name : names) values[name] = GetIssueFieldText(table, name);
  return values;
}

std::string WriteFailure(DATA4* table) {
  CODE4* code = d4code(table);
  return "the record could not be written: " + (code ? code->errorText : std::string());
}

// The rows as they are before the change: each row's outcome (Unchanged
// while it is eligible), and whether every eligible row is done already.
struct Screened {
  std::vector<RowOutcome> outcomes;
  std::vector<bool> eligible;  // per outcome
  int eligibleCount = 0;
  int doneCount = 0;  // eligible rows completed (cleared) already
  bool AllDone() const { return eligibleCount > 0 && doneCount == eligibleCount; }
};

Screened Screen(DATA4* table, const std::vector<long>& records, RowCommand command, const ReadOnlyTest& readOnly) {
  Screened screened;
  const bool blocked = Blocked();
  xbase::ReadBatch read(table);  // one read lock for the whole selection, not one per call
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
      ++screened.eligibleCount;
      if (IsDone(table, command)) ++screened.doneCount;
    }
    screened.eligible.push_back(outcome.result == RowResult::Unchanged);
    screened.outcomes.push_back(std::move(outcome));
  }
  return screened;
}

}  // namespace

RowCommandState QueryRowCommand(DATA4* table, const std::vector<long>& records, RowCommand command,
                                const ReadOnlyTest& readOnly) {
  RowCommandState state;
  if (!table || Blocked()) return state;
  const auto saved = d4save_state(table);
  const Screened screened = Screen(table, records, command, readOnly);
  d4restore_state(table, saved);
  state.eligible = screened.eligibleCount;
  const int done = screened.doneCount;
  state.enabled = state.eligible > 0;
  state.check = std::min(done, 2);
  state.radio = done > 0 && done < state.eligible;
  return state;
}

std::vector<RowOutcome> ApplyRowCommand(DATA4* table, const std::vector<long>& records, RowCommand command,
                                        const ReadOnlyTest& readOnly) {
  if (!table) return {};
  const auto saved = d4save_state(table);
  Screened screened = Screen(table, records, command, readOnly);
  std::vector<RowOutcome>& outcomes = screened.outcomes;
  const std::string user = grid_rules::CurrentUserLower();
  const std::string now = grid_rules::NowStoredText();
  const bool undo = screened.AllDone();
  const char* action = command == RowCommand::Complete ? (undo ? "reopen" : "complete") : (undo ? "unclear" : "clear");
  // The fields the command writes: its entries name these and no others.
  const std::vector<const char*> written = WrittenFields(table, command);
  // A history that starts with this change opens with every issue's whole
  // picture, the changed ones as they were before: taken only then.
  const bool wholePictures = !history::HistoryStarted(table);
  const std::string at = history::NowUtcText();
  std::vector<std::size_t> changed;  // the outcomes whose rows this group writes
  std::vector<history::Entry> entries;  // the history entries of `changed`
  std::vector<history::IssueFields> fieldsBefore;
  {
    // The rows and their history entries are committed together: after a
    // kill or a power cut both are there or neither.
    xbase::CommitGroup group(table);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      RowOutcome& outcome = outcomes[i];
      if (!screened.eligible[i] || !GoTo(table, outcome.record)) continue;  // gone since it was screened
      if (!undo && IsDone(table, command)) continue;  // left as it is in a mixed selection
      history::IssueFields before = Values(table, written);
      if (wholePictures) fieldsBefore.push_back(history::ReadIssueFields(table));
      const bool stored = command == RowCommand::Complete ? Complete(table, !undo, user, now)
                                                          : Clear(table, !undo, user, now);
      if (!stored || !Stamp(table, "kxdater", now) || !Stamp(table, "modifiedon", now)) {
        outcome.result = RowResult::Kept;
        outcome.reason = WriteFailure(table);
        if (wholePictures) fieldsBefore.pop_back();
        continue;
      }
      if (command == RowCommand::Complete) {
        outcome.result = undo ? RowResult::Reopened : RowResult::Completed;
      } else {
        outcome.result = undo ? RowResult::Uncleared : RowResult::Cleared;
      }
      changed.push_back(i);
      history::Entry& entry = entries.emplace_back();
      entry.at = at;
      entry.user = user;
      entry.kxguid = GetIssueFieldText(table, "kxguid");
      entry.number = outcome.number;
      entry.action = action;
      entry.changes = history::FieldChanges(before, Values(table, written));
    }
    std::string historyFailure;
    if (!entries.empty()) historyFailure = history::AppendEntries(table, std::move(entries), fieldsBefore);
    if (group.Finish() < 0) {
      // The held changes did not reach the files: none of them is reported
      // done, and none has an entry.
      const std::string reason = WriteFailure(table);
      for (std::size_t i : changed) {
        outcomes[i].result = RowResult::Kept;
        outcomes[i].reason = reason;
      }
    } else if (!historyFailure.empty()) {
      for (std::size_t i : changed) outcomes[i].reason = "changed, but its history was not written: " + historyFailure;
    }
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
    } else if (!data.CommitTransaction()) {  // the callback writes the delete entry
      outcome.result = RowResult::Kept;
      outcome.reason = "the record could not be written: " + data.LastError();
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

std::string KeptRowsMessage(const std::vector<RowOutcome>& outcomes) {
  constexpr int kLinesShown = 10;
  std::string lines;
  int kept = 0;
  for (const RowOutcome& outcome : outcomes) {
    if (outcome.result != RowResult::Kept) continue;
    if (++kept <= kLinesShown) lines += "\n" + outcome.number + ": " + outcome.reason;
  }
  if (kept == 0) return {};
  if (kept > kLinesShown) lines += "\n... and " + std::to_string(kept - kLinesShown) + " more";
  return (kept == 1 ? "This issue was not changed:\n" : "These issues were not changed:\n") + lines;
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
