#pragma once
// The desktop host's main window: the menus (File, Edit, Issues, Window,
// Help) and a toolbar, the client file's documents in a side list, and the
// file's Issues window (a tab per view). The logic is MainWindowModel's and
// the task manager's; this is their Qt view.
//
// Window > New Window opens another main window over the same file; the
// windows of one file share the selected documents and the signed-in user,
// and each shows the others' changes of views at once.

#include <QMainWindow>
#include <memory>

#include "app/main_window_model.h"

class QLabel;
class QListWidget;
class QMenu;
class QSplitter;

namespace window_ui {
class IssueEditorFactory;
class IssuesWindow;
}

namespace app::review {
class ReviewDesktop;
}

namespace app::desktop {

class WindowState;

inline constexpr const char* kProgramTitle = "Papyrel";
inline constexpr const char* kVersion = "1.0";

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(MainWindowModel& model, QWidget* parent = nullptr);
  // A window that owns its model; it is deleted when closed.
  explicit MainWindow(std::unique_ptr<MainWindowModel> model);
  ~MainWindow() override;

  MainWindowModel& Model() const { return model_; }

  // Opens a client file; a failure is shown in a message box (unless quiet,
  // when it is returned in `error`). True when it opened.
  bool OpenClientFile(const QString& path, std::string* error = nullptr);
  // The Issues window of the open file, or null.
  window_ui::IssuesWindow* Issues() const { return issues_; }
  QListWidget* DocumentList() const { return documents_; }
  // Menu and toolbar commands (also for tests).
  void NewIssue();
  void DefaultViews();
  void SetAlternateColor();
  // Window > New Window: another main window over this file, shown; null
  // when no file is open.
  MainWindow* NewWindow();
  // File > Switch User...: signs `id` in (a message box says why not).
  bool SwitchUser(const QString& id);
  // Selects the document a "kx:" link names in the side list (and so makes
  // it the host's selected document); false when the file has no such document.
  bool FollowLink(const std::string& link);
  // The main windows over this window's file, this one included, in the
  // order they were made.
  QList<MainWindow*> FileWindows() const;
  // The signed-in user, as the status bar shows it.
  QString UserText() const;
  // The window's title: "acme — Papyrel" ("acme:2 — Papyrel" for a file's
  // second window), "Papyrel" with no file.
  QString TitleText() const;
  // Whether opening the file gave the window the geometry it had last time.
  bool RestoredGeometry() const { return restoredGeometry_; }
  // Keeps the window's state for the next time the file is opened by this
  // user (closing the window does it too).
  void SaveState();
  // Search, the Issues Overview dock and the review report.
  review::ReviewDesktop* Review() const { return review_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void FillEditMenu();
  void RebuildRecentMenu();
  void RebuildWindowMenu();
  void Reload();
  void ReleaseFile();
  void InstallLinkHandler();
  void OnOpen();
  void OnSwitchUser();
  void OnAbout();
  void OnDocumentsSelected();
  // Shows the host's selected documents in the side list.
  void ShowSelectedDocuments();
  void ShowError(const std::string& error);
  void UpdateStatus();
  // The enabled states of the Issues menu's commands (and the toolbar's).
  void UpdateCommandStates();
  // The window's state as it was kept for the open file and user.
  void RestoreState();
  // Files what is remembered from now on under `user` (a Switch User): the
  // state so far stays with the user before.
  void RememberFor(const std::string& user);
  // View's tab keys and F5: next, previous and numbered tabs, refresh.
  void BuildViewMenu();

  std::unique_ptr<MainWindowModel> ownedModel_;
  MainWindowModel& model_;
  QSplitter* splitter_;
  QListWidget* documents_;
  QLabel* status_;
  QLabel* user_;
  QWidget* issuesHost_;
  window_ui::IssuesWindow* issues_ = nullptr;
  std::unique_ptr<window_ui::IssueEditorFactory> editorFactory_;
  QMenu* recentMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QAction* switchUser_ = nullptr;
  QAction* newIssue_ = nullptr;
  QAction* customizeViews_ = nullptr;
  QAction* customizeTypes_ = nullptr;
  bool loading_ = false;
  bool restoredGeometry_ = false;
  std::unique_ptr<WindowState> state_;
  review::ReviewDesktop* review_ = nullptr;  // owned by the window (a child)
};

}  // namespace app::desktop
