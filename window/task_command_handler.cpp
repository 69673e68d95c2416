/*
 * Carries out and greys the menu commands of one issue grid. Each command either acts on the grid
 * directly or goes to the TaskGridHost, which may be null, so every host call is guarded. Handles
 * is the one membership test that OnCommand, OnUpdateCommand and the default branch of OnUpdate
 * rely on, and Register must list the same ids and ranges or the grid would route commands the
 * handler then refuses. The four view texts live in texts_; each dialog edit updates them, is
 * written to the view store when the grid shows a view of the Issues window (viewIndex_ >= 0), is
 * applied to the grid, and is followed by a refresh.
 */
#include "window/task_command_handler.h"

#include <algorithm>

#include "custom/filter_text.h"
#include "custom/views.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "window/task_command_ids.h"
#include "window/task_grid_control.h"
#include "window/task_grid_host.h"
#include "window/task_row_commands.h"

namespace {

using namespace task_commands;

// The limit counts bytes of the std::string, not characters.
constexpr std::size_t kClientNameLimit = 1023;

bool InRange(unsigned id, unsigned first, unsigned last) { return id >= first && id <= last; }

// These ranges start two ids after the first Show Columns table: 57377 and 57378 map to "kxguid"
// and "fileid" in ShowColumnField but are not claimed here, so those two fields have no toggle.
bool IsShowColumn(unsigned id) { return InRange(id, 57379, 57401) || InRange(id, 57405, 57409); }

}  // namespace

CKXTaskCommandHandler::CKXTaskCommandHandler(TaskGridControl& grid, TaskGridHost* host, std::string clientName,
                                             platform::Guid object, int viewIndex, bool shared, ViewTexts texts)
    : grid_(grid),
      host_(host),
      clientName_(std::move(clientName)),
      object_(object),
      viewIndex_(viewIndex),
      shared_(shared),
      texts_(std::move(texts)) {
  // resize cuts from the end, so a 1500-byte name keeps its first 1023 bytes.
  if (clientName_.size() > kClientNameLimit) clientName_.resize(kClientNameLimit);
}

bool CKXTaskCommandHandler::Handles(unsigned id) {
  switch (id) {
    case kNewIssue: case kNewIssueAlt: case kEditIssue: case kDeleteIssue: case kDrillDown: case kSendAsEmail:
    case kComplete: case kClear: case kSetFilter: case kSetGrouping: case kSetSort: case kSetColumns:
    case kFind: case kRefresh: case kNewView: case kEditView: case kCopyView: case kDeleteView: case kHideView:
    case kCustomizeViews: case kCustomizeTypes: case kAlternateColor:
      return true;
    default:
      // The reserved pair 32782–32783 is claimed, so OnCommand returns true for it while doing
      // nothing, and OnUpdate reports it enabled.
      return InRange(id, kShowViewFirst, kShowViewLast) || InRange(id, kReservedFirst, kReservedLast) ||
             IsShowColumn(id);
  }
}

std::string CKXTaskCommandHandler::ObjectText() const {
  return object_ == platform::Guid{} ? std::string() : platform::GUIDtoBase64A(object_);
}

bool CKXTaskCommandHandler::Locked() const {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  // With no host frame there is no block, so commands stay enabled.
  return frame && frame->IsNewIssueBlocked();
}

bool CKXTaskCommandHandler::CustomizeLocked() const {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return frame && frame->IsCustomizeBlocked();
}

bool CKXTaskCommandHandler::AnySelectedRowEditable() const {
  const std::vector<long> rows = grid_.SelectedRecords();
  // Records <= 0, such as the insert row (record 0), never count as editable.
  return std::any_of(rows.begin(), rows.end(), [&](long r) { return r > 0 && !grid_.IsRecordReadOnly(r); });
}

void CKXTaskCommandHandler::NewIssue() {
  // customizeLocked is not checked here, although OnUpdate also greys the command on it.
  if (grid_.IsGridReadOnly() || Locked() || !host_) return;
  host_->NewTask(clientName_, false, ObjectText());
}

