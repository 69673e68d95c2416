#pragma once
// Undoing a change made in an issue grid (a cell edit, Complete, Clear): the
// changed issues are taken as they were before the change and as the change
// left them; undoing writes the earlier values back through the grid's data
// set and its callback, as a user's edit of those cells would be written (the
// rights test and the field rules on each value, the stamps, one history
// entry per issue). A field someone changed again since is left as it is now.

#include <string>
#include <vector>

#include "history/issue_snapshot.h"

struct DATA4;
namespace grid { class CDataSet; }

namespace grid_undo {

struct IssueChange {
  long record = 0;
  history::IssueFields before;
  history::IssueFields after;
};

// The records as they are now, before a change.
std::vector<IssueChange> TakeBefore(DATA4* issues, const std::vector<long>& records);
// The records as the change left them; the ones that did not change (or are
// gone) are dropped. The table's position is kept by both.
void TakeAfter(DATA4* issues, std::vector<IssueChange>& changes);

// What an undo did.
struct UndoOutcome {
  int restored = 0;                  // issues written back
  std::vector<std::string> refused;  // "N: why" for the issues left as they are
};

// Writes the `before` values of `changes` back, issue by issue, through `data`
// (and its callback, when it has one). Stamps (kxdated, kxdater, modifiedon)
// are not written back: an undo is a change of its own.
UndoOutcome UndoChanges(grid::CDataSet& data, const std::vector<IssueChange>& changes);

}  // namespace grid_undo
