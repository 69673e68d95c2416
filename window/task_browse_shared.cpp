/*
 * Helpers shared by the issue grid and the list grid: moving the data set to a record, applying
 * view texts, editing the visible-column list, reloading the type and assignee lists, and opening
 * the issue editor with a navigation list of issue kxguids.
 */
#include "window/task_browse_shared.h"

#include <algorithm>
#include <vector>

#include "grid/browse.h"
#include "grid/data_set.h"
#include "host/host_services.h"
#include "window/task_grid_host.h"
#include "window/task_type_field.h"
#include "window/task_user_field.h"
#include "users/user_text.h"

namespace task_browse {

namespace {

// The fields of a column string, lower-cased, without blanks and empty parts.
std::vector<std::string> SplitColumns(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Parts are split on ';', trimmed and lower-cased, and empty parts are dropped; for example "
  // id; Subject;;" gives "id" and "subject".
  while (start <= text.size()) {
    const std::size_t end = text.find(';', start);
    const std::string part = user_text::Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!part.empty()) out.push_back(user_text::ToLower(part));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string Field(grid::CDataSet& data, const char* name) { return user_text::Trim(data.GetFieldString(name)); }

}  // namespace

bool MakeCurrent(grid::CDataSet& data, long long record) {
  // Skips GoToRecord when the record is already current; false means the record could not be
  // reached.
  return data.GetCurrentRecord() == record || data.GoToRecord(static_cast<long>(record));
}

void ApplyFilter(grid::CBrowse& grid, const std::string& expandedFilter) {
  std::string error;
  // When the grid refuses the filter, its error text is shown to the user in a stop box.
  if (!grid.SetFilter(expandedFilter, error)) host::KXMessageBox(error, host::MB_OK | host::MB_ICONSTOP, "Error");
}

void ApplyGrouping(grid::CBrowse& grid, const std::string& grouping) {
  // Sort columns are cleared before new grouping or sort fields are set.
  grid.ClearSortColumns();
  grid.SetGroupFields(grouping);
}

void ApplySort(grid::CBrowse& grid, const std::string& sort) {
  grid.ClearSortColumns();
  grid.SetSortFields(sort);
}

bool IsColumnShown(const grid::CBrowse& grid, const std::string& field) {
  const auto shown = SplitColumns(grid.GetVisibleColumns());
  // Both sides are lower-cased, so the match ignores case.
  return std::find(shown.begin(), shown.end(), user_text::ToLower(field)) != shown.end();
}

void ShowColumn(grid::CBrowse& grid, const std::string& field, bool show) {
  auto shown = SplitColumns(grid.GetVisibleColumns());
  const std::string name = user_text::ToLower(field);
  shown.erase(std::remove(shown.begin(), shown.end(), name), shown.end());
  // Removing the name first and then appending it moves a shown column to the end; each name is
  // written with a trailing ';', for example "id;subject;".
  if (show) shown.push_back(name);
  std::string text;
  for (const std::string& s : shown) text += s + ";";
  grid.SetVisibleColumns(text);
}

void ReloadTypeList(grid::CBrowse& grid) {
  // Does nothing when the grid has no "type" field of the type-field class.
  if (auto* types = dynamic_cast<CKXTaskTypeField*>(grid.FindField("type"))) types->Reload();
}

void ReloadAssigneeList(grid::CBrowse& grid) {
  auto* assignees = dynamic_cast<CKXUserComboField*>(grid.FindField("assignedto"));
  if (!assignees) return;
  const long record = grid.GetCurrentRecord();
  std::string current;
  // The current row's assignee is read first so that Reload can keep it.
  if (record > 0 && grid.GetDataSet() && grid.GetDataSet()->GoToRecord(record))
    current = Field(*grid.GetDataSet(), "assignedto");
  assignees->Reload(current);
}

void OpenIssueEditor(grid::CBrowse& grid, TaskGridHost* manager, const std::string& clientName, long record) {
  if (!manager || record <= 0 || !grid.GetDataSet()) return;
  std::vector<long> rows = grid.GetSelectedRecords();
  if (rows.empty()) {
    // With no selection, every row is briefly selected to collect the navigation list, and the
    // selection is then cleared again.
    grid.SelectAll();
    rows = grid.GetSelectedRecords();
    grid.ClearSelection();
  }
  grid::CDataSet& data = *grid.GetDataSet();
  std::vector<std::string> ids;
  int position = -1;
  for (long r : rows) {
    if (!data.GoToRecord(r)) continue;
    // The position counts only reachable rows, so it indexes ids directly.
    if (r == record) position = static_cast<int>(ids.size());
    ids.push_back(Field(data, "kxguid"));
  }
  // Restores the grid's current row, since the loop moved the data set.
  grid.MakeRecordCurrent(grid.GetCurrentPosition());
  // When the record is not among the rows, the editor gets no list and a position of -1.
  manager->EditTask(clientName, record, position < 0 ? nullptr : &ids, position);
}

}  // namespace task_browse
