/*
 * Builds the issue grids and connects each one to the session's issue table, its command handler,
 * its callback and its view texts. CreateTaskBrowse and CreateTaskListBrowse fill a
 * TaskBrowseSetup. Adopted then gives the new grid a data set over table "TS" along with its
 * client name and manager. EquipTaskBrowse registers a command handler, installs the custom
 * environment and adds one field per issue column through IssueField. Under one refresh deferral,
 * it then applies whichever of the columns, filter, grouping and sort the setup holds. The
 * creation functions return null when the session has no "TS" table, and otherwise hand the
 * equipped grid its handler.
 */
#include "window/task_browse_equip.h"

#include <array>
#include <vector>

#include "custom/filter_functions.h"
#include "custom/filter_text.h"
#include "edit/task_callback.h"
#include "grid/browse.h"
#include "grid/codebase_data_set.h"
#include "store/issue_codes.h"
#include "store/issue_columns.h"
#include "window/task_browse.h"
#include "window/task_cust_env.h"
#include "window/task_document_field.h"
#include "window/task_grid_host.h"
#include "window/task_memo_field.h"
#include "window/task_reminder_field.h"
#include "window/task_status_field.h"
#include "window/task_type_field.h"
#include "window/task_user_field.h"
#include "xbase/codebase/codebase.h"