void CKXTaskCommandHandler::RowCommand(unsigned id) {
  const auto command = id == kComplete ? task_rows::RowCommand::Complete : task_rows::RowCommand::Clear;
  // The read-only test is passed in so the row logic skips records the grid protects; outcomes
  // says which rows were left as they were.
  const auto outcomes = task_rows::ApplyRowCommand(grid_.IssueTable(), grid_.SelectedRecords(), command,
                                                   [this](long r) { return grid_.IsRecordReadOnly(r); });
  // The grid is refreshed before the message box, so changed rows are already redrawn while the
  // user reads which rows were kept.
  grid_.RefreshData();
  const std::string kept = task_rows::KeptRowsMessage(outcomes);
  if (!kept.empty()) host::KXMessageBox(kept, host::MB_OK | host::MB_ICONEXCLAMATION);
}

void CKXTaskCommandHandler::ViewText(unsigned id) {
  using Dialog = TaskGridHost::ViewTextDialog;
  Dialog dialog = Dialog::Filter;
  std::string* text = &texts_.filter;
  std::string_view key = custom::kViewFilterKey;
  // Filter is the default; each later test overrides all three choices at once, so an id other
  // than the four view-text ids behaves as kSetFilter.
  if (id == kSetGrouping) dialog = Dialog::Grouping, text = &texts_.grouping, key = custom::kViewGroupingKey;
  if (id == kSetSort) dialog = Dialog::Sort, text = &texts_.sort, key = custom::kViewSortKey;
  if (id == kSetColumns) dialog = Dialog::Columns, text = &texts_.columns, key = custom::kViewColumnsKey;

  // The dialog edits a copy, so a cancelled dialog leaves texts_ and the grid as they were.
  std::string value = *text;
  if (!host_ || !host_->RunViewTextDialog(dialog, value)) return;
  *text = value;
  // Only a view of the Issues window has a stored view to write to; the stored filter is the
  // unexpanded text.
  if (viewIndex_ >= 0) custom::SetViewValue(viewIndex_, shared_, key, value);
  switch (dialog) {
    // Only the filter is expanded against the current filter context before it reaches the grid.
    case Dialog::Filter: grid_.ApplyFilter(custom::ExpandViewFilter(value, custom::CurrentFilterContext())); break;
    case Dialog::Grouping: grid_.ApplyGrouping(value); break;
    case Dialog::Sort: grid_.ApplySort(value); break;
    case Dialog::Columns: grid_.ApplyColumns(value); break;
  }
  grid_.RefreshData();
}

bool CKXTaskCommandHandler::OnCommand(unsigned id) {
  if (!Handles(id)) return false;
  // View edit, copy, delete and hide need a window view; a grid outside the Issues window ignores
  // them.
  const bool inWindow = viewIndex_ >= 0;
  switch (id) {
    case kNewIssue: case kNewIssueAlt: NewIssue(); break;
    case kEditIssue: grid_.OnEditto(); break;
    // Delete checks only the grid's read-only flag; the lock and per-row test live in OnUpdate.
    case kDeleteIssue: if (!grid_.IsGridReadOnly()) grid_.DeleteSelection(); break;
    case kDrillDown: OnLinkClicked(); break;
    case kSendAsEmail: if (host_ && grid_.CurrentRecord() > 0) host_->SendTaskAsEmail(grid_.CurrentRecord()); break;
    case kComplete: case kClear: RowCommand(id); break;
    case kSetFilter: case kSetGrouping: case kSetSort: case kSetColumns: ViewText(id); break;
    case kFind: grid_.FindIssues(); break;
    case kRefresh: grid_.RefreshData(); break;
    case kNewView: if (host_) host_->EditView(-1, false); break;
    case kEditView: if (host_ && inWindow) host_->EditView(viewIndex_, shared_); break;
    case kCopyView: if (host_ && inWindow) host_->CopyView(viewIndex_, shared_); break;
    case kDeleteView: if (host_ && inWindow) host_->DeleteView(viewIndex_, shared_); break;
    case kHideView: if (host_ && inWindow) host_->ShowView(viewIndex_, shared_, false); break;
    case kCustomizeViews: if (host_) host_->CustomizeViews(); break;
    // The type list is reloaded only when the dialog reports a change.
    case kCustomizeTypes: if (host_ && host_->CustomizeTypes()) grid_.ReloadTypeList(); break;
    case kAlternateColor: if (host_ && grid_.HasCustomEnvironment()) host_->ChooseAlternateColor(); break;
    default:
      if (InRange(id, kShowViewFirst, kShowViewLast)) {
        // The offset is the hidden view's index: 37005 shows hidden view 5.
        if (host_) host_->ShowHiddenView(static_cast<int>(id - kShowViewFirst));
      } else if (IsShowColumn(id)) {
        const std::string field = ShowColumnField(id);
        // Toggles against the current state: id 57384 maps to "subject", which is shown if hidden
        // and hidden if shown.
        grid_.ShowColumn(field, !grid_.IsColumnVisible(field));
        grid_.RefreshData();
      }
      break;
  }
  return true;
}

