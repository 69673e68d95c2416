// TaskCopy::Sync and TaskCopy::PreCheck: merging a checked-out copy's issue
// table into its master's, and the report shown before it.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "history/table_recorder.h"
#include "store/codebase_rowset.h"
#include "sync/field_pairs.h"
#include "sync/issue_join.h"
#include "sync/issue_merge.h"
#include "sync/left_staging.h"
#include "sync/rowset_batch.h"
#include "sync/rowset_keys.h"
#include "sync/sync_plan.h"
#include "sync/sync_report.h"
#include "sync/table_hold.h"
#include "sync/task_copy.h"
#include "xbase/table/durability.h"

namespace {

using CodeBaseRowset::Rowset;
using task_sync::FieldText;

constexpr const char* kSameFileRefusal = "The checked out copy and the master are the same file.";

// The document table beside an issue table: its trailing "ts.dbf" becomes "sh.dbf".
std::string DocumentTableOf(const std::string& issueTable) {
  constexpr std::size_t kSuffix = 6;  // "ts.dbf"
  if (issueTable.size() < kSuffix) return {};
  return issueTable.substr(0, issueTable.size() - kSuffix) + "sh.dbf";
}

// Whether the table holds the issue; a deleted record does not count.
bool HasIssue(Rowset& table, const std::string& guid) {
  return task_sync::SeekLiveValue(table, guid, "kxguid", "T1") >= 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The copy's live records (of LiveRecord in the join) whose issue the master
// holds with different values, in the copy's tag order. Reads only: nothing
// is held for writing yet, so the records come from the files' mappings.
std::vector<std::size_t> DifferingIssues(Rowset& copy, Rowset& master, const task_sync::IssueJoin& join,
                                         const task_sync::FieldPairs& fields) {
  std::vector<std::size_t> differing;
  for (std::size_t k = 0; k < join.copyLive.size(); ++k) {
    const task_sync::LiveRecord& live = join.copyLive[k];
    const long inMaster = join.issues[live.issue].masterLive;
    if (inMaster == 0) continue;
    copy.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(live.record)));
    master.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(inMaster)));
    if (!fields.AllSame()) differing.push_back(k);
  }
  return differing;
}

// Merges what the plan allows, in place, going through the joined issues in
// the copy's tag order: each copy issue finds its master record in the join,
// with no seek. Issues stored alike on both sides are found first, without
// writing, and passed over: merging them would write nothing.
// Each record is named to its table's history just before it is first
// written, deleted or after it is appended.
void Merge(Rowset& copy, Rowset& master, const task_sync::IssueJoin& join, const task_sync::SyncPlan& plan,
           history::TableRecorder& copyHistory, history::TableRecorder& masterHistory, TaskSyncResult& result) {
  const task_sync::FieldPairs fields = task_sync::MergedFields(copy, master);
  const std::vector<std::size_t> differing = DifferingIssues(copy, master, join, fields);
  // Both tables change issue after issue: their writes are held and written
  // together at the end. A failed end fails the sync (CDBException).
  task_sync::RowsetWriteBatch copyWrites(copy);
  task_sync::RowsetWriteBatch masterWrites(master);
  // The master's live record of each issue; an issue added to the master
  // gets the record it was appended as.
  std::vector<long> masterRecord(join.issues.size());
  for (std::size_t i = 0; i < join.issues.size(); ++i) masterRecord[i] = join.issues[i].masterLive;
  // Issues whose master record this merge has written or appended: another
  // copy record of the same issue (a copy holding it twice) is then merged
  // whatever the first look found.
  std::vector<bool> touched(join.issues.size());
  std::size_t nextDiffering = 0;
  for (std::size_t k = 0; k < join.copyLive.size(); ++k) {
    const task_sync::LiveRecord& live = join.copyLive[k];
    const long inMaster = masterRecord[live.issue];
    const bool differs = nextDiffering < differing.size() && differing[nextDiffering] == k;
    if (differs) ++nextDiffering;
    if (inMaster != 0) {
      if (!differs && !touched[live.issue]) continue;
      touched[live.issue] = true;
      copy.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(live.record)));
      master.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(inMaster)));
      const task_sync::MergeOutcome outcome =
          task_sync::UpdateRowset(copy, master, fields, [&](bool intoCopy) {
            if (intoCopy) copyHistory.Before(live.record);
            else masterHistory.Before(inMaster);
          });
      result.changedInCopy += outcome.changedA ? 1 : 0;
      result.changedInMaster += outcome.changedB ? 1 : 0;
      result.conflicts += (outcome.changedA && outcome.changedB) ? 1 : 0;
    } else if (plan.added.count(join.issues[live.issue].guid) != 0) {
      copy.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(live.record)));
      task_sync::InsertRowset(copy, master);
      masterRecord[live.issue] = master.GetRecordNumber();
      touched[live.issue] = true;
      masterHistory.Added(masterRecord[live.issue]);
      ++result.added;
    }
  }
  if (!plan.deleted.empty()) {
    for (const task_sync::LiveRecord& live : join.masterLive) {
      if (plan.deleted.count(join.issues[live.issue].guid) == 0) continue;
      master.SetBookmark(CodeBaseRowset::Bookmark(static_cast<std::uint32_t>(live.record)));
      masterHistory.Before(live.record);
      master.Delete();
      ++result.deleted;
    }
  }
  masterWrites.Finish();
  copyWrites.Finish();
}

}  // namespace

bool TaskCopy::Sync(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                    double lastSync) {
  return SyncIssues(context, copyTable, masterTable, lastSync).ok;
}