namespace {

using grid::CBrowseField;
using grid::FieldKind;

// Builds a stock field; with the defaults it is a text column with no flags and width 0.
std::unique_ptr<CBrowseField> Plain(const std::string& field, const std::string& caption, FieldKind kind = FieldKind::Text,
                                    unsigned flags = 0, int width = 0) {
  return std::make_unique<CBrowseField>(field, caption, kind, flags, width);
}

// The grid's field for one column of the issue table.
std::unique_ptr<CBrowseField> IssueField(const IssueColumn& column, const TaskBrowseSetup& setup, DATA4* documents) {
  // List mode makes "id" and "subject" read-only, and makes "subject" a narrow stretching column
  // and "type" narrower.
  const bool list = setup.listMode;
  const std::string field(column.field);
  const std::string caption(column.caption);
  // A hidden column gets a plain field flagged hidden, whatever its kind; only a memo column keeps
  // the memo kind.
  if (column.hidden) {
    const FieldKind kind = column.kind == IssueColumnKind::Memo ? FieldKind::Memo : FieldKind::Text;
    return Plain(field, caption, kind, grid::kFieldHidden);
  }
  switch (column.kind) {
    case IssueColumnKind::Priority: {
      // The icons of the low and high entries; none for normal.
      constexpr std::array<int, 3> kPriorityIcons{1005, 0, 1008};
      auto priority = Plain(field, caption, FieldKind::Combo, grid::kFieldSelectOnly);
      std::vector<grid::ComboItem> items;
      // Item i pairs the i-th priority's code and text with the i-th icon, so the first entry gets
      // 1005, the second none and the third 1008.
      for (std::size_t i = 0; i < kIssuePriorities.size(); ++i)
        items.push_back({kIssuePriorities[i].code, kIssuePriorities[i].text, kPriorityIcons[i]});
      priority->SetItems(std::move(items));
      priority->SetHeaderIcon(1019);
      return priority;
    }
    case IssueColumnKind::Text:
      if (field == "id")
        return Plain(field, caption, FieldKind::Text,
                     grid::kFieldRightJustified | grid::kFieldLeftTrimmed | (list ? grid::kFieldReadOnly : 0u));
      // In the list grid the subject stretches, is read-only and is 20 wide; in the issue grid it
      // has no flags and is 50 wide.
      if (field == "subject")
        return std::make_unique<CBrowseFieldWithTooltip>("desc", true, field, caption, FieldKind::Text,
                                                         list ? grid::kFieldStretch | grid::kFieldReadOnly : 0u,
                                                         list ? 20 : 50);
      return Plain(field, caption, FieldKind::Text);
    case IssueColumnKind::Type: return std::make_unique<CKXTaskTypeField>(caption, list ? 10 : 14);
    case IssueColumnKind::Assignee: return std::make_unique<CKXUserComboField>(setup.manager);
    case IssueColumnKind::Document:
      // A null field leaves the Document column out entirely, because AddIssueColumns skips nulls.
      if (!setup.documentColumn) return nullptr;
      return std::make_unique<CKXTaskDocumentField>(documents);
    case IssueColumnKind::Date: return Plain(field, caption, FieldKind::Date);
    case IssueColumnKind::Logical: return Plain(field, caption, FieldKind::Logical);
    case IssueColumnKind::Memo: return std::make_unique<CTaskMemoField>(field, caption);
    case IssueColumnKind::Status: return std::make_unique<CKXTaskStatusField>();
    case IssueColumnKind::Number: return Plain(field, caption, FieldKind::Number);
    case IssueColumnKind::DateTime:
      // Only the "reminder" date-time column gets its own field class; every other date-time
      // column is plain.
      if (field == "reminder") return std::make_unique<CKXTaskReminderField>();
      return Plain(field, caption, FieldKind::DateTime);
    case IssueColumnKind::User:
      // The creator is read with the row; the others as they are shown.
      return std::make_unique<CKXUserField>(setup.manager, field, caption,
                                            field == "createdby" ? grid::kFieldReadOnly | grid::kFieldMustLoad : 0u);
  }
  // Reached only for a kind outside the cases above; the column is then left out.
  return nullptr;
}

// Every column of the issue table, in the grid's order.
void AddIssueColumns(grid::CBrowse& grid, const TaskBrowseSetup& setup, DATA4* documents) {
  for (const IssueColumn& column : kIssueColumns) {
    if (auto field = IssueField(column, setup, documents)) grid.AddField(std::move(field));
  }
}

// An explicit session wins, then the manager's; with neither the result is null, and both Adopted
// and EquipTaskBrowse give up.
CODE4* SessionOf(const TaskBrowseSetup& setup) {
  if (setup.session) return setup.session;
  return setup.manager ? setup.manager->GetCodeBase() : nullptr;
}

template <typename Grid>
std::unique_ptr<Grid> Adopted(std::unique_ptr<Grid> grid, CODE4* session, const TaskBrowseSetup& setup) {
  // Without the "TS" table the new grid is destroyed when its pointer goes out of scope, and null
  // is returned.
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
  // The grid must already have a data set, so Adopted has to run before this function.
  if (!issues || !grid.GetDataSet()) return nullptr;
  // May be null; it is passed through unchanged to the Document field.
  DATA4* documents = d4data(session, "SH");
  // View filters call isassigned and ISSUETYPE.
  custom::EnsureIssueFilterFunctions(session->functions);

  // The handler gets an empty string for each text the view leaves out, while the grid below
  // applies only the texts that are present.
  CKXTaskCommandHandler::ViewTexts texts{setup.filter.value_or(""), setup.grouping.value_or(""),
                                         setup.sort.value_or(""), setup.columns.value_or("")};
  // When the setup names no object, a default-constructed Guid is passed.
  auto handler = std::make_unique<CKXTaskCommandHandler>(control, setup.manager, setup.clientName,
                                                         setup.object.value_or(platform::Guid{}), setup.viewIndex,
                                                         setup.shared, std::move(texts));
  handler->Register(grid.Commands());
  SetTaskBrowseCustomEnvironment(&grid);
  // Columns, filter, grouping and sort each ask for the rows again: they are
  // read once, when the grid is equipped.
  const grid::CBrowse::RefreshDeferral oneRefresh(grid);

  // The fields must exist before the visible-column list, grouping and sort below name them.
  AddIssueColumns(grid, setup, documents);
  grid.SetCallback(std::make_unique<CKXTaskCallback>(issues, &grid, setup.manager));
  grid.EnableGrouping(true);
  // The creation functions never set a view id, so their grids keep whatever process name they
  // already have.
  if (!setup.viewId.empty()) grid.SetProcessName("issues" + setup.viewId);
  grid.SetExportTitle("Issues");

  if (setup.columns) grid.SetVisibleColumns(*setup.columns);
  // The filter goes through the control rather than the grid, so the control's own filter handling
  // applies; for the list grid that is task_browse::ApplyFilter with its error box.
  if (setup.filter) control.ApplyFilter(custom::ExpandViewFilter(*setup.filter, custom::CurrentFilterContext()));
  if (setup.grouping) grid.SetGroupFields(*setup.grouping);
  if (setup.sort) grid.SetSortFields(*setup.sort);
  // Only the editable issue grid gets the insert row.
  if (!setup.listMode) grid.SetInsertRowText(kInsertRowText);
  grid.Refresh();
  // The caller receives ownership of the handler; both creation functions pass it back to their
  // grid to keep.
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
  // The grid is made with the default style; Adopted returns null when there is no issue table.
  auto grid = Adopted(std::make_unique<CKXTaskBrowse>(CKXTaskBrowse::kDefaultStyle), SessionOf(setup), setup);
  if (!grid) return nullptr;
  // CKXTaskBrowse implements TaskGridControl itself, so the same object serves as both arguments.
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
  // Any nonzero value turns the Document column on.
  setup.documentColumn = documentColumn != 0;
  if (object) setup.object = *object;
  auto grid = Adopted(std::make_unique<CKXTaskListBrowse>(), SessionOf(setup), setup);
  if (!grid) return nullptr;
  // The list grid does not implement TaskGridControl, so its ListControl adapter stands in for it.
  auto handler = EquipTaskBrowse(*grid, grid->Control(), setup);
  grid->AdoptCommandHandler(std::move(handler));
  return grid;
}

void SetTaskBrowseCustomEnvironment(grid::CBrowse* grid) {
  if (!grid) return;
  // The environment starts with the alternate colour read from the profile.
  CKXTaskCustEnv::Install(grid, std::make_unique<CKXTaskCustEnv>(CKXTaskCustEnv::ProfileAlternateColor()));
}

void SetTaskCustEnvAlternateColor(unsigned long color, grid::CBrowse* grid) {
  CKXTaskCustEnv* environment = CKXTaskCustEnv::For(grid);
  // A grid without the issue environment is left alone, and the profile is not written either.
  if (!environment) return;
  environment->SetAlternateColor(static_cast<grid_colors::ColorRef>(color));
  CKXTaskCustEnv::StoreAlternateColor(static_cast<grid_colors::ColorRef>(color));
  // Asks the grid to redraw with the new colour.
  grid->OnGridMessage(grid::kMsgRefresh, 1);
}
