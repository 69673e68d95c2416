#include "window/task_browse_equip.h"

#include "custom/filter_functions.h"
#include "custom/filter_text.h"
#include "edit/task_callback.h"
#include "grid/browse.h"
#include "grid/codebase_data_set.h"
#include "window/task_browse.h"
#include "window/task_cust_env.h"
#include "window/task_document_field.h"
#include "window/task_grid_host.h"
#include "window/task_memo_field.h"
#include "window/task_reminder_field.h"
#include "window/task_status_field.h"
#include "window/task_type_field.h"
#include "window/task_user_field.h"
#include "xbase/codebase.h"

namespace {

using grid::CBrowseField;
using grid::FieldKind;

std::unique_ptr<CBrowseField> Plain(const char* field, const char* caption, FieldKind kind = FieldKind::Text,
                                    unsigned flags = 0, int width = 0) {
  return std::make_unique<CBrowseField>(field, caption, kind, flags, width);
}

// Every column of the issue table, in the grid's order.
void AddIssueColumns(grid::CBrowse& grid, const TaskBrowseSetup& setup, DATA4* documents) {
  const bool list = setup.listMode;
  auto priority = Plain("priority", "Priority", FieldKind::Combo, grid::kFieldSelectOnly);
  priority->SetItems({{"2", "Low", 1005}, {"1", "Normal", 0}, {"0", "High", 1008}});
  priority->SetHeaderIcon(1019);
  grid.AddField(std::move(priority));
  for (auto [field, caption] : {std::pair{"kxguid", "Id"}, {"fileid", "File Id"}, {"objectid", "Object Id"},
                                {"objecttype", "Object Type"}, {"field", "Object Extra"}})
    grid.AddField(Plain(field, caption, FieldKind::Text, grid::kFieldHidden));
  grid.AddField(Plain("id", "Number", FieldKind::Text,
                      grid::kFieldRightJustified | grid::kFieldLeftTrimmed | (list ? grid::kFieldReadOnly : 0u)));
  grid.AddField(std::make_unique<CBrowseFieldWithTooltip>(
      "desc", true, "subject", "Subject", FieldKind::Text,
      list ? grid::kFieldStretch | grid::kFieldReadOnly : 0u, list ? 20 : 50));
  grid.AddField(Plain("historycre", "History Created", FieldKind::Memo, grid::kFieldHidden));
  grid.AddField(Plain("historycom", "History Completed", FieldKind::Memo, grid::kFieldHidden));
  grid.AddField(std::make_unique<CKXTaskTypeField>("Type", list ? 10 : 14));
  grid.AddField(std::make_unique<CKXUserComboField>(setup.manager));
  if (setup.documentColumn) grid.AddField(std::make_unique<CKXTaskDocumentField>(documents));
  grid.AddField(Plain("starton", "Start On", FieldKind::Date));
  grid.AddField(Plain("dueon", "Due On", FieldKind::Date));
  grid.AddField(Plain("archive", "Retain on Cleanup", FieldKind::Logical));
  grid.AddField(Plain("roll", "Roll Forward", FieldKind::Logical));
  grid.AddField(std::make_unique<CTaskMemoField>("desc", "Description"));
  grid.AddField(std::make_unique<CKXTaskStatusField>());
  grid.AddField(Plain("percent", "Percent Complete", FieldKind::Number));
  grid.AddField(std::make_unique<CKXTaskReminderField>());
  grid.AddField(std::make_unique<CTaskMemoField>("resolution", "Resolution"));
  grid.AddField(Plain("cleared", "Cleared", FieldKind::Logical));
  grid.AddField(std::make_unique<CKXUserField>(setup.manager, "createdby", "Created By",
                                               grid::kFieldReadOnly | grid::kFieldMustLoad));
  for (auto [field, caption] : {std::pair{"createdon", "Created On"}, {"modifiedon", "Modified On"},
                                {"completeon", "Completed On"}, {"clearedon", "Cleared On"},
                                {"kxdated", "Description Modified On"}, {"kxdater", "Resolution Modified On"}})
    grid.AddField(Plain(field, caption, FieldKind::DateTime));
  grid.AddField(std::make_unique<CKXUserField>(setup.manager, "clearedby", "Cleared By", 0));
  grid.AddField(std::make_unique<CKXUserField>(setup.manager, "completeby", "Completed By", 0));
}

CODE4* SessionOf(const TaskBrowseSetup& setup) {
  if (setup.session) return setup.session;
  return setup.manager ? setup.manager->GetCodeBase() : nullptr;
}

template <typename Grid>
std::unique_ptr<Grid> Adopted(std::unique_ptr<Grid> grid, CODE4* session, const TaskBrowseSetup& setup) {
  DATA4* issues = session ? d4data(session, "TS") : nullptr;
  if (!issues) return nullptr;
  grid->AdoptDataSet(std::make_unique<grid::CCodebaseDataSet>(issues));
  grid->SetClientNameAndManager(setup.clientName, setup.manager);
  return grid;
}

}  // namespace

