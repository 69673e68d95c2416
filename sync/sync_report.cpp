/*
 * Builds the text of the report for one issue matched in a checked-out copy (`a`) and its master
 * (`b`). GetConflicts skips the pair when both sides are older than the last sync. Otherwise it
 * asks CompareStamps which field groups are newer on the copy and passes each field, with its
 * group's flag, to FieldConflict. FieldConflict compares display texts and files a line for the
 * newer side. Lines are gathered per side first, so a heading is pushed only for a side that has
 * at least one line.
 */
#include "sync/sync_report.h"

#include "custom/column_names.h"
#include "store/field_display.h"
#include "store/issue_codes.h"
#include "sync/issue_merge.h"
#include "sync/rowset_keys.h"

namespace task_sync {

// Only a count of exactly 1 is singular; 0 and every other count read "issues", e.g. "0 issues
// without an identifier…".
std::string WithoutIdentifierLine(int count) {
  return std::to_string(count) + (count == 1 ? " issue" : " issues") +
         " without an identifier will be left alone.";
}

std::string IssueHeading(CodeBaseRowset::Rowset& issue) {
  std::string storedId;
  std::string name;
  // GetUserFullName resolves the stored assignee into a display name; only `name` goes into the
  // heading.
  GetUserFullName(std::string(issue.GetValue("assignedto", true).GetString()), storedId, name);
  // The heading is indented two spaces and field lines four, so each field line reads as nested
  // under its issue.
  return "\r\n  Issue '" + std::string(issue.GetValue("subject", true).GetString()) + "' assigned to '" + name + "'";
}

void FieldConflict(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, CodeBaseRowset::Rowset* aDocuments,
                   CodeBaseRowset::Rowset* bDocuments, std::string_view fieldName, bool aNewer,
                   std::vector<std::string>& masterLines, std::vector<std::string>& copyLines) {
  const std::string valueA = GetIssueFieldDisplayValue(a, aDocuments, fieldName);
  const std::string valueB = GetIssueFieldDisplayValue(b, bDocuments, fieldName);
  // Equal display texts, including both empty, produce no line.
  if (valueA == valueB) return;
  const std::string label = custom::GetColumnDisplayStringFromColumnString(fieldName);
  // The newer side's value is reported, and the line goes to that side's list.
  const std::string& value = aNewer ? valueA : valueB;
  std::string line = value.empty() ? "\r\n    Field '" + label + "' has been cleared"
                                   : "\r\n    Field '" + label + "' has been changed to '" + value + "'";
  (aNewer ? copyLines : masterLines).push_back(std::move(line));
}

void GetConflicts(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, CodeBaseRowset::Rowset* aDocuments,
                  CodeBaseRowset::Rowset* bDocuments, double lastSync, std::vector<std::string>& masterList,
                  std::vector<std::string>& copyList) {
  // A lastSync of zero or less disables this skip. A stamp equal to lastSync is not skipped.
  // Example: lastSync 45000 with both stamps at 44990 gives no lines at all.
  if (lastSync > 0 && StampOf(a, "modifiedon") < lastSync && StampOf(b, "modifiedon") < lastSync) return;
  // Each flag of `newer` is true when the copy's stamp for that group is the later one.
  const NewerGroups newer = CompareStamps(a, b);

  std::vector<std::string> masterLines;
  std::vector<std::string> copyLines;
  auto conflict = [&](std::string_view field, bool aNewer) {
    FieldConflict(a, b, aDocuments, bDocuments, field, aNewer, masterLines, copyLines);
  };
  for (std::string_view field : {"id", "subject", "type", "assignedto", "docid", "starton", "dueon", "priority",
                                 "roll", "archive"}) {
    conflict(field, newer.description);
  }
  // `cleared` follows the copy when either its clearing or its description group is newer.
  conflict("cleared", newer.clearing || newer.description);
  conflict("desc", newer.description);
  conflict("clearedon", newer.clearing || newer.record);
  for (std::string_view field : {"status", "reminder", "percent", "resolution"}) conflict(field, newer.resolution);
  for (std::string_view field : {"completeon", "historycom", "historycre", "objectid", "objecttype", "field"}) {
    conflict(field, newer.record);
  }

  // Each list's lines of this issue stand under a heading of this issue,
  // made from that side's subject and assignee, so that no line is read as
  // belonging to the issue listed before it.
  if (!masterLines.empty()) {
    // The master's lines take the master's subject and assignee, and the copy's lines (below) take
    // the copy's.
    masterList.push_back(IssueHeading(b));
    masterList.insert(masterList.end(), masterLines.begin(), masterLines.end());
  }
  if (!copyLines.empty()) {
    copyList.push_back(IssueHeading(a));
    copyList.insert(copyList.end(), copyLines.begin(), copyLines.end());
  }
}

}  // namespace task_sync
