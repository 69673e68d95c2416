#pragma once
// Deleted issues brought back. A deleted issue keeps its record (and its
// index keys) in the issue table until the table is packed, so it can be
// recalled as it was: with its number, its fields and its identity. Who may
// bring one back is who may delete it (the creation part of the issue, and
// changes to issues not blocked). A restored issue gets a "restore" entry in
// the history and raises the restored event, so the event log says so.

#include <string>
#include <vector>

struct DATA4;

namespace issue_restore {

// A deleted issue the signed-in user could restore.
struct DeletedIssue {
  long record = 0;
  std::string number;
  std::string subject;
  std::string kxguid;
};

// The deleted (not yet packed) issues of the table the signed-in user holds
// the right to delete, in record order. The table's position is kept.
std::vector<DeletedIssue> ListDeletedIssues(DATA4* issues);

// The last deleted record holding `number` (any case, trimmed); 0 for none.
// The table's position is kept.
long FindDeletedIssue(DATA4* issues, const std::string& number);

// Brings back the deleted issue at `record`. "" when it is back; otherwise
// why not (it is not deleted, no right, changes blocked, its number is held
// by a live issue now, or the table could not be written), and nothing is
// changed. A failure to write the history after the recall is reported with
// "restored, but ..." while the issue stays restored. The table's position
// is kept.
std::string RestoreDeletedIssue(DATA4* issues, long record);

}  // namespace issue_restore
