#pragma once
// The issue grids: CKXTaskBrowse, the editable grid of each tab of the
// Issues window (and of the host's issue lists); CKXTaskListBrowse, a
// read-mostly list; CKXTimeTaskBrowse, a grid that, without a task manager,
// routes Edit Issue and New Issue through its own commands. The rows'
// rights, the editor openings and the menus are here; the commands are the
// command handler's (window/task_command_handler.h).

#include <memory>
#include <string>
#include <vector>

#include "grid/browse_kinds.h"
#include "grid/codebase_data_set.h"
#include "window/task_command_handler.h"
#include "window/task_grid_control.h"

class TaskGridHost;

// A recorded change of the grid's menus: remove a command, or rename it.
struct MenuCustomisation {
  int kind = 0;  // 1 remove, 2 rename
  unsigned id = 0;
  std::string text;
};

// Applies the customisations of one kind to a menu and its submenus; after
// removals, separators that follow another separator or stand first go too.
void CustomizeMenu(grid::Menu& menu, const std::vector<MenuCustomisation>& customisations, int kind);

// The grid's issue menu (New Issue ... Clear) and the menu bar's Settings
// menu with Find.
grid::Menu IssueMenu();
grid::Menu SettingsMenu();

// The rights test of one cell of the issue at the data set's current record:
// false when the user may not change that field (the assigning part for
// "assignedto"), or when the field is "roll" or "archive" and the issue's
// type does not allow overwriting it. `creator` overrides the row's own.
bool IssueCellAllowed(grid::CDataSet& data, const std::string& field, const std::string* creator = nullptr);

class CKXTaskBrowse : public grid::CSelectBrowse, public TaskGridControl {
 public:
  static constexpr int kDefaultStyle = 6;

  explicit CKXTaskBrowse(int style = kDefaultStyle);
  ~CKXTaskBrowse() override;

  void SetClientNameAndManager(std::string clientName, TaskGridHost* manager);
  TaskGridHost* getTaskManager() const { return manager_; }
  const std::string& ClientName() const { return clientName_; }

  // The data set the grid owns (over the issue table), and its command
  // handler when the grid keeps it (grids made by the exported functions).
  void AdoptDataSet(std::unique_ptr<grid::CCodebaseDataSet> data);
  void AdoptCommandHandler(std::unique_ptr<CKXTaskCommandHandler> handler);
  CKXTaskCommandHandler* CommandHandler() const { return handler_; }
  void SetCommandHandler(CKXTaskCommandHandler* handler) { handler_ = handler; }

  // --- The grid's behaviour --------------------------------------------------
  void ReflectMovement() override;
  bool IsNonEditable(long long record, grid::CBrowseField* field) override;
  bool IsLineReadOnly(long long) override { return false; }
  bool IsFieldSelectOnly() override;
  bool IsFieldEditable() const { return currentEditable_; }
  void DeleteRecordBuffer(int discard) override;
  void OnEditto() override;
  // An editor saved an issue: drops a pending new row and re-reads the rows.
  void HandleOnNewTask();
  // Enter and Escape while a data column is current and no cell editor is
  // open: Enter writes the insert row's typing (dropping it when refused) or
  // opens the current issue's editor; Escape drops the insert row's typing
  // and leaves no column current. Otherwise the grid base decides.
  bool OnKeyDown(grid::GridKey key, bool cellEditorOpen) override;
  void LinkClicked(long position, int column) override;
  // Paste makes copies of the issues on the clipboard (window/task_browse_paste.cpp):
  // each a new issue with its own kxguid, the next reference number, the
  // paster as creator and the stamps of now, which takes the copied issue's
  // contents and raises the created event. Records that are not issues
  // paste nothing.
  std::vector<std::string> PasteFields(const grid::RecordBlock& block) override;
  void RecordPasted(long record) override;
  // Help (F1): the host's help topic for "Issues", shown by the host. 1 when
  // the host has one, 0 when not. Needs no grid: the host's menus call it too.
  static int OnCommandHelp();

  // --- Menus -------------------------------------------------------------
  void ExcludeMenuItem(unsigned id);
  void ModifyMenuItemString(unsigned id, std::string text);
  void AddBodyMenuItems(grid::Menu& menu, int flags) override;
  void AddMenuItems(grid::Menu& menu) override;
  bool OnUpdateCommand(unsigned id, grid::CommandUI& ui) override;

