#pragma once
// The papyrel program as its main builds it: the desktop's host services
// installed, the scripting library loaded (so that the issue events reach the
// scripts and the event log), a main window that owns its MainWindowModel
// (and so the real task manager, grid hosts and editor factory), and the
// client file opened in it. The acceptance tests build the program through
// this same class.

#include <QPointer>
#include <QString>
#include <optional>
#include <string>

#include "app/desktop/main_window.h"
#include "app/scripting/scripting_loader.h"
#include "host/host_services.h"
#include "app/desktop/desktop_host_services.h"

namespace app::desktop {

class DesktopProgram {
 public:
  // Signs `user` in ("" for the login name). A screenshot run passes
  // `remembersRecent` false and leaves the user's recent files alone.
  explicit DesktopProgram(const std::string& user, bool remembersRecent = true);
  // Closes the main windows still open (and so their files), then tells the
  // scripting library that no file is open.
  ~DesktopProgram();
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // The first main window; null once it was closed (it deletes itself).
  MainWindow* Window() const { return window_.data(); }

  // Opens `base` (empty: the most recent file, when there is one) in the
  // first window. False, with the reason in `error`, when it did not open; a
  // message box says why unless `error` is given.
  bool Open(const QString& base, std::string* error = nullptr);
  // Shows the tab of view `id` first; false when the file has no such view.
  bool ShowView(const std::string& id);

  // Why the scripting library did not load ("" when it did).
  const std::string& ScriptingError() const { return scriptingError_; }

 private:
  DesktopHostServices services_;
  host::ScopedHostServices installed_;
  std::string scriptingError_;
  std::optional<LoadedScripting> scripting_;
  QPointer<MainWindow> window_;
};

}  // namespace app::desktop
