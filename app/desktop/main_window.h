#pragma once
// The desktop host's main window: the menus (File, Edit, View, Help), the
// client file's documents in a side list, and the issue grid of the chosen
// view. The logic is MainWindowModel's; this is its Qt view.

#include <QMainWindow>
#include <memory>

#include "app/main_window_model.h"

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;

namespace grid::ui {
class GridView;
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
  grid::ui::GridView* View() const { return view_; }
  QListWidget* DocumentList() const { return documents_; }
  QComboBox* ViewChooser() const { return viewChooser_; }

 private:
  void BuildMenus();
  void RebuildRecentMenu();
  void Reload();
  void OnOpen();
  void OnAbout();
  void OnDocumentsSelected();
  void OnViewChosen(int index);
  void ShowError(const std::string& error);
  void UpdateStatus();

  MainWindowModel& model_;
  QSplitter* splitter_;
  QListWidget* documents_;
  QComboBox* viewChooser_;
  QLabel* status_;
  QWidget* gridHost_;
  grid::ui::GridView* view_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  bool loading_ = false;
};

}  // namespace app::desktop
