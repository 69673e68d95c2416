// The main window's remembered state (geometry, bars, splitter, last tab,
// chosen documents) and its View menu: the keys that move between tabs and
// read the rows again.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabBar>

#include "app/desktop/main_window.h"
#include "app/desktop/window_state.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"

namespace app::desktop {

void MainWindow::SaveState() {
  if (!state_ || !model_.IsOpen()) return;
  WindowStateValues values;
  values.geometry = saveGeometry();
  values.bars = QMainWindow::saveState();
  values.splitter = splitter_->saveState();
  if (issues_) values.lastView = issues_->CurrentViewId();
  const std::vector<DocumentItem>& documents = model_.Documents();
  for (int row : model_.SelectedDocuments())
    if (row >= 0 && row < static_cast<int>(documents.size()))
      values.documents << QString::fromStdString(documents[static_cast<std::size_t>(row)].id);
  state_->Save(values);
}

void MainWindow::RememberFor(const std::string& user) {
  if (!issues_ || !model_.IsOpen()) return;
  SaveState();
  auto state = std::make_unique<WindowState>(model_.BasePath(), user);
  issues_->SetLayoutStore(state.get());
  state_ = std::move(state);
}

void MainWindow::RestoreState() {
  if (!state_) return;
  const WindowStateValues values = state_->Load();
  // A file's further windows open offset from the first (NewWindow).
  if (model_.WindowNumber() == 1 && !values.geometry.isEmpty()) restoredGeometry_ = restoreGeometry(values.geometry);
  if (!values.bars.isEmpty()) QMainWindow::restoreState(values.bars);
  if (!values.splitter.isEmpty()) splitter_->restoreState(values.splitter);
  if (!values.documents.isEmpty()) {
    std::vector<int> rows;
    const std::vector<DocumentItem>& documents = model_.Documents();
    for (int i = 0; i < static_cast<int>(documents.size()); ++i)
      if (values.documents.contains(QString::fromStdString(documents[static_cast<std::size_t>(i)].id))) rows.push_back(i);
    if (!rows.empty()) {
      model_.SelectDocuments(rows);
      ShowSelectedDocuments();
    }
  }
  CKXTaskManager* manager = model_.TaskManager();
  if (issues_ && manager && !values.lastView.empty()) {
    const auto& views = manager->GetShownViews();
    for (const CKXTaskTabInfo& view : views)
      if (view.id == values.lastView) {
        manager->ActivateTabById(view.id);
        issues_->Refresh();
        break;
      }
  }
  UpdateStatus();
}

void MainWindow::BuildViewMenu() {
  QMenu* view = menuBar()->addMenu("&View");
  QAction* next = view->addAction("&Next Tab", this, [this] { if (issues_) issues_->StepTab(1); });
  next->setObjectName("nextTabAction");
  next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
  QAction* previous = view->addAction("&Previous Tab", this, [this] { if (issues_) issues_->StepTab(-1); });
  previous->setObjectName("previousTabAction");
  // Shift+Tab comes as Backtab from some keyboards: both are taken.
  previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                          QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
  QMenu* tabs = view->addMenu("&Go to Tab");
  // Alt+1 to Alt+9: the tabs by their place.
  for (int n = 1; n <= 9; ++n) {
    QAction* tab = new QAction(QString("Tab &%1").arg(n), this);
    tab->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + n)));
    connect(tab, &QAction::triggered, this, [this, n] { if (issues_) issues_->SelectTab(n - 1); });
    tabs->addAction(tab);
  }
  view->addSeparator();
  QAction* refresh = view->addAction("&Refresh", this, [this] {
    if (issues_) issues_->RefreshRows();
    UpdateStatus();
  });
  refresh->setObjectName("refreshAction");
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  QAction* save = view->addAction("&Save View", this, [this] { if (issues_) issues_->SaveCurrentView(); });
  save->setObjectName("saveViewAction");
  connect(view, &QMenu::aboutToShow, this, [this, save, tabs] {
    save->setEnabled(issues_ && issues_->MayChangeCurrentView());
    const int count = issues_ ? issues_->Tabs()->count() : 0;
    const QList<QAction*> items = tabs->actions();
    for (int i = 0; i < items.size(); ++i) {
      items[i]->setEnabled(i < count);
      items[i]->setText(i < count ? QString("&%1 %2").arg(i + 1).arg(issues_->Tabs()->tabText(i)) : QString("Tab &%1").arg(i + 1));
    }
  });
}

}  // namespace app::desktop
