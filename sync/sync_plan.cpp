#include "sync/sync_plan.h"

#include "sync/rowset_keys.h"

namespace task_sync {

SyncPlan PlanSync(CodeBaseRowset::Rowset& copy, CodeBaseRowset::Rowset& master, double lastSync) {
  SyncPlan plan;
  bool masterHasOldIssues = false;
  bool copyKnowsAnOldIssue = false;
  for (master.MoveFirst(); !master.IsEOF(); master.MoveNext()) {
    const std::string guid = FieldText(master, "kxguid");
    if (guid.empty()) {
      ++plan.withoutIdentifier;
      continue;
    }
    if (StampOf(master, "createdon") >= lastSync) continue;  // new in the master: kept
    masterHasOldIssues = true;
    // A record the copy deleted but did not pack away still shows that the
    // copy had the issue.
    if (SeekValue(copy, guid, "kxguid", "T1") >= 0) copyKnowsAnOldIssue = true;
    if (SeekLiveValue(copy, guid, "kxguid", "T1") < 0) plan.deleted.insert(guid);
  }
  for (copy.MoveFirst(); !copy.IsEOF(); copy.MoveNext()) {
    const std::string guid = FieldText(copy, "kxguid");
    if (guid.empty()) {
      ++plan.withoutIdentifier;
      continue;
    }
    if (StampOf(copy, "createdon") <= lastSync) continue;
    if (SeekLiveValue(master, guid, "kxguid", "T1") < 0) plan.added.insert(guid);
  }
  if (masterHasOldIssues && !copyKnowsAnOldIssue) {
    plan.refusal = kNotThisMasterRefusal;
    plan.added.clear();
    plan.deleted.clear();
  }
  return plan;
}

}  // namespace task_sync