  // --- TaskGridControl -----------------------------------------------------
  DATA4* IssueTable() const override;
  bool IsGridReadOnly() const override { return IsReadOnly(); }
  bool IsRecordReadOnly(long record) const override;
  long CurrentRecord() const override { return GetCurrentRecord(); }
  std::vector<long> SelectedRecords() const override;
  bool CurrentLineHasDocument() const override { return currentHasDocument_; }
  void DeleteSelection() override { DeleteSelectedRows(); }
  void FindIssues() override { ExecuteCommand(grid::ID_EDIT_FIND); }
  void RefreshData() override { Refresh(); }
  void ApplyFilter(const std::string& expandedFilter) override;
  std::string DataSetFilter() const override;
  void ApplyGrouping(const std::string& grouping) override;
  void ApplySort(const std::string& sort) override;
  void ApplyColumns(const std::string& columns) override;
  bool IsColumnVisible(const std::string& field) const override;
  void ShowColumn(const std::string& field, bool show) override;
  bool HasCustomEnvironment() const override;
  void ReloadTypeList() override;
  void ReloadAssigneeList() override;

 protected:
  void Initialize(int style);
  // The issue's creator for the rights test: the manager's answer, else the row's.
  std::string CreatorOf(long record);
  // Builds the navigation list and opens the editor of the current issue.
  void EditCurrentIssue(long record);

  std::string clientName_;
  TaskGridHost* manager_ = nullptr;
  std::vector<MenuCustomisation> customisations_;
  bool currentHasDocument_ = false;
  bool currentEditable_ = false;
  int style_ = kDefaultStyle;

 private:
  std::unique_ptr<grid::CCodebaseDataSet> ownedData_;
  std::unique_ptr<CKXTaskCommandHandler> ownedHandler_;
  CKXTaskCommandHandler* handler_ = nullptr;
};

class CKXTimeTaskBrowse : public CKXTaskBrowse {
 public:
  using CKXTaskBrowse::CKXTaskBrowse;
  // With a manager as the issue grid; without one, Edit Issue (57730) or
  // New Issue (57503) through the grid's own commands.
  void OnEditto() override;
};

class CKXTaskListBrowse : public grid::CListBrowse {
 public:
  CKXTaskListBrowse();
  ~CKXTaskListBrowse() override;

  // The grid as its command handler sees it.
  TaskGridControl& Control();

  void SetClientNameAndManager(std::string clientName, TaskGridHost* manager);
  TaskGridHost* getTaskManager() const { return manager_; }
  void AdoptDataSet(std::unique_ptr<grid::CCodebaseDataSet> data);
  void AdoptCommandHandler(std::unique_ptr<CKXTaskCommandHandler> handler);
  CKXTaskCommandHandler* CommandHandler() const { return ownedHandler_.get(); }

  bool IsNonEditable(long long record, grid::CBrowseField* field) override;
  bool IsFieldEditable() const { return currentEditable_; }
  void ReflectMovement() override;
  // Enter, a double-click or a lookup choice: the editor of the current issue.
  void OnEditto() override;
  // The context menu: the issue menu without Drill Down, then the grid's own.
  void AddBodyMenuItems(grid::Menu& menu, int flags) override;
  // The assignee list read again (the user list changed), and the rows redrawn.
  void ReloadAssigneeList();

 private:
  std::string clientName_;
  TaskGridHost* manager_ = nullptr;
  bool currentEditable_ = false;
  std::unique_ptr<TaskGridControl> control_;
  std::unique_ptr<grid::CCodebaseDataSet> ownedData_;
  std::unique_ptr<CKXTaskCommandHandler> ownedHandler_;
};

// The target that disables the issue commands in a grid that must not run
// them: New Issue, Edit Issue, Delete Issue, Send As Email, Complete, Clear.
class CTaskReadOnlyCommandTarget : public grid::CommandTarget {
 public:
  void Setup(grid::CBrowse* grid);
  bool OnCommand(unsigned id) override;
  bool OnUpdateCommand(unsigned id, grid::CommandUI& ui) override;
};
