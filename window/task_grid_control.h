#pragma once
// What the issue grid's command handler asks of its grid. The issue grid
// (CKXTaskBrowse) implements it over the grid model; tests use a stand-in.
// Records are record numbers of the issue table: 0 is the insert row, -1
// no row.

#include <string>
#include <vector>

struct DATA4;

class TaskGridControl {
 public:
  virtual ~TaskGridControl() = default;

  virtual DATA4* IssueTable() const = 0;
  // The grid's read-only test, for the whole grid and for one record.
  virtual bool IsGridReadOnly() const = 0;
  virtual bool IsRecordReadOnly(long record) const = 0;
  virtual long CurrentRecord() const = 0;
  // The selected issue rows in display order (records above 0); the current
  // row when nothing is selected.
  virtual std::vector<long> SelectedRecords() const = 0;
  virtual bool IsIssueGrid() const { return true; }
  virtual bool CurrentLineHasDocument() const = 0;

  // Enter or double-click on the current row.
  virtual void OnEditto() = 0;
  // The grid's delete of the selected rows (through the callback's rules).
  virtual void DeleteSelection() = 0;
  // The grid's own find.
  virtual void FindIssues() = 0;
  // Reads the rows again from the data set.
  virtual void RefreshData() = 0;
  // The data set's filter (already expanded), the grouping and sort fields
  // (the strings of the views; empty removes them), the visible columns.
  virtual void ApplyFilter(const std::string& expandedFilter) = 0;
  virtual std::string DataSetFilter() const = 0;
  virtual void ApplyGrouping(const std::string& grouping) = 0;
  virtual void ApplySort(const std::string& sort) = 0;
  virtual void ApplyColumns(const std::string& columns) = 0;
  virtual bool IsColumnVisible(const std::string& field) const = 0;
  virtual void ShowColumn(const std::string& field, bool show) = 0;
  virtual bool HasCustomEnvironment() const = 0;
  // Reloads the issue-type list of the type column.
  virtual void ReloadTypeList() = 0;
  // Reloads the assignee list of the "assignedto" column (the user list changed).
  virtual void ReloadAssigneeList() {}
};
