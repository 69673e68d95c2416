#pragma once
// The callback of every issue grid: the grid consults it before it stores a
// cell, when it appends a row, when it deletes rows and around its
// transactions. It applies the in-cell issue rules and the edit rights, fills
// new rows, decides deletions, runs the host's pre-delete hook and raises the
// "deleted" event when a deletion commits.
//
// The grid commits after each deleted row, so that the callback holds the
// event of one issue at a time and every deleted issue raises its own event.

#include <optional>
#include <string>

#include "edit/task_delete_rules.h"
#include "events/issue_events.h"

struct DATA4;
struct FIELD4;
class TaskGridHost;

// The host's pre-delete hook: called with an issue's kxguid (untrimmed) just
// before its record is deleted; its answer is the grid's answer for the
// dependent records. Null when the host set none.
using PreDeleteIssueHook = int (*)(const char* kxguid);
extern PreDeleteIssueHook gPreDeleteIssue;

// What the callback asks of the grid it serves.
class TaskCallbackGrid {
 public:
  virtual ~TaskCallbackGrid() = default;
  // Highlights (true) or un-highlights the grid's current row.
  virtual void SelectCurrentRow(bool select) = 0;
  // The filter text of the grid's process (its view's filter, expanded), or
  // nullopt when the grid reports none.
  virtual std::optional<std::string> GetProcessFilter() const = 0;
};

class CKXTaskCallback {
 public:
  // `table` is the issue table the grid works on (its current record is the
  // grid's current row). `grid` and `manager` may be null. Event 38 is
  // raised through `library`.
  CKXTaskCallback(DATA4* table, TaskCallbackGrid* grid, TaskGridHost* manager,
                  events::ScriptingLibrary& library = events::ScriptingLibrary::Module());
  virtual ~CKXTaskCallback() = default;
  CKXTaskCallback(const CKXTaskCallback&) = default;
  CKXTaskCallback& operator=(const CKXTaskCallback&) = default;

  void SetTable(DATA4* table) { table_ = table; }
  DATA4* Table() const { return table_; }

  // Starts one delete operation: no warning shown, no question asked yet.
  virtual void Initialize();

  // 1 accepts `value` for `field` of the current record (the grid then
  // stores it; an `id` is upper-cased in place), 0 refuses it after one
  // message box ("Error", stop icon) and leaves the record as it was. A
  // change the rights test refuses for this issue is refused too.
  virtual int CheckField(FIELD4* field, std::string& value);
  int CheckField(const std::string& fieldName, std::string& value);

  // The grid appended a record: fills in the new-issue defaults and the
  // values the grid's filter fixes. 1 (0 only when the base refuses).
  virtual int Append(int);

  // Whether the current row may be deleted: 0 yes; non-zero keeps it. Keeps
  // the issue's event for the commit that follows.
  virtual int Delete(int multiple);
  virtual int DeleteCheck(int) { return 0; }
  // The host's pre-delete hook for the current record; 0 without one or
  // without a current record.
  virtual int DeleteDependantRecords(int);

  // The grid's transaction ended: a committed deletion raises event 38 with
  // the deleted issue's kxguid and number; an abort raises nothing. Both
  // forget the pending issue. `committed` is the grid's own commit result,
  // which is answered back.
  virtual int CommitTransaction(int committed = 1);
  virtual int AbortTransaction(int aborted = 1);

  // Why the last Delete kept its row (Verdict::Delete when it did not).
  delete_rules::Verdict LastVerdict() const { return lastVerdict_; }
  // The issue whose deletion waits for the commit (empty texts when none).
  const events::PendingIssueDeletion& Pending() const { return pending_; }

 private:
  DATA4* table_;
  TaskCallbackGrid* grid_;
  TaskGridHost* manager_;
  delete_rules::BatchState batch_;
  events::PendingIssueDeletion pending_;
  delete_rules::Verdict lastVerdict_ = delete_rules::Verdict::Delete;
};
