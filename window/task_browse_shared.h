#pragma once
// What the issue grid (CKXTaskBrowse) and the list grid (CKXTaskListBrowse)
// do alike for their command handler: the view texts applied to a grid, the
// Show Columns toggles, the list reloads and the editor opening. Internal to
// the two grids.

#include <string>

namespace grid {
class CBrowse;
class CDataSet;
}  // namespace grid
class TaskGridHost;

namespace task_browse {

// Sets the expanded filter; a refused filter shows the message ("Error") and
// keeps the rows.
void ApplyFilter(grid::CBrowse& grid, const std::string& expandedFilter);
// Grouping and sort clear the sort columns first; an empty text removes them.
void ApplyGrouping(grid::CBrowse& grid, const std::string& grouping);
void ApplySort(grid::CBrowse& grid, const std::string& sort);
// Whether `field` is one of the shown columns (without regard to case), and
// showing (at the end) or hiding it.
bool IsColumnShown(const grid::CBrowse& grid, const std::string& field);
void ShowColumn(grid::CBrowse& grid, const std::string& field, bool show);
// The issue-type and assignee lists read again (the caller redraws).
void ReloadTypeList(grid::CBrowse& grid);
void ReloadAssigneeList(grid::CBrowse& grid);

// The editor of the issue at `record`, with the kxguid of every selected row
// in display order (every row when none is selected) to step through and the
// record's place in it.
void OpenIssueEditor(grid::CBrowse& grid, TaskGridHost* manager, const std::string& clientName, long record);

// Makes `record` the data set's current record (when it is not already).
bool MakeCurrent(grid::CDataSet& data, long long record);

}  // namespace task_browse
