#pragma once
// The commands that work on the selected rows of an issue grid: Complete,
// Clear and Delete. The grid's command handler runs them on its selection;
// the command line runs them on the issues it is given. Rows are records of
// the issue table; a row is eligible when the rights test allows the change
// (the assigning part for Complete, the creation part for Clear) and the
// grid does not hold it read-only.

#include <functional>
#include <string>
#include <vector>

struct DATA4;
class CKXTaskCallback;
namespace grid { class CDataSet; }

namespace task_rows {

enum class RowCommand { Complete, Clear };

// The grid's read-only test for a record; empty: nothing is read-only.
using ReadOnlyTest = std::function<bool(long record)>;

// What the update handler shows.
struct RowCommandState {
  bool enabled = false;  // not blocked, and at least one row eligible
  int check = 0;         // eligible rows already completed (cleared), at most 2
  bool radio = false;    // some but not all eligible rows are: a bullet, not a tick
  int eligible = 0;
};

// The state of Complete or Clear over `records`.
RowCommandState QueryRowCommand(DATA4* table, const std::vector<long>& records, RowCommand command,
                                const ReadOnlyTest& readOnly = {});

// What happened to one row.
enum class RowResult {
  Completed, Reopened, Cleared, Uncleared,
  Unchanged,  // already completed (cleared) in a mixed selection
  NoRight,    // not eligible: the rights test refuses (or the grid holds it read-only)
  Blocked,    // the host blocks changes to issues (customisation locked)
  Deleted,
  Kept,  // not deleted, or (Complete, Clear) not written: see the reason
};

struct RowOutcome {
  long record = 0;
  std::string number;  // the reference number
  RowResult result = RowResult::Unchanged;
  std::string reason;  // why a row was kept or refused; empty otherwise
};

// Complete: when every eligible row is completed, reopens them all (status
// "N", 0 %, completer and date emptied); otherwise completes each eligible
// row not yet completed (status "C", 100 %, the current user, now in GMT).
// Clear: the same on "cleared" with clearedby and clearedon. Each changed
// row gets kxdater and modifiedon = now. The rows are read under one read
// lock and the changes written together in one write batch. A row whose
// values the table refuses (or whose changes could not be written) is Kept,
// with the engine's reason.
std::vector<RowOutcome> ApplyRowCommand(DATA4* table, const std::vector<long>& records, RowCommand command,
                                        const ReadOnlyTest& readOnly = {});

// Deletes the rows of the data set the way the grid does: one delete
// operation (the callback's Initialize), then for each row DeleteCheck, a
// transaction, the callback's Delete (with the rights, the questions and the
// warning), its dependent records, the deletion and a commit, so that each
// deleted issue raises its own event. `callback` must be the data set's.
std::vector<RowOutcome> DeleteRows(grid::CDataSet& data, const std::vector<long>& records,
                                   CKXTaskCallback& callback);

// What the grid tells the user about the rows Complete or Clear could not
// write (Kept), one line per issue with its reason; empty when there are none.
std::string KeptRowsMessage(const std::vector<RowOutcome>& outcomes);

// A short text for a result, as the command line prints it.
std::string_view RowResultText(RowResult result);

}  // namespace task_rows
