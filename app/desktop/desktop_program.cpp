#include "app/desktop/desktop_program.h"

#include <QApplication>
#include <algorithm>
#include <memory>

#include "window/task_manager.h"
#include "window/ui/issues_window.h"

namespace app::desktop {

DesktopProgram::DesktopProgram(const std::string& user, bool remembersRecent) : installed_(services_) {
  scripting_ = LoadedScripting::Load("", scriptingError_);
  auto model = std::make_unique<MainWindowModel>(user);
  model->SetRemembersRecent(remembersRecent);
  if (scripting_) {
    const LoadedScripting* scripting = &*scripting_;
    model->SetFileOpenedHandler([scripting](const std::string& base) { scripting->SetClientFile(base); });
  }
  // Deleted when closed; the other windows of the file go on without it.
  window_ = new MainWindow(std::move(model));
}

DesktopProgram::~DesktopProgram() {
  // The windows still open close their files (closed ones are deleted already).
  // Deleting one window deletes widgets of its own: the list is taken first.
  QList<QPointer<MainWindow>> open;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<MainWindow*>(widget)) open.append(window);
  for (const QPointer<MainWindow>& window : open) delete window.data();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (scripting_) scripting_->SetClientFile("");
}

bool DesktopProgram::Open(const QString& base, std::string* error) {
  if (!window_) return false;
  QString path = base;
  if (path.isEmpty()) {
    const std::vector<std::string> recent = window_->Model().RecentFiles();
    if (recent.empty()) return false;
    path = QString::fromStdString(recent.front());
  }
  return window_->OpenClientFile(path, error);
}

bool DesktopProgram::ShowView(const std::string& id) {
  CKXTaskManager* manager = window_ ? window_->Model().TaskManager() : nullptr;
  if (!manager) return false;
  const auto& tabs = manager->GetShownViews();
  if (std::none_of(tabs.begin(), tabs.end(), [&](const CKXTaskTabInfo& tab) { return tab.id == id; })) return false;
  manager->ActivateTabById(id);
  if (window_->Issues()) window_->Issues()->Refresh();
  return true;
}

}  // namespace app::desktop
