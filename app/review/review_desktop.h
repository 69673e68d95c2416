#pragma once
// Search, the Issues Overview and the review report in a papyrel main window:
// the search box in the Issues toolbar (Ctrl+K; Ctrl+F where no grid has the
// focus), the temporary tab of found or narrowed issues, the "Issues
// Overview" dock (View menu) and File > Print Issues Report.... All read the
// current tab's view with the host's selected documents, through ListIssues.

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/issue_list.h"
#include "app/issue_overview.h"

class QAction;
class QDockWidget;
class QLineEdit;
class QMainWindow;
class QTimer;

namespace window_ui {
class IssuesWindow;
}

namespace app {
class MainWindowModel;
}

namespace app::review {

class OverviewPane;
class TemporaryTab;

class ReviewDesktop : public QObject {
  Q_OBJECT
 public:
  // Adds its widgets to `window`: the search box to the toolbar named
  // "issuesToolBar", the temporary tab to `issuesHost`'s layout, the dock,
  // a View menu entry and a File menu entry.
  ReviewDesktop(QMainWindow& window, MainWindowModel& model, QWidget& issuesHost);
  ~ReviewDesktop() override;

  // The Issues window the main window shows now (after each reload; null
  // when no file is open). A temporary tab closes.
  void Attach(window_ui::IssuesWindow* issues);

  QLineEdit* SearchBox() const { return search_; }
  TemporaryTab* Tab() const { return tab_; }
  QDockWidget* OverviewDock() const { return dock_; }
  OverviewPane* Overview() const { return pane_; }
  QAction* PrintAction() const { return print_; }

  // Searches the current view for `words`; shows the temporary tab.
  void Search(const QString& words);
  // Narrows the current view to the outstanding issues in bar `key`.
  void Narrow(OverviewChart chart, const QString& key, const QString& label);
  void CloseTemporaryTab();
  // Counts again now (the dock refreshes itself on changes).
  void RefreshOverview();
  // Counts again soon, when the dock shows (the host's selected documents changed).
  void ScheduleRefresh();
  // Writes the review report of the current view; false with `error`.
  bool PrintReport(const QString& path, std::string& error);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The current tab's view with the host's selected documents; nullopt
  // when no view is shown.
  std::optional<ListRequest> CurrentRequest(std::string* viewName = nullptr) const;
  void ShowListing(const QString& caption, const IssueListing& listing, const std::vector<std::string>& words,
                   const QString& note);
  void WatchCurrentGrid();
  void OnPrint();
  void FocusSearch();

  QMainWindow& window_;
  MainWindowModel& model_;
  QWidget& issuesHost_;
  window_ui::IssuesWindow* issues_ = nullptr;
  QLineEdit* search_ = nullptr;
  TemporaryTab* tab_ = nullptr;
  QDockWidget* dock_ = nullptr;
  OverviewPane* pane_ = nullptr;
  QAction* print_ = nullptr;
  QTimer* refresh_ = nullptr;
  std::vector<QMetaObject::Connection> gridWatch_;
};

}  // namespace app::review
