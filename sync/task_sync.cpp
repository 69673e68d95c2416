// TaskCopy::Sync and TaskCopy::PreCheck: merging a checked-out copy's issue
// table into its master's, and the report shown before it.

#include <string>
#include <vector>

#include "store/codebase_rowset.h"
#include "sync/field_pairs.h"
#include "sync/issue_merge.h"
#include "sync/rowset_batch.h"
#include "sync/rowset_keys.h"
#include "sync/sync_report.h"
#include "sync/task_copy.h"

namespace {

using CodeBaseRowset::Rowset;
using task_sync::FieldText;
using task_sync::StampOf;

// The document table beside an issue table: its trailing "ts.dbf" becomes "sh.dbf".
std::string DocumentTableOf(const std::string& issueTable) {
  constexpr std::size_t kSuffix = 6;  // "ts.dbf"
  if (issueTable.size() < kSuffix) return {};
  return issueTable.substr(0, issueTable.size() - kSuffix) + "sh.dbf";
}

bool CreatedBefore(Rowset& issue, double when) { return StampOf(issue, "createdon") < when; }
bool CreatedAfter(Rowset& issue, double when) { return StampOf(issue, "createdon") > when; }

// Whether the table holds the issue; a deleted record does not count.
bool HasIssue(Rowset& table, const std::string& guid) {
  return task_sync::SeekLiveValue(table, guid, "kxguid", "T1") >= 0;
}

}  // namespace

bool TaskCopy::Sync(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                    double lastSync) {
  if (copyTable.empty() || masterTable.empty()) return false;
  Rowset copy(context, copyTable, "T1");
  Rowset master(context, masterTable, "T1");
  // A table that cannot be opened is not an empty one: merging against it
  // would delete the master's issues, so nothing is done.
  if (!copy.IsOpen() || !master.IsOpen()) return false;
  const bool copyIsEmpty = task_sync::HasNoRecords(copy);
  const bool masterIsEmpty = task_sync::HasNoRecords(master);
  if (copyIsEmpty && masterIsEmpty) return true;

  // Both tables change issue after issue: their writes are held and written
  // together at the end. A failed end fails the sync (CDBException).
  task_sync::RowsetWriteBatch copyWrites(copy);
  task_sync::RowsetWriteBatch masterWrites(master);
  if (copyIsEmpty) {
    for (master.MoveFirst(); !master.IsEOF(); master.MoveNext()) {
      if (CreatedBefore(master, lastSync)) master.Delete();
    }
  } else if (masterIsEmpty) {
    for (copy.MoveFirst(); !copy.IsEOF(); copy.MoveNext()) {
      if (CreatedAfter(copy, lastSync)) task_sync::InsertRowset(copy, master);
    }
  } else {
    const task_sync::FieldPairs fields = task_sync::MergedFields(copy, master);
    for (copy.MoveFirst(); !copy.IsEOF(); copy.MoveNext()) {
      if (HasIssue(master, FieldText(copy, "kxguid"))) {
        task_sync::UpdateRowset(copy, master, fields);
      } else if (CreatedAfter(copy, lastSync)) {
        task_sync::InsertRowset(copy, master);
      }
    }
    for (master.MoveFirst(); !master.IsEOF(); master.MoveNext()) {
      if (!HasIssue(copy, FieldText(master, "kxguid")) && CreatedBefore(master, lastSync)) master.Delete();
    }
  }
  masterWrites.Finish();
  copyWrites.Finish();
  return true;
}

bool TaskCopy::PreCheck(CODE4* context, const std::string& copyTable, const std::string& masterTable,
                        std::vector<std::string>& report, double lastSync, std::string& headline) {
  if (copyTable.empty() || masterTable.empty()) return false;
  report.clear();
  Rowset copy(context, copyTable, "T1");
  Rowset master(context, masterTable, "T1");
  Rowset copyDocuments(context, DocumentTableOf(copyTable), "T6");
  Rowset masterDocuments(context, DocumentTableOf(masterTable), "T6");
  if (task_sync::HasNoRecords(copy) && task_sync::HasNoRecords(master)) return false;

  std::vector<std::string> masterList;
  std::vector<std::string> copyList;
  for (copy.MoveFirst(); !copy.IsEOF(); copy.MoveNext()) {
    if (!HasIssue(master, FieldText(copy, "kxguid"))) continue;
    task_sync::GetConflicts(copy, master, &copyDocuments, &masterDocuments, lastSync, masterList, copyList);
  }

  if (!masterList.empty()) {
    report.push_back(task_sync::kMasterListTitle);
    report.insert(report.end(), masterList.begin(), masterList.end());
  }
  if (!copyList.empty()) {
    if (!masterList.empty()) report.push_back("\r\n");
    report.push_back(task_sync::kCopyListTitle);
    report.insert(report.end(), copyList.begin(), copyList.end());
  }
  if (!copyList.empty() && masterList.empty()) headline = task_sync::kCopyHeadline;
  if (!masterList.empty() && copyList.empty()) headline = task_sync::kMasterHeadline;
  return true;
}
