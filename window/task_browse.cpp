/*
 * Implements the Issues grid on top of grid::CSelectBrowse: its menus, its per-cell edit rights
 * and the handling of a typed new row. Menus are built from IssueMenu and SettingsMenu.
 * CustomizeMenu then applies the renames and removals recorded through ModifyMenuItemString and
 * ExcludeMenuItem. ReflectMovement caches whether the current cell may be edited and whether its
 * issue has a document, and OnUpdateCommand reads those caches. CKXTimeTaskBrowse goes through
 * commands when it has no manager, and CTaskReadOnlyCommandTarget takes the issue commands and
 * shows them disabled.
 */
#include "window/task_browse.h"

#include <algorithm>

#include "custom/column_names.h"
#include "custom/issue_types.h"
#include "edit/edit_rights.h"
#include "grid/data_set.h"
#include "host/host_services.h"
#include "store/issue_record.h"
#include "users/user_text.h"
#include "window/task_browse_shared.h"
#include "window/task_command_ids.h"
#include "window/task_cust_env.h"
#include "window/task_grid_host.h"
#include "window/task_type_field.h"
#include "window/task_user_field.h"
#include "xbase/codebase/codebase.h"

namespace {

using namespace task_commands;

// The tag of the issue table in which DeleteRecordBuffer seeks a typed issue number.
constexpr const char* kNumberTag = "T14";
// The host's help topic of the Issues window and its grids.
constexpr const char* kHelpTopicKey = "Issues";

bool IsSeparator(const grid::MenuItem& item) { return item.IsSeparator(); }

// A default-built MenuItem is what IsSeparator reports as a separator.
grid::MenuItem Separator() { return grid::MenuItem{}; }

// Values are trimmed at both ends, so blank-padded fixed-width fields test empty and compare by
// their text.
std::string Field(grid::CDataSet& data, const char* name) { return user_text::Trim(data.GetFieldString(name)); }

}  // namespace

// --- Menus -----------------------------------------------------------------

