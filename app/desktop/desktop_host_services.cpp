#include "app/desktop/desktop_host_services.h"

#include "app/desktop/main_window.h"

namespace app::desktop {

int DesktopHostServices::MessageBox(const std::string& text, unsigned type, const std::string&) {
  return QtHostServices::MessageBox(text, type, kProgramTitle);
}

}  // namespace app::desktop
