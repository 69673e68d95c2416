/*
 * Builds the grid behind each page of the Issues window. It finds the "TS" table in the manager's
 * session and wraps it in a data set for a CKXTaskBrowse. It equips that browse from the page's
 * view (columns, filter, grouping, sort, index, shared flag) and puts a TaskGridView for it into
 * the window's page stack. IssuePageGrid owns the page host, optional process, browse and command
 * handler, and is valid only when all of these were built. When a page with a view goes, these
 * objects pass to a GridKeeper parented to the view, so they are destroyed together when Qt
 * deletes the view later.
 */
#include "window/ui/issue_page_factory.h"

#include "grid/codebase_data_set.h"
#include "window/task_browse.h"
#include "window/task_browse_equip.h"
#include "window/task_manager.h"
#include "window/ui/task_grid_view.h"
#include "window/ui/view_dialog_runners.h"
#include "xbase/codebase/codebase.h"

namespace window_ui {

namespace {

// An empty column text becomes no value, so the setup carries no column list at all rather than an
// empty one.
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Keeps a page's grid alive until the view showing it is deleted.
class GridKeeper : public QObject {
 public:
  GridKeeper(QObject* view, std::unique_ptr<TaskPageHost> host, std::unique_ptr<grid::CProcess> process,
             std::unique_ptr<CKXTaskBrowse> browse, std::unique_ptr<CKXTaskCommandHandler> handler)
      : QObject(view), host_(std::move(host)), process_(std::move(process)), browse_(std::move(browse)),
        handler_(std::move(handler)) {}
  // Resets the browse before the handler: the browse holds the handler's raw pointer
  // (SetCommandHandler), and default member destruction would run in reverse order, handler first.
  // Process and host then go in reverse declaration order.
  ~GridKeeper() override {
    browse_.reset();
    handler_.reset();
  }

 private:
  std::unique_ptr<TaskPageHost> host_;
  std::unique_ptr<grid::CProcess> process_;
  std::unique_ptr<CKXTaskBrowse> browse_;
  std::unique_ptr<CKXTaskCommandHandler> handler_;
};

}  // namespace

// The host is made first because both the browse and the setup hold its raw pointer. Any early
// return leaves browse_ null, so IsValid is false and the factory discards the grid.
IssuePageGrid::IssuePageGrid(CKXTaskManager& manager, const CKXTaskPage& page, QStackedWidget& stack,
                             std::function<void()> viewsChanged, std::unique_ptr<grid::CProcess> process)
    : host_(std::make_unique<DialogPageHost>(manager, std::move(viewsChanged), &stack)), process_(std::move(process)) {
  // With no code base, or no open table under the alias "TS", there is nothing to show.
  DATA4* issues = manager.GetCodeBase() ? d4data(manager.GetCodeBase(), "TS") : nullptr;
  if (!issues) return;
  auto browse = std::make_unique<CKXTaskBrowse>();
  browse->AdoptDataSet(std::make_unique<grid::CCodebaseDataSet>(issues));
  browse->SetClientNameAndManager(page.GetClientName(), host_.get());
  const CKXTaskTabInfo& view = page.GetView();
  TaskBrowseSetup setup;
  setup.manager = host_.get();
  setup.session = manager.GetCodeBase();
  setup.clientName = page.GetClientName();
  setup.viewId = view.id;
  setup.columns = Given(view.columns);
  setup.filter = view.filter;
  // Kept so ChangedViewFilter can later tell whether the handler's filter text has moved away from
  // the view's own.
  viewFilter_ = view.filter;
  setup.grouping = view.grouping;
  setup.sort = view.sort;
  setup.viewIndex = view.index;
  setup.shared = view.shared != 0;
  handler_ = EquipTaskBrowse(*browse, *browse, setup);
  // A null handler drops the local browse here, so browse_ stays null.
  if (!handler_) return;
  // A click on a document link goes to the handler (the page keeps it).
  browse->SetCommandHandler(handler_.get());
  browse->SetProcess(process_.get());
  // browse_ is set only once fully equipped, which is what IsValid tests.
  browse_ = std::move(browse);
  view_ = new TaskGridView(*browse_, &stack);
  stack.addWidget(view_);
}

// With no view there is nothing deferred: the browse is reset before the handler, as in
// GridKeeper.
IssuePageGrid::~IssuePageGrid() {
  if (!view_) {
    browse_.reset();
    handler_.reset();
    return;
  }
  // Taken out of the stack at once so the stack stops showing it. The widget itself lives on until
  // deleteLater runs.
  if (auto* stack = qobject_cast<QStackedWidget*>(view_->parentWidget())) stack->removeWidget(view_);
  view_->hide();
  // The keeper is parented to the view, so Qt deletes the grid's objects with the view. The object
  // running a command survives until the event loop deletes the view.
  new GridKeeper(view_, std::move(host_), std::move(process_), std::move(browse_), std::move(handler_));
  view_->deleteLater();
}

// These overrides dereference browse_ unchecked. Only valid grids reach callers, because
// CreateGrid returns null for the rest.
void IssuePageGrid::ApplySortAndGrouping(const std::string& sort, const std::string& grouping) {
  browse_->ApplyGrouping(grouping);
  browse_->ApplySort(sort);
}

void IssuePageGrid::ReloadAssignees() { browse_->ReloadAssigneeList(); }
void IssuePageGrid::ReloadIssueTypes() { browse_->ReloadTypeList(); }
void IssuePageGrid::ReapplyFilter(const std::string& expandedFilter) {
  browse_->ApplyFilter(expandedFilter);
  browse_->RefreshData();
}

// Example: the view was made with filter "" and the handler now holds "status=1", so this returns
// "status=1". Equal texts, or no handler, give no value.
std::optional<std::string> IssuePageGrid::ChangedViewFilter() const {
  if (!handler_ || handler_->Texts().filter == viewFilter_) return std::nullopt;
  return handler_->Texts().filter;
}

void IssuePageGrid::SetAlternateColor(unsigned long colour) {
  SetTaskCustEnvAlternateColor(colour, browse_.get());
  // view_ is a QPointer and reads null once Qt has deleted the widget.
  if (view_) view_->ApplyIssueColors();
}

std::unique_ptr<TaskPageGrid> IssuePageFactory::CreateGrid(CKXTaskManager& manager, const CKXTaskPage& page) {
  auto grid = std::make_unique<IssuePageGrid>(manager, page, stack_, viewsChanged_,
                                              processes_ ? processes_(page) : nullptr);
  if (!grid->IsValid()) return nullptr;
  return grid;
}

}  // namespace window_ui