TaskSyncResult TaskCopy::SyncIssues(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                                    double lastSync, const task_sync::TableWait* wait) {
  TaskSyncResult result;
  if (copyTable.empty() || masterTable.empty()) return result;
  if (SameFile(copyTable, masterTable)) {
    result.refusal = kSameFileRefusal;
    return result;
  }
  // Both tables stay held from the plan's first read to the merge's last
  // write: nobody else's change comes between.
  const task_sync::TableWait defaultWait;
  const task_sync::TableHold hold(context, {copyTable, masterTable}, wait != nullptr ? *wait : defaultWait);
  for (const std::string& table : {copyTable, masterTable}) task_sync::RemoveLeftStaging(table);
  Rowset copy(context, copyTable, "T1");
  Rowset master(context, masterTable, "T1");
  // A table that cannot be opened is not an empty one: merging against it
  // would delete the master's issues, so nothing is done.
  if (!copy.IsOpen() || !master.IsOpen()) return result;
  // Nobody else changes them meanwhile (the hold): one read lock each for
  // the plan and the merge, instead of one per record and field.
  const task_sync::RowsetReadBatch copyRead(copy);
  const task_sync::RowsetReadBatch masterRead(master);
  const task_sync::IssueJoin join = task_sync::JoinIssues(copy, master, lastSync);
  const task_sync::SyncPlan plan = task_sync::PlanSync(join);
  result.withoutIdentifier = plan.withoutIdentifier;
  if (!plan.refusal.empty()) {
    result.refusal = plan.refusal;
    return result;
  }
  history::TableRecorder masterHistory(master.GetTable(), history::TableRecorder::NamedRecords{});
  history::TableRecorder copyHistory(copy.GetTable(), history::TableRecorder::NamedRecords{});
  Merge(copy, master, join, plan, copyHistory, masterHistory, result);
  // The entries commit after the issues: a failure (or a kill) between
  // leaves issues changed without their entries, which `verify` names.
  for (std::string failed : {masterHistory.Finish("sync", {}, copyTable), copyHistory.Finish("sync")}) {
    if (!failed.empty() && result.syncFailure.empty()) result.syncFailure = std::move(failed);
  }
  for (const std::string& table : {copyTable, masterTable}) {  // on the disk whatever the setting
    if (!xbase::SyncTableFiles(table) && result.syncFailure.empty()) {
      result.syncFailure = "cannot put " + table + " on the disk";
    }
  }
  result.ok = true;
  return result;
}

bool TaskCopy::PreCheck(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                        std::vector<std::string>& report, double lastSync, std::string& headline) {
  if (copyTable.empty() || masterTable.empty()) return false;
  report.clear();
  Rowset copy(context, copyTable, "T1");
  Rowset master(context, masterTable, "T1");
  Rowset copyDocuments(context, DocumentTableOf(copyTable), "T6");
  Rowset masterDocuments(context, DocumentTableOf(masterTable), "T6");
  // One read lock per table for the report, let go between chunks of it.
  task_sync::RowsetReadBatch copyRead(copy);
  task_sync::RowsetReadBatch masterRead(master);
  task_sync::RowsetReadBatch copyDocumentsRead(copyDocuments);
  task_sync::RowsetReadBatch masterDocumentsRead(masterDocuments);
  auto breathe = [&] {
    for (auto* read : {&copyRead, &masterRead, &copyDocumentsRead, &masterDocumentsRead}) read->Breathe();
  };
  if (task_sync::HasNoRecords(copy) && task_sync::HasNoRecords(master)) return false;

  std::string refusal;
  if (SameFile(copyTable, masterTable)) refusal = kSameFileRefusal;
  const task_sync::SyncPlan plan = refusal.empty() ? task_sync::PlanSync(copy, master, lastSync) : task_sync::SyncPlan{};
  if (refusal.empty()) refusal = plan.refusal;
  if (!refusal.empty()) {
    report.push_back(refusal);
    headline = refusal;
    return true;
  }

  std::vector<std::string> masterList;
  std::vector<std::string> copyList;
  std::vector<std::string> addedList;
  for (copy.MoveFirst(); !copy.IsEOF(); copy.MoveNext()) {
    const std::string guid = FieldText(copy, "kxguid");
    if (guid.empty()) continue;
    if (plan.added.count(guid) != 0) addedList.push_back(task_sync::IssueHeading(copy));
    if (!HasIssue(master, guid)) continue;
    task_sync::GetConflicts(copy, master, &copyDocuments, &masterDocuments, lastSync, masterList, copyList);
    breathe();
  }
  std::vector<std::string> deletedList;
  for (master.MoveFirst(); !master.IsEOF(); master.MoveNext()) {
    if (plan.deleted.count(FieldText(master, "kxguid")) != 0) deletedList.push_back(task_sync::IssueHeading(master));
    breathe();
  }

  auto section = [&report](const char* title, const std::vector<std::string>& entries) {
    if (entries.empty()) return;
    if (!report.empty()) report.push_back("\r\n");
    report.push_back(title);
    report.insert(report.end(), entries.begin(), entries.end());
  };
  section(task_sync::kMasterListTitle, masterList);
  section(task_sync::kCopyListTitle, copyList);
  section(task_sync::kAddedListTitle, addedList);
  section(task_sync::kDeletedListTitle, deletedList);
  if (plan.withoutIdentifier > 0) {
    if (!report.empty()) report.push_back("\r\n");
    report.push_back(task_sync::WithoutIdentifierLine(plan.withoutIdentifier));
  }

  // Additions and deletions come from the copy.
  const bool copyChanged = !copyList.empty() || !addedList.empty() || !deletedList.empty();
  if (copyChanged && masterList.empty()) headline = task_sync::kCopyHeadline;
  if (!masterList.empty() && !copyChanged) headline = task_sync::kMasterHeadline;
  return true;
}
