// The main window's part in a file open in several windows: Window > New
// Window and the Window menu, closing one of the file's windows, the shared
// document selection and followed links, and switching the signed-in user.
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/client_session.h"
#include "app/desktop/main_window.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"

namespace app::desktop {

void MainWindow::ReleaseFile() {
  delete issues_;
  issues_ = nullptr;
  if (CKXTaskManager* manager = model_.TaskManager()) {
    manager->OnDestroy();
    manager->SetEditorFactory(nullptr);
  }
  model_.CloseFile();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  SaveState();
  // The other windows of the file go on without this one's Issues window.
  const QList<MainWindow*> others = FileWindows();
  if (others.size() > 1) {
    ReleaseFile();
    for (MainWindow* other : others)
      if (other != this) other->RebuildWindowMenu();
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::RebuildWindowMenu() {
  windowMenu_->clear();
  QAction* newWindow = windowMenu_->addAction("&New Window", this, &MainWindow::NewWindow);
  newWindow->setEnabled(model_.IsOpen());
  const QList<MainWindow*> windows = FileWindows();
  if (windows.isEmpty()) return;
  windowMenu_->addSeparator();
  int n = 1;
  for (MainWindow* window : windows) {
    QAction* action = windowMenu_->addAction(QString("&%1 %2").arg(n++).arg(window->windowTitle()));
    action->setCheckable(true);
    action->setChecked(window == this);
    connect(action, &QAction::triggered, window, [window] {
      window->show();
      window->raise();
      window->activateWindow();
    });
  }
}

QList<MainWindow*> MainWindow::FileWindows() const {
  QList<MainWindow*> windows;
  if (!model_.IsOpen()) return windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<MainWindow*>(widget);
    if (window && window->model_.SharesFileWith(model_)) windows.append(window);
  }
  std::sort(windows.begin(), windows.end(), [](const MainWindow* a, const MainWindow* b) {
    return a->model_.WindowNumber() < b->model_.WindowNumber();
  });
  return windows;
}

MainWindow* MainWindow::NewWindow() {
  std::unique_ptr<MainWindowModel> model = model_.NewWindow();
  if (!model) return nullptr;
  auto* window = new MainWindow(std::move(model));
  window->resize(size());
  // Offset from this one, not on top of it.
  window->move(pos() + QPoint(32, 32));
  window->ShowSelectedDocuments();
  window->show();
  for (MainWindow* other : FileWindows()) other->RebuildWindowMenu();
  return window;
}

void MainWindow::OnSwitchUser() {
  QStringList items;
  int current = 0;
  const std::vector<UserItem> users = model_.Users();
  for (const UserItem& user : users) {
    if (QString::fromStdString(user.id).compare(QString::fromStdString(model_.CurrentUser()), Qt::CaseInsensitive) == 0)
      current = static_cast<int>(items.size());
    items << QString("%1 (%2)").arg(QString::fromStdString(user.name), QString::fromStdString(user.id));
  }
  if (items.isEmpty()) {
    ShowError("This client file has no users to switch to.");
    return;
  }
  bool ok = false;
  const QString chosen = QInputDialog::getItem(this, "Switch User", "Sign in as:", items, current, false, &ok);
  if (!ok) return;
  SwitchUser(QString::fromStdString(users[static_cast<std::size_t>(items.indexOf(chosen))].id));
}

bool MainWindow::SwitchUser(const QString& id) {
  std::string error;
  const std::string before = model_.CurrentUser();
  // The tabs rebuilt for the new user take that user's layouts.
  for (MainWindow* window : FileWindows()) window->RememberFor(id.toStdString());
  if (!model_.SwitchUser(id.toStdString(), error)) {
    for (MainWindow* window : FileWindows()) window->RememberFor(before);
    ShowError(error);
    return false;
  }
  // Every Issues window of the file rebuilt its tabs for the new user.
  for (MainWindow* window : FileWindows()) window->UpdateStatus();
  return true;
}

bool MainWindow::FollowLink(const std::string& link) {
  const int row = model_.DocumentForLink(link);
  if (row < 0) return false;
  documents_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);  // and so tells the Issues windows
  return true;
}

void MainWindow::ShowSelectedDocuments() {
  loading_ = true;
  documents_->clearSelection();
  for (int row : model_.SelectedDocuments()) documents_->item(row)->setSelected(true);
  loading_ = false;
  UpdateStatus();
}

void MainWindow::InstallLinkHandler() {
  ClientSession* session = model_.Session();
  if (!session) return;
  // A followed link ("kx:DOCID...") selects its document, as the host does;
  // the windows of the file share the selection, so one of them does it.
  session->Frame().SetLinkHandler([session](const std::string& link) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<MainWindow*>(widget);
      if (window && window->model_.Session() == session) {
        // After the grid or editor that followed it has finished.
        QTimer::singleShot(0, window, [window, link] { window->FollowLink(link); });
        return;
      }
    }
  });
}

}  // namespace app::desktop
