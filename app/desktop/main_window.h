#pragma once
// The desktop host's main window: the menus (File, Edit, Issues, Help) and a
// toolbar, the client file's documents in a side list, and the file's Issues
// window (a tab per view). The logic is MainWindowModel's and the task
// manager's; this is their Qt view.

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

namespace app::desktop {

inline constexpr const char* kProgramTitle = "Papyrel";
inline constexpr const char* kVersion = "1.0";

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(MainWindowModel& model, QWidget* parent = nullptr);
  ~MainWindow() override;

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

 private:
  void BuildMenus();
  void RebuildRecentMenu();
  void Reload();
  void OnOpen();
  void OnAbout();
  void OnDocumentsSelected();
  void ShowError(const std::string& error);
  void UpdateStatus();

  MainWindowModel& model_;
  QSplitter* splitter_;
  QListWidget* documents_;
  QLabel* status_;
  QWidget* issuesHost_;
  window_ui::IssuesWindow* issues_ = nullptr;
  std::unique_ptr<window_ui::IssueEditorFactory> editorFactory_;
  QMenu* recentMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  bool loading_ = false;
};

}  // namespace app::desktop
