// The Issues window's tabs by keys (next, previous, by number), Save View,
// and the column layouts the user gives a tab's grid.
#include <QTabBar>

#include "custom/views.h"
#include "host/main_frame.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace window_ui {

// Empty with no selection, or when the selection is outside the shown views.
std::string IssuesWindow::CurrentViewId() const {
  const int selected = manager_.GetCurSel();
  const auto& views = manager_.GetShownViews();
  return selected >= 0 && selected < static_cast<int>(views.size()) ? views[static_cast<std::size_t>(selected)].id
                                                                    : std::string();
}

void IssuesWindow::StepTab(int step) {
  const int count = tabs_->count();
  if (count < 2) return;
  // The double modulo keeps the index non-negative. Example: 4 tabs, current 0, step -1 gives (-1
  // % 4 + 4) % 4 = 3. With fewer than 2 tabs nothing moves.
  SelectTab(((tabs_->currentIndex() + step) % count + count) % count);
}

bool IssuesWindow::SelectTab(int index) {
  if (index < 0 || index >= tabs_->count()) return false;
  // The currentChanged signal runs OnTabChanged, which selects the manager's tab and calls
  // Refresh, so CurrentGridView below already gives the new page.
  tabs_->setCurrentIndex(index);  // the tab bar tells the manager
  if (TaskGridView* view = CurrentGridView()) view->setFocus(Qt::TabFocusReason);
  return true;
}

void IssuesWindow::RefreshRows() {
  if (TaskGridView* view = CurrentGridView()) {
    view->Grid().Refresh();
    view->SyncFromGrid();
  }
}

bool IssuesWindow::MayChangeCurrentView() const {
  // No selected view means there is nothing to change.
  if (CurrentViewId().empty()) return false;
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return !(frame && (frame->IsNewIssueBlocked() || frame->IsCustomizeBlocked()));
}

bool IssuesWindow::SaveCurrentView() {
  TaskGridView* grid = CurrentGridView();
  // Because MayChangeCurrentView needs a non-empty view id, the selection read on the next line is
  // in range.
  if (!grid || !MayChangeCurrentView()) return false;
  const CKXTaskTabInfo view = manager_.GetShownViews()[static_cast<std::size_t>(manager_.GetCurSel())];
  // The && stops at a failed sort write, so the columns are then left unwritten and saved is
  // false.
  const bool saved = manager_.SetViewValue(view.index, view.shared, custom::kViewSortKey, grid->Grid().GetSortFields()) &&
                     manager_.SetViewValue(view.index, view.shared, custom::kViewColumnsKey,
                                           grid->Grid().GetVisibleColumns());
  if (saved) {
    // With the view changeable, KeepLayout clears the user's own columns, since the view now holds
    // them.
    KeepLayout(*grid, false);
    KeepSort(view.id, {});  // the view holds it now
  }
  return saved;
}

void IssuesWindow::KeepSort(const std::string& viewId, const std::string& sort) {
  // Nothing is kept without a store or a view id. A write happens only when the sort actually
  // changes, and an empty sort forgets the kept one.
  if (!layouts_ || viewId.empty()) return;
  TabLayout layout = layouts_->LoadLayout(viewId).value_or(TabLayout{});
  if (layout.sort == sort) return;
  layout.sort = sort;
  layouts_->SaveLayout(viewId, layout);
}

void IssuesWindow::SetLayoutStore(TabLayoutStore* store) {
  layouts_ = store;
  // Refresh runs Watch for the current view, so the new store's layout is applied at once.
  Refresh();
}

// Two widget properties keep each step to once per view. layoutApplied is set only when a store
// exists, so a view first seen without a store still gets its layout once a store arrives.
// layoutWatched connects the user-change signals once, and viewId records the view the widget
// shows for their later use.
void IssuesWindow::Watch(TaskGridView& view) {
  const std::string id = CurrentViewId();
  if (layouts_ && !view.property("layoutApplied").toBool()) {
    view.setProperty("layoutApplied", true);
    if (std::optional<TabLayout> layout = layouts_->LoadLayout(id)) {
      // The user's own columns apply only where they may not change the view. Where they may, the
      // view's columns rule.
      if (!layout->columns.empty() && !MayChangeCurrentView()) {
        view.Grid().SetVisibleColumns(layout->columns);
        view.Grid().Refresh();
      }
      view.SetUserWidths(layout->widths);
      // The sort a header click chose, as the user left it.
      if (!layout->sort.empty() && layout->sort != view.Grid().GetSortFields()) {
        view.Grid().ClearSortColumns();
        view.Grid().SetSortFields(layout->sort);
        view.Grid().Refresh();
        view.SyncFromGrid();
      }
    }
  }
  if (view.property("layoutWatched").toBool()) return;
  view.setProperty("layoutWatched", true);
  view.setProperty("viewId", QString::fromStdString(id));
  TaskGridView* target = &view;
  // The handlers read viewId from the widget, so a view that is not current is still kept under
  // its own id.
  connect(&view, &grid::ui::GridView::ColumnsChangedByUser, this, [this, target] { KeepLayout(*target, true); });
  connect(&view, &grid::ui::GridView::WidthsChangedByUser, this, [this, target] { KeepLayout(*target, false); });
  connect(&view, &grid::ui::GridView::SortChangedByUser, this, [this, target] {
    KeepSort(target->property("viewId").toString().toStdString(), target->Grid().GetSortFields());
    emit LayoutChanged();
  });
}

// Widths are always kept. Example: a column change on the current view, when it may be changed, is
// written into the view and the user's columns are emptied. On a blocked view the columns go into
// the user's layout instead. LayoutChanged is emitted even without a store.
void IssuesWindow::KeepLayout(TaskGridView& view, bool columnsChanged) {
  const std::string id = view.property("viewId").toString().toStdString();
  if (id.empty()) return;
  TabLayout layout;
  if (layouts_) layout = layouts_->LoadLayout(id).value_or(TabLayout{});
  layout.widths = view.UserWidths();
  if (columnsChanged) {
    // Into the view where the user may change it; their own layout where not.
    const bool own = !(id == CurrentViewId() && MayChangeCurrentView());
    if (!own) {
      // Reached only when id is the current view's id, so the selected tab is that view.
      const CKXTaskTabInfo tab = manager_.GetShownViews()[static_cast<std::size_t>(manager_.GetCurSel())];
      manager_.SetViewValue(tab.index, tab.shared, custom::kViewColumnsKey, view.Grid().GetVisibleColumns());
    }
    layout.columns = own ? view.Grid().GetVisibleColumns() : std::string();
  } else if (id == CurrentViewId() && MayChangeCurrentView()) {
    layout.columns.clear();  // the view holds the columns
  }
  if (layouts_) layouts_->SaveLayout(id, layout);
  emit LayoutChanged();
}

}  // namespace window_ui
