#pragma once
// The callback of every issue grid: the grid consults it before it stores a
// cell, when it appends a row, when it deletes rows and around its
// transactions. It applies the in-cell issue rules and the edit rights, fills
// new rows, decides deletions, runs the host's pre-delete hook and raises the
// "deleted" event when a deletion commits.
//
// The grid commits after each deleted row, so that the callback holds the
// event of one issue at a time and every deleted issue raises its own event.

#include <memory>
#include <optional>
#include <string>

#include "edit/task_delete_rules.h"
#include "events/issue_events.h"
#include "grid/callback.h"
#include "history/issue_snapshot.h"

struct DATA4;
struct FIELD4;
class AppendLock;
class OpenIssueEditors;
namespace grid { class CBrowse; }

// The host's pre-delete hook: called with an issue's kxguid (untrimmed) just
// before its record is deleted; its answer is the grid's answer for the
// dependent records. Null when the host set none.
using PreDeleteIssueHook = int (*)(const char* kxguid);
extern PreDeleteIssueHook gPreDeleteIssue;

namespace xbase { class CommitGroup; }

class CKXTaskCallback : public grid::CCallback {
 public:
  // `table` is the issue table the grid works on (its current record is the
  // grid's current row). `grid` and `manager` may be null. Event 38 is
  // raised through `library`.
  CKXTaskCallback(DATA4* table, grid::CBrowse* grid, OpenIssueEditors* manager,
                  events::ScriptingLibrary& library = events::ScriptingLibrary::Module());
  ~CKXTaskCallback() override = default;
  CKXTaskCallback(const CKXTaskCallback&) = default;
  CKXTaskCallback& operator=(const CKXTaskCallback&) = default;

  // Starts one delete operation: no warning shown, no question asked yet.
  void Initialize() override;

  // 1 accepts `value` for `field` of the current record (the grid then
  // stores it; an `id` is upper-cased in place), 0 refuses it after one
  // message box ("Error", stop icon) and leaves the record as it was. A
  // change the rights test refuses for this issue is refused too. A number
  // is checked under the table's append lock, held until the transaction
  // ends, so that no other process takes it before it is written.
  int CheckField(FIELD4* field, std::string& value, grid::CBrowseField* column = nullptr) override;
  int CheckField(const std::string& fieldName, std::string& value);

  // The grid appended a record: takes the table's append lock, which it holds
  // until the transaction ends (the record is written or dropped), then
  // fills in the new-issue defaults (the next free number, chosen under the
  // lock) and the values the grid's filter fixes. 1; 0 when the base refuses
  // or the lock cannot be had (after a message saying why).
  int Append(int flags) override;

  // Whether the current row may be deleted: 0 yes; non-zero keeps it. Keeps
  // the issue's event for the commit that follows.
  int Delete(int multiple) override;
  int DeleteCheck(int) override { return 0; }
  // The host's pre-delete hook for the current record; 0 without one or
  // without a current record.
  int DeleteDependantRecords(int multiple) override;

  // The grid's transaction ended: a committed deletion raises event 38 with
  // the deleted issue's kxguid and number; an abort raises nothing. Both
  // forget the pending issue. Both answer the base's result (the data set's
  // write or undo; without a data set, a commit counts as written), and
  // both let go of the append lock once the record is written or undone.
  // Takes the issue as it is, for the history entry of the change.
  void StartTransaction(grid::CDataSet* dataSet) override;
  int CommitTransaction(grid::CDataSet* dataSet) override;
  int AbortTransaction(grid::CDataSet* dataSet) override;

  // Why the last Delete kept its row (Verdict::Delete when it did not).
  delete_rules::Verdict LastVerdict() const { return lastVerdict_; }
  // The issue whose deletion waits for the commit (empty texts when none).
  const events::PendingIssueDeletion& Pending() const { return pending_; }

 private:
  DATA4* table_;
  grid::CBrowse* grid_;
  OpenIssueEditors* manager_;
  delete_rules::BatchState batch_;
  events::PendingIssueDeletion pending_;
  history::IssueSnapshot historyBefore_;  // the issue when the transaction started
  delete_rules::Verdict lastVerdict_ = delete_rules::Verdict::Delete;
  // The append lock of the transaction under way, if it needs one.
  std::shared_ptr<AppendLock> appendLock_;
  // The transaction's writes and its history entry, committed as one.
  std::shared_ptr<xbase::CommitGroup> group_;

  // Takes the append lock unless held; false after a message starting with
  // `what` when it cannot be had.
  bool HoldAppendLock(const char* what);
};
