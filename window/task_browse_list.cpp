// CKXTaskListBrowse: the list grid, and what it offers its command handler.
#include "grid/data_set.h"
#include "window/task_browse.h"
#include "window/task_browse_shared.h"
#include "window/task_command_ids.h"
#include "window/task_cust_env.h"
#include "window/task_grid_host.h"

namespace {

// What a list grid offers the command handler: its rows, its data set and
// the view texts, applied as the issue grid applies them.
class ListControl : public TaskGridControl {
 public:
  explicit ListControl(CKXTaskListBrowse& grid) : grid_(grid) {}
  // Returns null when the grid has no data set.
  DATA4* IssueTable() const override { return grid_.GetDataSet() ? grid_.GetDataSet()->Table() : nullptr; }
  bool IsGridReadOnly() const override { return grid_.IsReadOnly(); }
  // Every row is as read-only as the whole grid; no per-record rights are checked.
  bool IsRecordReadOnly(long) const override { return grid_.IsReadOnly(); }
  long CurrentRecord() const override { return grid_.GetCurrentRecord(); }
  std::vector<long> SelectedRecords() const override {
    std::vector<long> r = grid_.GetSelectedRecords();
    // With nothing selected, the current row stands in as the selection when it is a real record
    // (above 0); otherwise the list stays empty.
    if (r.empty() && grid_.GetCurrentRecord() > 0) r.push_back(grid_.GetCurrentRecord());
    return r;
  }
  // Tells the command handler that this is not the issue grid.
  bool IsIssueGrid() const override { return false; }
  bool CurrentLineHasDocument() const override { return false; }
  void OnEditto() override { grid_.OnEditto(); }
  void DeleteSelection() override { grid_.DeleteSelectedRows(); }
  void FindIssues() override { grid_.ExecuteCommand(grid::ID_EDIT_FIND); }
  void RefreshData() override { grid_.Refresh(); }
  void ApplyFilter(const std::string& f) override { task_browse::ApplyFilter(grid_, f); }
  std::string DataSetFilter() const override { return grid_.GetDataSet() ? grid_.GetDataSet()->GetFilter() : ""; }
  void ApplyGrouping(const std::string& g) override { task_browse::ApplyGrouping(grid_, g); }
  void ApplySort(const std::string& s) override { task_browse::ApplySort(grid_, s); }
  void ApplyColumns(const std::string& c) override { grid_.SetVisibleColumns(c); }
  bool IsColumnVisible(const std::string& field) const override { return task_browse::IsColumnShown(grid_, field); }
  void ShowColumn(const std::string& field, bool show) override { task_browse::ShowColumn(grid_, field, show); }
  bool HasCustomEnvironment() const override { return CKXTaskCustEnv::For(&grid_) != nullptr; }
  void ReloadTypeList() override { task_browse::ReloadTypeList(grid_); }
  void ReloadAssigneeList() override { grid_.ReloadAssigneeList(); }

 private:
  CKXTaskListBrowse& grid_;
};

}  // namespace

// The adapter holds a reference to this grid and lives exactly as long as it does.
CKXTaskListBrowse::CKXTaskListBrowse() : control_(std::make_unique<ListControl>(*this)) {}

TaskGridControl& CKXTaskListBrowse::Control() { return *control_; }

CKXTaskListBrowse::~CKXTaskListBrowse() {
  // The handler is unregistered first, so no command reaches it while the grid is being torn down.
  if (ownedHandler_) Commands().Unregister(ownedHandler_.get());
  CKXTaskCustEnv::Remove(this);
  // The owned data set is detached here because the ownedData_ member is destroyed before the base
  // class destructor runs, which would otherwise leave the base holding a dangling pointer.
  if (ownedData_) SetDataSet(nullptr);
}

void CKXTaskListBrowse::SetClientNameAndManager(std::string clientName, TaskGridHost* manager) {
  clientName_ = std::move(clientName);
  manager_ = manager;
}

void CKXTaskListBrowse::AdoptDataSet(std::unique_ptr<grid::CCodebaseDataSet> data) {
  ownedData_ = std::move(data);
  SetDataSet(ownedData_.get(), false);  // the rows are read when the grid is equipped
}

void CKXTaskListBrowse::AdoptCommandHandler(std::unique_ptr<CKXTaskCommandHandler> handler) {
  ownedHandler_ = std::move(handler);
}

bool CKXTaskListBrowse::IsNonEditable(long long record, grid::CBrowseField* field) {
  // The rights test applies only to a real record, with a field, in a grid that has a data set.
  if (record > 0 && field && GetDataSet()) {
    grid::CDataSet& data = *GetDataSet();
    // A record that cannot be reached is treated as non-editable.
    if (!task_browse::MakeCurrent(data, record)) return true;
    std::string creator;
    const bool known = manager_ && manager_->GetCreatedBy(static_cast<long>(record), creator);
    // The record is made current again after the manager's query, so IssueCellAllowed reads this
    // row's fields.
    task_browse::MakeCurrent(data, record);
    if (!IssueCellAllowed(data, field->GetFieldName(), known ? &creator : nullptr)) return true;
  }
  // Once the issue rights allow the cell, the list grid's base decides.
  return grid::CListBrowse::IsNonEditable(record, field);
}

void CKXTaskListBrowse::ReflectMovement() {
  grid::CListBrowse::ReflectMovement();
  // The flag is reset first, so a move to no row or no column leaves it false.
  currentEditable_ = false;
  const long record = GetCurrentRecord();
  grid::CBrowseField* field = GetColumn(GetCurrentColumn());
  if (record > 0 && field) currentEditable_ = !IsNonEditable(record, field);
}

void CKXTaskListBrowse::OnEditto() {
  const long record = GetCurrentRecord();
  // Does nothing when there is no real current row or the grid is read-only.
  if (record <= 0 || IsReadOnly()) return;
  // The shared opener also requires a manager and returns silently without one.
  task_browse::OpenIssueEditor(*this, manager_, clientName_, record);
}

void CKXTaskListBrowse::ReloadAssigneeList() {
  task_browse::ReloadAssigneeList(*this);
  // Redraws the rows so that they show the reloaded names.
  NotifyReset();
}

void CKXTaskListBrowse::AddBodyMenuItems(grid::Menu& menu, int flags) {
  // A separator goes between the issue items and the existing items, but only when there are
  // existing items.
  if (!menu.empty()) menu.insert(menu.begin(), grid::MenuItem{});
  grid::Menu issues = IssueMenu();
  menu.insert(menu.begin(), issues.begin(), issues.end());
  // A kind-1 (remove) customisation drops Drill Down; CustomizeMenu then also drops the separators
  // that the removal leaves leading or doubled.
  CustomizeMenu(menu, {{1, task_commands::kDrillDown, {}}}, 1);
  // The base adds its own items after the issue items.
  grid::CListBrowse::AddBodyMenuItems(menu, flags);
}
