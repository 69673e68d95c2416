#pragma once
// What a synchronisation of a checked-out copy with its master will do
// before it does anything: the copy's new issues that go into the master, the
// master's issues that the copy deleted, and whether the copy may be merged
// at all. TaskCopy::Sync carries the plan out and TaskCopy::PreCheck reports
// it, so the two never disagree.
//
// A copy is refused when the master has issues created before the last
// synchronisation and the copy holds none of them, live or deleted: such a
// copy (a new, empty file, or another client file's) did not delete them, and
// merging it would empty the master. Issues without an identifier (`kxguid`)
// cannot be matched between the two sides; they are left alone and counted.

#include <set>
#include <string>

#include "store/codebase_rowset.h"
#include "sync/issue_join.h"

namespace task_sync {

inline constexpr const char* kNotThisMasterRefusal =
    "The checked out copy holds none of the master's issues from before the last synchronisation: it is "
    "not a copy of this master file, or it has lost its issues. Nothing was synchronised.";

struct SyncPlan {
  std::string refusal;          // why the copy may not be merged; empty when it may
  std::set<std::string> added;  // kxguid of each copy issue that goes into the master
  std::set<std::string> deleted;  // kxguid of each master issue that goes
  int withoutIdentifier = 0;    // issues of either side with an empty kxguid, left alone
};

// Walks both tables' "T1" tags side by side (JoinIssues). Moves the tables'
// handles, not the rowsets' cursors.
SyncPlan PlanSync(CodeBaseRowset::Rowset& copy, CodeBaseRowset::Rowset& master, double lastSync);
// The same from a join already made (with the same last synchronisation).
SyncPlan PlanSync(const IssueJoin& join);

}  // namespace task_sync
