#pragma once
// The desktop's host services: Qt's, with one title for every message box
// the program shows ("Papyrel"), whatever caption the asking part gives.

#include "host/ui/qt_host_services.h"

namespace app::desktop {

class DesktopHostServices : public host::ui::QtHostServices {
 public:
  int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
};

}  // namespace app::desktop
