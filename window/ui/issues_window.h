#pragma once
// The Issues window on screen: a tab bar with one tab per shown view of the
// task manager, the selected tab's page below it (made the first time its tab
// is selected), and, with no tab, the panel with its text and the New View,
// Show View, Customize Views and Default Views buttons, centred. The logic is
// CKXTaskManager's; this view asks it and shows what it answers.

#include <QWidget>
#include <memory>

#include "window/ui/issue_page_factory.h"
#include "window/ui/tab_layout_store.h"

class CKXTaskManager;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace window_ui {

class QtTypesDialogRunner;
class TaskGridView;
class ViewDialogs;

class IssuesWindow : public QWidget {
  Q_OBJECT
 public:
  // Installs itself as the manager's page factory and loads the tabs (the
  // manager is not owned and must outlive the window). Each page's grid is
  // registered with the process `processes` makes for it (none without).
  explicit IssuesWindow(CKXTaskManager& manager, QWidget* parent = nullptr, GridProcessMaker processes = {});
  ~IssuesWindow() override;

  // Shows the manager's tabs and selected page (or the panel) again; call
  // after anything that may have reloaded the tabs.
  void Refresh();
  // The view commands of the window's menus, each followed by Refresh.
  void DefaultViews();
  void ShowHiddenView(int position);
  void HideCurrentView();
  void SetAlternateColor();
  void CustomizeViews();

  QTabBar* Tabs() const { return tabs_; }
  QWidget* Panel() const { return panel_; }
  QToolButton* ShowViewButton() const { return showView_; }
  // The grid view of the selected page, or null.
  TaskGridView* CurrentGridView() const;
  // The context menu at a point in the window (over a tab or not), as it pops up.
  std::unique_ptr<QMenu> MakeContextMenu(const QPoint& position);

  // --- Tabs by keys and the tabs' column layouts -----------------------------
  // The id of the selected tab's view ("" with no tab).
  std::string CurrentViewId() const;
  // Selects the next (+1) or previous (-1) tab, round the end.
  void StepTab(int step);
  // Selects tab `index` (from 0); false when there is none.
  bool SelectTab(int index);
  // Reads the selected tab's rows again.
  void RefreshRows();
  // Whether the user may change the selected tab's view (not blocked by the
  // file, as Edit View).
  bool MayChangeCurrentView() const;
  // Save View: the selected tab's sort and columns into its view. False
  // when the user may not change it.
  bool SaveCurrentView();
  // Where the widths and the user's own columns are kept (not owned; null: nowhere).
  void SetLayoutStore(TabLayoutStore* store);

 signals:
  // The manager rebuilt its tabs (after a change of views in any Issues
  // window, or another user signing in); the window shows them already.
  void TabsReloaded();
  // The user changed the columns, widths or sort of a tab.
  void LayoutChanged();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnTabChanged(int index);
  void FillShowViewMenu(QMenu& menu);
  // Gives a tab's grid view the user's layout and follows their changes to it.
  void Watch(TaskGridView& view);
  void KeepLayout(TaskGridView& view, bool columnsChanged);
  // Keeps (or, empty, forgets) the header sort of a view for the user.
  void KeepSort(const std::string& viewId, const std::string& sort);

  CKXTaskManager& manager_;
  QTabBar* tabs_;
  QStackedWidget* stack_;
  QWidget* panel_;
  QLabel* panelText_;
  QToolButton* showView_;
  QMenu* showViewMenu_;
  std::unique_ptr<IssuePageFactory> factory_;
  std::unique_ptr<ViewDialogs> viewDialogs_;
  std::unique_ptr<QtTypesDialogRunner> typesRunner_;
  bool refreshing_ = false;
  TabLayoutStore* layouts_ = nullptr;
};

}  // namespace window_ui
