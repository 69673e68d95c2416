/*
 * Snapshots issue records before and after a grid change, and writes the earlier values back on
 * undo. TakeBefore must run before the change and TakeAfter after it, on the same vector. Both
 * save and restore the table's position, so taking snapshots does not move the grid. UndoChanges
 * works issue by issue through the data set, each issue in its own transaction, and counts the
 * restores while collecting a refusal text for every issue it leaves alone.
 */
#include "window/grid_change_undo.h"

#include <set>

#include "edit/task_callback.h"
#include "grid/data_set.h"
#include "xbase/codebase/codebase.h"

namespace grid_undo {
namespace {

// Stamp fields change on every write, so they never count as a difference and are never written
// back.
bool IsStamp(const std::string& field) {
  return field == "kxdated" || field == "kxdater" || field == "modifiedon";
}

bool GoToLive(DATA4* issues, long record) {
  // Record numbers start at 1, and a deleted record counts as gone.
  return record > 0 && record <= d4reccount(issues) && d4go(issues, record) == r4success && !d4deleted(issues);
}

// A field missing from a snapshot reads as empty, so a field present on one side only compares as
// empty on the other.
std::string Value(const history::IssueFields& fields, const std::string& name) {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

}  // namespace

std::vector<IssueChange> TakeBefore(DATA4* issues, const std::vector<long>& records) {
  std::vector<IssueChange> changes;
  if (!issues) return changes;
  const auto saved = d4save_state(issues);
  // Each record number is taken once. For example, {5, 5, 9} gives two entries, or one when 9 is
  // past the record count.
  std::set<long> seen;
  for (long record : records)
    if (seen.insert(record).second && GoToLive(issues, record))
      changes.push_back({record, history::ReadIssueFields(issues), {}});
  d4restore_state(issues, saved);
  return changes;
}

void TakeAfter(DATA4* issues, std::vector<IssueChange>& changes) {
  if (!issues) {
    changes.clear();
    return;
  }
  const auto saved = d4save_state(issues);
  std::vector<IssueChange> changed;
  for (IssueChange& change : changes) {
    if (!GoToLive(issues, change.record)) continue;
    change.after = history::ReadIssueFields(issues);
    bool differs = false;
    // Only the fields held in `before` are compared. An edit that touched nothing but kxdated is
    // dropped here.
    for (const auto& [name, value] : change.before)
      if (!IsStamp(name) && Value(change.after, name) != value) differs = true;
    if (differs) changed.push_back(std::move(change));
  }
  d4restore_state(issues, saved);
  changes = std::move(changed);
}

UndoOutcome UndoChanges(grid::CDataSet& data, const std::vector<IssueChange>& changes) {
  UndoOutcome outcome;
  DATA4* issues = data.Table();
  if (!issues) return outcome;
  auto* callback = dynamic_cast<CKXTaskCallback*>(data.GetCallback());
  for (const IssueChange& change : changes) {
    const std::string number = Value(change.before, "id");
    // GoToRecord moves the data set itself, and the position is not restored afterwards.
    if (!data.GoToRecord(change.record) || d4deleted(issues)) {
      outcome.refused.push_back(number + ": the issue is gone");
      continue;
    }
    // The fields the change made, as long as they still hold what it left.
    const history::IssueFields now = history::ReadIssueFields(issues);
    std::vector<std::string> fields;
    for (const auto& [name, value] : change.before)
      if (!IsStamp(name) && Value(change.after, name) != value && Value(now, name) == Value(change.after, name))
        fields.push_back(name);
    if (fields.empty()) {
      outcome.refused.push_back(number + ": changed again since");
      continue;
    }
    data.StartTransaction();
    bool written = true;
    for (const std::string& name : fields) {
      std::string value = Value(change.before, name);
      // The callback can refuse a value. A refusal or a failed write stops this issue, and its
      // transaction is then aborted below.
      if (callback && !callback->CheckField(name, value)) {
        written = false;
        break;
      }
      if (!data.SetFieldString(name, value)) {
        written = false;
        break;
      }
    }
    // A field rule may have set a field of the same change (a status sets
    // its percent): each ends as it was before the change.
    if (written) {
      const history::IssueFields ruled = history::ReadIssueFields(issues);
      for (const std::string& name : fields)
        if (written && Value(ruled, name) != Value(change.before, name))
          written = data.SetFieldString(name, Value(change.before, name));
    }
    if (!written || !data.CommitTransaction()) {
      // LastError is read before AbortTransaction runs; when it is empty, the text "refused" is
      // used instead.
      const std::string why = data.LastError();
      data.AbortTransaction();
      outcome.refused.push_back(number + ": " + (why.empty() ? "refused" : why));
      continue;
    }
    ++outcome.restored;
  }
  return outcome;
}

}  // namespace grid_undo