std::unique_ptr<CKXTaskCommandHandler> EquipTaskBrowse(grid::CBrowse& grid, TaskGridControl& control,
                                                       const TaskBrowseSetup& setup) {
  CODE4* session = SessionOf(setup);
  DATA4* issues = session ? d4data(session, "TS") : nullptr;
  if (!issues || !grid.GetDataSet()) return nullptr;
  DATA4* documents = d4data(session, "SH");
  // View filters call isassigned and ISSUETYPE.
  custom::EnsureIssueFilterFunctions(session->functions);

  CKXTaskCommandHandler::ViewTexts texts{setup.filter.value_or(""), setup.grouping.value_or(""),
                                         setup.sort.value_or(""), setup.columns.value_or("")};
  auto handler = std::make_unique<CKXTaskCommandHandler>(control, setup.manager, setup.clientName,
                                                         setup.object.value_or(platform::Guid{}), setup.viewIndex,
                                                         setup.shared, std::move(texts));
  handler->Register(grid.Commands());
  SetTaskBrowseCustomEnvironment(&grid);
  // Columns, filter, grouping and sort each ask for the rows again: they are
  // read once, when the grid is equipped.
  const grid::CBrowse::RefreshDeferral oneRefresh(grid);

  AddIssueColumns(grid, setup, documents);
  grid.SetCallback(std::make_unique<CKXTaskCallback>(issues, &grid, setup.manager));
  grid.EnableGrouping(true);
  if (!setup.viewId.empty()) grid.SetProcessName("issues" + setup.viewId);

  if (setup.columns) grid.SetVisibleColumns(*setup.columns);
  if (setup.filter) control.ApplyFilter(custom::ExpandViewFilter(*setup.filter, custom::CurrentFilterContext()));
  if (setup.grouping) grid.SetGroupFields(*setup.grouping);
  if (setup.sort) grid.SetSortFields(*setup.sort);
  if (!setup.listMode) grid.SetInsertRowText(kInsertRowText);
  grid.Refresh();
  return handler;
}

std::unique_ptr<CKXTaskBrowse> CreateTaskBrowse(TaskGridHost* manager, CODE4* session, const std::string& clientName,
                                                const std::optional<std::string>& columns,
                                                const std::optional<std::string>& filter,
                                                const std::optional<std::string>& grouping,
                                                const std::optional<std::string>& sort,
                                                const platform::Guid* object) {
  TaskBrowseSetup setup;
  setup.manager = manager;
  setup.session = session;
  setup.clientName = clientName;
  setup.columns = columns;
  setup.filter = filter;
  setup.grouping = grouping;
  setup.sort = sort;
  if (object) setup.object = *object;
  auto grid = Adopted(std::make_unique<CKXTaskBrowse>(CKXTaskBrowse::kDefaultStyle), SessionOf(setup), setup);
  if (!grid) return nullptr;
  auto handler = EquipTaskBrowse(*grid, *grid, setup);
  grid->AdoptCommandHandler(std::move(handler));
  return grid;
}

std::unique_ptr<CKXTaskListBrowse> CreateTaskListBrowse(TaskGridHost* manager, CODE4* session,
                                                        const std::string& clientName,
                                                        const std::optional<std::string>& columns,
                                                        const std::optional<std::string>& filter,
                                                        const std::optional<std::string>& grouping,
                                                        const std::optional<std::string>& sort,
                                                        const platform::Guid* object, int documentColumn) {
  TaskBrowseSetup setup;
  setup.manager = manager;
  setup.session = session;
  setup.clientName = clientName;
  setup.listMode = true;
  setup.columns = columns;
  setup.filter = filter;
  setup.grouping = grouping;
  setup.sort = sort;
  setup.documentColumn = documentColumn != 0;
  if (object) setup.object = *object;
  auto grid = Adopted(std::make_unique<CKXTaskListBrowse>(), SessionOf(setup), setup);
  if (!grid) return nullptr;
  auto handler = EquipTaskBrowse(*grid, grid->Control(), setup);
  grid->AdoptCommandHandler(std::move(handler));
  return grid;
}

void SetTaskBrowseCustomEnvironment(grid::CBrowse* grid) {
  if (!grid) return;
  CKXTaskCustEnv::Install(grid, std::make_unique<CKXTaskCustEnv>(CKXTaskCustEnv::ProfileAlternateColor()));
}

void SetTaskCustEnvAlternateColor(unsigned long color, grid::CBrowse* grid) {
  CKXTaskCustEnv* environment = CKXTaskCustEnv::For(grid);
  if (!environment) return;
  environment->SetAlternateColor(static_cast<grid_colors::ColorRef>(color));
  CKXTaskCustEnv::StoreAlternateColor(static_cast<grid_colors::ColorRef>(color));
  grid->OnGridMessage(grid::kMsgRefresh, 1);
}