CommandState CKXTaskCommandHandler::OnUpdate(unsigned id) const {
  CommandState s;
  const bool locked = Locked();
  const bool customizeLocked = CustomizeLocked();
  const long current = grid_.CurrentRecord();
  switch (id) {
    // New Issue needs both locks off and a writable grid.
    case kNewIssue: case kNewIssueAlt: s.enabled = !customizeLocked && !grid_.IsGridReadOnly() && !locked; break;
    case kEditIssue: s.enabled = current > 0 && !grid_.IsRecordReadOnly(current); break;
    case kDeleteIssue: s.enabled = !locked && AnySelectedRowEditable(); break;
    // Uses the same test as OnLinkClicked, so the menu item is enabled exactly when following the
    // link would do something.
    case kDrillDown: s.enabled = grid_.IsIssueGrid() && grid_.CurrentLineHasDocument(); break;
    case kSendAsEmail: s.enabled = current > 0; break;
    case kComplete: case kClear: {
      const auto state = task_rows::QueryRowCommand(
          grid_.IssueTable(), grid_.SelectedRecords(),
          id == kComplete ? task_rows::RowCommand::Complete : task_rows::RowCommand::Clear,
          [this](long r) { return grid_.IsRecordReadOnly(r); });
      s.enabled = state.enabled;
      s.check = state.check;
      s.radio = state.radio;
      break;
    }
    case kNewView: case kEditView: case kCopyView: case kDeleteView: case kCustomizeViews: case kCustomizeTypes:
      // kHideView is not in this list, so it falls to the default and stays enabled under either
      // lock.
      s.enabled = !locked && !customizeLocked;
      break;
    default:
      // Every other claimed id, including find, refresh, view texts and hidden views, is simply
      // enabled.
      s.enabled = Handles(id);
      // The check mark mirrors the column's current visibility, matching the toggle in OnCommand.
      if (IsShowColumn(id)) s.check = grid_.IsColumnVisible(ShowColumnField(id)) ? 1 : 0;
      break;
  }
  return s;
}

void CKXTaskCommandHandler::OnLinkClicked() {
  // Does nothing on the list grid, on a row without a document, or without a host.
  if (host_ && grid_.IsIssueGrid() && grid_.CurrentLineHasDocument()) host_->FollowIssueLink(grid_.CurrentRecord());
}

bool CKXTaskCommandHandler::OnUpdateCommand(unsigned id, grid::CommandUI& ui) {
  if (!Handles(id)) return false;
  const CommandState state = OnUpdate(id);
  ui.enabled = state.enabled;
  // Any positive count is a tick; the radio flag is dropped, so a bullet also shows as a tick.
  ui.checked = state.check > 0;
  return true;
}

void CKXTaskCommandHandler::Register(grid::CommandMap& commands) {
  // This list must stay equal to the case labels in Handles.
  commands.Register(this, {kNewIssue, kNewIssueAlt, kEditIssue, kDeleteIssue, kDrillDown, kSendAsEmail, kComplete,
                           kClear, kCustomizeViews, kCustomizeTypes, kSetFilter, kSetGrouping, kSetSort,
                           kSetColumns, kAlternateColor, kFind, kRefresh, kNewView, kEditView, kCopyView,
                           kDeleteView, kHideView});
  commands.RegisterRange(this, 57379, 57401);
  commands.RegisterRange(this, kReservedFirst, kReservedLast);
  commands.RegisterRange(this, 57405, 57409);
  commands.RegisterRange(this, kShowViewFirst, kShowViewLast);
}

// No refresh follows either reload here.
void CKXTaskCommandHandler::IssueTypesChanged() { grid_.ReloadTypeList(); }

void CKXTaskCommandHandler::UserListChanged() { grid_.ReloadAssigneeList(); }
