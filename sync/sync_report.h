#pragma once
// The report shown before a checked-out copy is merged into its master: per
// issue, the fields whose display text differs between the two sides, each
// listed under the side whose group is newer.

#include <string>
#include <string_view>
#include <vector>

#include "store/codebase_rowset.h"

namespace task_sync {

inline constexpr const char* kMasterListTitle = "Issues that are most recent in the master file:";
inline constexpr const char* kCopyListTitle = "Issues that are most recent in the checked out copy:";
inline constexpr const char* kAddedListTitle = "Issues that will be added to the master file:";
inline constexpr const char* kDeletedListTitle = "Issues that will be deleted from the master file:";
inline constexpr const char* kCopyHeadline = "The following issues have been modified in the checked out copy:";
inline constexpr const char* kMasterHeadline = "The following issues have been modified in the master file:";

// "<n> issue(s) without an identifier will be left alone."
std::string WithoutIdentifierLine(int count);

// One issue's heading: "\r\n  Issue '<subject>' assigned to '<assignee's name>'".
std::string IssueHeading(CodeBaseRowset::Rowset& issue);

// Compares one field of the issue on which `a` (the copy) and `b` (the
// master) stand. When the display texts differ, adds a line describing the
// copy's value to `copyLines` when aNewer, else the master's value to
// `masterLines`: "\r\n    Field '<name>' has been changed to '<value>'", or
// "... has been cleared" for an empty value.
void FieldConflict(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, CodeBaseRowset::Rowset* aDocuments,
                   CodeBaseRowset::Rowset* bDocuments, std::string_view fieldName, bool aNewer,
                   std::vector<std::string>& masterLines, std::vector<std::string>& copyLines);

// Adds the changes of the issue on which `a` (the copy) and `b` (the master)
// stand to the two lists, each group of lines under a heading of this issue.
// Nothing when `lastSync` is a date and neither side was modified after it.
void GetConflicts(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, CodeBaseRowset::Rowset* aDocuments,
                  CodeBaseRowset::Rowset* bDocuments, double lastSync, std::vector<std::string>& masterList,
                  std::vector<std::string>& copyList);

}  // namespace task_sync
