#pragma once
// What the desktop remembers of a main window between runs, per client file
// and user: the window's geometry and bars, the splitter, the last tab and
// the chosen documents, and each tab's column widths (and the user's own
// columns where they may not change the view). It is kept with QSettings in
// the user's configuration folder ("papyrel/desktop.ini" under
// XDG_CONFIG_HOME), never in the client file, which others share.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

#include "window/ui/tab_layout_store.h"

namespace app::desktop {

struct WindowStateValues {
  QByteArray geometry, bars, splitter;
  std::string lastView;
  QStringList documents;  // the chosen documents' ids
};

class WindowState : public window_ui::TabLayoutStore {
 public:
  // The state of client file `base` (its base path) for user `user`.
  WindowState(const std::string& base, const std::string& user);

  // Empty values when nothing was kept yet.
  WindowStateValues Load() const;
  void Save(const WindowStateValues& values);

  std::optional<window_ui::TabLayout> LoadLayout(const std::string& viewId) const override;
  void SaveLayout(const std::string& viewId, const window_ui::TabLayout& layout) override;

  // The settings file all of it is kept in.
  static QString FilePath();

 private:
  QString group_;
  QString base_, user_;
};

}  // namespace app::desktop