void CustomizeMenu(grid::Menu& menu, const std::vector<MenuCustomisation>& customisations, int kind) {
  // A customisation applies only to items with its kind and id that have no submenu. Kind 1
  // removes them; any other kind replaces their text.
  for (const MenuCustomisation& c : customisations) {
    if (c.kind != kind) continue;
    // erase returns the next item, so the loop continues without advancing after a removal.
    for (auto it = menu.begin(); it != menu.end();) {
      if (it->id == c.id && it->submenu.empty()) {
        if (kind == 1) {
          it = menu.erase(it);
          continue;
        }
        it->text = c.text;
      }
      ++it;
    }
  }
  for (grid::MenuItem& item : menu)
    if (!item.submenu.empty()) CustomizeMenu(item.submenu, customisations, kind);
  if (kind != 1) return;
  // After removals, a separator at the top or right after another separator is dropped. For
  // example, [sep, A, sep, sep, B] becomes [A, sep, B]. A separator at the end stays.
  for (std::size_t i = 0; i < menu.size();) {
    if (IsSeparator(menu[i]) && (i == 0 || IsSeparator(menu[i - 1]))) {
      menu.erase(menu.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

grid::Menu IssueMenu() {
  return {{kNewIssue, "&New Issue\tCtrl+I", {}},  {kEditIssue, "&Edit Issue", {}},
          {kDeleteIssue, "&Delete Issue\tCtrl+D", {}}, {kDrillDown, "D&rill Down", {}},
          {kSendAsEmail, "&Send As Email...", {}}, {kComplete, "Co&mplete", {}},
          {kClear, "C&lear", {}}};
}

grid::Menu SettingsMenu() {
  grid::Menu columns;
  // Ids in this range for which ShowColumnField gives no field are left out of Show Columns.
  for (unsigned id = 57379; id <= 57409; ++id) {
    const std::string field = ShowColumnField(id);
    if (field.empty()) continue;
    columns.push_back({id, custom::GetColumnDisplayStringFromColumnString(field), {}});
  }
  // The two id-0 entries hold submenus, so CustomizeMenu never renames or removes them.
  return {{0,
           "&Settings",
           {{kCustomizeViews, "Customize &Views...", {}},
            {kCustomizeTypes, "Customize &Types...", {}},
            {0, "Show &Columns", columns},
            {kSetFilter, "Set &Filter...", {}},
            {kSetGrouping, "Set &Grouping...", {}},
            {kSetSort, "Set &Sort...", {}},
            {kSetColumns, "Set C&olumns...", {}},
            {kAlternateColor, "Set &Alternate Color...", {}}}},
          {kFind, "&Find...", {}}};
}

// The field name is lower-cased first, so "Roll" and "roll" go through the same checks. A given
// creator overrides the data set's createdby. After the general field check, roll also needs the
// issue type to allow changing flag 1, and archive flag 0.
bool IssueCellAllowed(grid::CDataSet& data, const std::string& field, const std::string* creator) {
  const std::string name = user_text::ToLower(field);
  const std::string who = creator ? *creator : Field(data, "createdby");
  if (!CheckFieldEdit(name, who, Field(data, "assignedto"))) return false;
  if (name == "roll") return custom::CanChangeTypeFlag(Field(data, "type"), 1);
  if (name == "archive") return custom::CanChangeTypeFlag(Field(data, "type"), 0);
  return true;
}

// --- CKXTaskBrowse -------------------------------------------------------------

CKXTaskBrowse::CKXTaskBrowse(int style) { Initialize(style); }

// The handler is unregistered and the custom environment removed before the owned data set is let
// go of.
CKXTaskBrowse::~CKXTaskBrowse() {
  if (handler_) Commands().Unregister(handler_);
  CKXTaskCustEnv::Remove(this);
  // The grid base lets go of its data set when it goes, after this class's
  // members: the data set the grid owns must be let go of first.
  if (ownedData_) SetDataSet(nullptr);
}

void CKXTaskBrowse::Initialize(int style) {
  style_ = style;
  customisations_.clear();
}

void CKXTaskBrowse::SetClientNameAndManager(std::string clientName, TaskGridHost* manager) {
  clientName_ = std::move(clientName);
  manager_ = manager;
}

void CKXTaskBrowse::AdoptDataSet(std::unique_ptr<grid::CCodebaseDataSet> data) {
  ownedData_ = std::move(data);
  SetDataSet(ownedData_.get(), false);  // the rows are read when the grid is equipped
}

void CKXTaskBrowse::AdoptCommandHandler(std::unique_ptr<CKXTaskCommandHandler> handler) {
  ownedHandler_ = std::move(handler);
  // Ownership and the raw pointer are set together, so the destructor unregisters the adopted
  // handler.
  handler_ = ownedHandler_.get();
}

// The manager's answer comes first. Without a manager, or when it has no answer, the data set's
// createdby is used, so the data set must already be on the record.
std::string CKXTaskBrowse::CreatorOf(long record) {
  std::string creator;
  if (manager_ && manager_->GetCreatedBy(record, creator)) return creator;
  return GetDataSet() ? Field(*GetDataSet(), "createdby") : std::string();
}

void CKXTaskBrowse::ReflectMovement() {
  grid::CSelectBrowse::ReflectMovement();
  // Both caches are cleared first, so any early return leaves the cell not editable and without a
  // document. A negative record gives no edit; record 0, the new row, is editable unless the grid
  // is read-only.
  currentEditable_ = false;
  currentHasDocument_ = false;
  const long record = GetCurrentRecord();
  grid::CBrowseField* field = GetColumn(GetCurrentColumn());
  if (record < 0 || !field || !GetDataSet()) return;
  if (record == 0) {
    currentEditable_ = !IsReadOnly();
    return;
  }
  grid::CDataSet& data = *GetDataSet();
  if (!task_browse::MakeCurrent(data, record)) return;
  const std::string creator = CreatorOf(record);
  // The record is made current again after CreatorOf, so the field reads below are on this record
  // whatever the manager's lookup did.
  task_browse::MakeCurrent(data, record);
  currentEditable_ = IssueCellAllowed(data, field->GetFieldName(), &creator);
  currentHasDocument_ = !Field(data, "docid").empty();
}

// A record that cannot be made current counts as not editable. Record 0 and below, and cells that
// the rights allow, get the base class's answer.
bool CKXTaskBrowse::IsNonEditable(long long record, grid::CBrowseField* field) {
  if (record > 0 && field && GetDataSet()) {
    grid::CDataSet& data = *GetDataSet();
    if (!task_browse::MakeCurrent(data, record)) return true;
    const std::string creator = CreatorOf(static_cast<long>(record));
    task_browse::MakeCurrent(data, record);
    if (!IssueCellAllowed(data, field->GetFieldName(), &creator)) return true;
  }
  return grid::CSelectBrowse::IsNonEditable(record, field);
}

// These four columns take their value from a choice, so OnUpdateCommand keeps cut, paste and clear
// disabled on them.
bool CKXTaskBrowse::IsFieldSelectOnly() {
  grid::CBrowseField* field = GetColumn(GetCurrentColumn());
  if (!field) return false;
  const std::string name = user_text::ToLower(field->GetFieldName());
  return name == "createdby" || name == "assignedto" || name == "type" || name == "docid";
}

// When a pending new row is being discarded, its typed id is trimmed, upper-cased, padded with
// blanks to the id field's width and sought in the number tag. For example, with width 10, " ab1 "
// becomes "AB1" followed by seven blanks. If an issue already holds that number, the discard
// becomes 0 before the base runs. A missing table, field or tag, or an empty number, leaves the
// discard as requested.
void CKXTaskBrowse::DeleteRecordBuffer(int discard) {
  if (discard && HasPendingNewRow()) {
    for (int c = 0; c < GetColumnCount(); ++c) {
      if (!user_text::EqualsNoCase(GetColumn(c)->GetFieldName(), "id")) continue;
      std::string number = user_text::ToUpper(user_text::Trim(GetNewRowValue(c)));
      DATA4* table = IssueTable();
      if (number.empty() || !table) break;
      FIELD4* idField = d4field(table, "id");
      TAG4* tag = d4tag(table, kNumberTag);
      if (!idField || !tag) break;
      if (static_cast<int>(number.size()) < f4len(idField)) number.resize(f4len(idField), ' ');
      // The selected tag and the position are saved and put back around the seek, so the grid's
      // order and current row stay the same.
      TAG4* selected = d4tag_selected(table);
      const auto state = d4save_state(table);
      d4tag_select(table, tag);
      const bool found = d4seek(table, number.c_str()) == r4success;
      d4restore_state(table, state);
      d4tag_select(table, selected);
      if (found) discard = 0;
      break;
    }
  }
  grid::CSelectBrowse::DeleteRecordBuffer(discard);
}

void CKXTaskBrowse::OnEditto() {
  const long record = GetCurrentRecord();
  if (record < 0 || IsReadOnly()) return;
  // On the new row, the buffer is reset with 0 both before and after the manager's new-task call,
  // and the grid is refreshed to show any new issue.
  if (record == 0) {
    DeleteRecordBuffer(0);
    if (manager_) manager_->NewTask(clientName_, false, "");
    DeleteRecordBuffer(0);
    Refresh();
    return;
  }
  EditCurrentIssue(record);
}

void CKXTaskBrowse::EditCurrentIssue(long record) { task_browse::OpenIssueEditor(*this, manager_, clientName_, record); }

void CKXTaskBrowse::HandleOnNewTask() {
  DeleteRecordBuffer(0);
  Refresh();
}

// Keys go to the base while a cell editor is open or no valid column is current. Otherwise Escape
// resets the buffer and clears the column, any other key commits a pending new row, and with no
// pending row the key opens the editor. Each handled key then refreshes the caches and redraws the
// current row, and returns true.
bool CKXTaskBrowse::OnKeyDown(grid::GridKey key, bool cellEditorOpen) {
  const int column = GetCurrentColumn();
  if (cellEditorOpen || column < 0 || column >= GetColumnCount())
    return grid::CSelectBrowse::OnKeyDown(key, cellEditorOpen);
  if (key == grid::GridKey::Escape) {
    DeleteRecordBuffer(0);
    ClearCurrentColumn();
  } else if (HasPendingNewRow()) {
    // The typed row is written; a row the callback refused (it said why) is dropped.
    if (!CommitNewRow()) DeleteRecordBuffer(1);
  } else {
    OnEditto();
  }
  ReflectMovement();
  if (GetCurrentPosition() != grid::kNoRow) NotifyChanged(GetCurrentPosition(), GetCurrentPosition());
  return true;
}

// Moves to the clicked row and refreshes the caches first, so the handler acts on that row.
void CKXTaskBrowse::LinkClicked(long position, int) {
  SetCurrentPosition(position);
  ReflectMovement();
  if (handler_) handler_->OnLinkClicked();
}

// Returns 1 when the help topic was found and shown, 0 otherwise.
int CKXTaskBrowse::OnCommandHelp() {
  const std::optional<host::HelpTopic> topic = host::KXUIFindHelp(kHelpTopicKey);
  if (!topic) return 0;
  host::QuorvaneHelp(*topic);
  return 1;
}

// Customisations accumulate and are applied at every menu build: kind 1 removes an item, kind 2
// renames it.
void CKXTaskBrowse::ExcludeMenuItem(unsigned id) { customisations_.push_back({1, id, {}}); }

void CKXTaskBrowse::ModifyMenuItemString(unsigned id, std::string text) {
  customisations_.push_back({2, id, std::move(text)});
}

void CKXTaskBrowse::AddBodyMenuItems(grid::Menu& menu, int flags) {
  if (!menu.empty()) menu.insert(menu.begin(), Separator());
  grid::Menu issues = IssueMenu();
  menu.insert(menu.begin(), issues.begin(), issues.end());
  // Renames run before removals, so an item that is both renamed and excluded is still removed.
  // The separator clean-up, which runs only for kind 1, then sees the final list.
  CustomizeMenu(menu, customisations_, 2);
  CustomizeMenu(menu, customisations_, 1);
  grid::CSelectBrowse::AddBodyMenuItems(menu, flags);
}

void CKXTaskBrowse::AddMenuItems(grid::Menu& menu) {
  // The result is the issue items, then a separator, then the caller's items, then a separator and
  // the settings items. An empty starting menu gives the issue items, a separator and the settings
  // items.
  if (!menu.empty()) menu.insert(menu.begin(), Separator());
  grid::Menu issues = IssueMenu();
  menu.insert(menu.begin(), issues.begin(), issues.end());
  menu.push_back(Separator());
  grid::Menu settings = SettingsMenu();
  menu.insert(menu.end(), settings.begin(), settings.end());
  CustomizeMenu(menu, customisations_, 2);
  CustomizeMenu(menu, customisations_, 1);
  grid::CSelectBrowse::AddBodyMenuItems(menu, 0);  // the base's items, not this grid's body menu again
}

bool CKXTaskBrowse::OnUpdateCommand(unsigned id, grid::CommandUI& ui) {
  switch (id) {
    // Cut and paste follow the cached editability. Clear also needs the grid not to be read-only,
    // and commentary is never offered here.
    case kCut:
    case kPaste: ui.enabled = currentEditable_ && !IsFieldSelectOnly(); return true;
    case kClearCell: ui.enabled = currentEditable_ && !IsFieldSelectOnly() && !IsReadOnly(); return true;
    case kInsertCommentary: ui.enabled = false; return true;
    default: return grid::CSelectBrowse::OnUpdateCommand(id, ui);
  }
}

DATA4* CKXTaskBrowse::IssueTable() const { return GetDataSet() ? GetDataSet()->Table() : nullptr; }

// Every record shares the grid's read-only state.
bool CKXTaskBrowse::IsRecordReadOnly(long) const { return IsReadOnly(); }

std::vector<long> CKXTaskBrowse::SelectedRecords() const {
  std::vector<long> records = GetSelectedRecords();
  // Non-positive records, such as the new row, are removed. When nothing is left, the current
  // record is used if it is a real one.
  records.erase(std::remove_if(records.begin(), records.end(), [](long r) { return r <= 0; }), records.end());
  if (records.empty() && GetCurrentRecord() > 0) records.push_back(GetCurrentRecord());
  return records;
}

void CKXTaskBrowse::ApplyFilter(const std::string& expandedFilter) { task_browse::ApplyFilter(*this, expandedFilter); }

std::string CKXTaskBrowse::DataSetFilter() const { return GetDataSet() ? GetDataSet()->GetFilter() : std::string(); }

void CKXTaskBrowse::ApplyGrouping(const std::string& grouping) { task_browse::ApplyGrouping(*this, grouping); }

void CKXTaskBrowse::ApplySort(const std::string& sort) { task_browse::ApplySort(*this, sort); }

void CKXTaskBrowse::ApplyColumns(const std::string& columns) { SetVisibleColumns(columns); }

bool CKXTaskBrowse::IsColumnVisible(const std::string& field) const { return task_browse::IsColumnShown(*this, field); }

void CKXTaskBrowse::ShowColumn(const std::string& field, bool show) { task_browse::ShowColumn(*this, field, show); }

bool CKXTaskBrowse::HasCustomEnvironment() const { return CKXTaskCustEnv::For(this) != nullptr; }

void CKXTaskBrowse::ReloadTypeList() { task_browse::ReloadTypeList(*this); }

void CKXTaskBrowse::ReloadAssigneeList() {
  task_browse::ReloadAssigneeList(*this);
  NotifyReset();
}

// --- CKXTimeTaskBrowse -----------------------------------------------------------

void CKXTimeTaskBrowse::OnEditto() {
  // With a manager it behaves like the base class. Without one it goes through commands:
  // kEditIssue for a real record; on the new row it moves to the insert row, runs kNewIssue,
  // resets the buffer and refreshes.
  if (manager_) {
    CKXTaskBrowse::OnEditto();
    return;
  }
  const long record = GetCurrentRecord();
  if (record < 0 || IsReadOnly()) return;
  if (record > 0) {
    ExecuteCommand(kEditIssue);
    return;
  }
  SetCurrentPosition(grid::kInsertRow);
  ExecuteCommand(kNewIssue);
  DeleteRecordBuffer(0);
  Refresh();
}

// --- CTaskReadOnlyCommandTarget ------------------------------------------------------

void CTaskReadOnlyCommandTarget::Setup(grid::CBrowse* grid) {
  // Registers exactly the six issue commands that OnCommand claims.
  if (grid) grid->Commands().Register(this, {kNewIssue, kEditIssue, kDeleteIssue, kSendAsEmail, kComplete, kClear});
}

// Returns true for those six ids and takes them without acting, so they do nothing on this grid.
bool CTaskReadOnlyCommandTarget::OnCommand(unsigned id) {
  return id == kNewIssue || id == kEditIssue || id == kDeleteIssue || id == kSendAsEmail || id == kComplete ||
         id == kClear;
}

// Those six ids are shown disabled; any other id returns false and is left to other targets.
bool CTaskReadOnlyCommandTarget::OnUpdateCommand(unsigned id, grid::CommandUI& ui) {
  if (!OnCommand(id)) return false;
  ui.enabled = false;
  return true;
}
