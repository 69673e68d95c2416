#include "sync/sync_plan.h"

namespace task_sync {

SyncPlan PlanSync(CodeBaseRowset::Rowset& copy, CodeBaseRowset::Rowset& master, double lastSync) {
  return PlanSync(JoinIssues(copy, master, lastSync));
}

SyncPlan PlanSync(const IssueJoin& join) {
  SyncPlan plan;
  plan.withoutIdentifier = join.withoutIdentifier;
  bool masterHasOldIssues = false;
  bool copyKnowsAnOldIssue = false;
  for (const JoinedIssue& issue : join.issues) {
    // A master issue created before the last sync that the copy no longer
    // holds was deleted there; one created since is new in the master: kept.
    if (issue.masterHasOld) {
      masterHasOldIssues = true;
      // A record the copy deleted but did not pack away still shows that the
      // copy had the issue.
      if (issue.copyAny != 0) copyKnowsAnOldIssue = true;
      if (issue.copyLive == 0) plan.deleted.insert(issue.guid);
    }
    if (issue.copyHasNew && issue.masterLive == 0) plan.added.insert(issue.guid);
  }
  if (masterHasOldIssues && !copyKnowsAnOldIssue) {
    plan.refusal = kNotThisMasterRefusal;
    plan.added.clear();
    plan.deleted.clear();
  }
  return plan;
}

}  // namespace task_sync
