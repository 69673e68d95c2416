#pragma once
// The desktop host's services: message boxes as Qt message boxes over the
// active window, balloons on the active dialog's controls, the desktop's
// handler for files and URLs, the colour dialog, and help topics in a message
// box. Analytics events go where the console host sends them. Install with
// host::ScopedHostServices.

#include "host/host_services.h"

namespace host::ui {

class QtHostServices : public HostServices {
 public:
  int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
  void Balloon(const std::string& caption, const std::string& text, int controlId, unsigned icon) override;
  void AnalyticsEvent(const std::string& name, const Json::Value& payload) override;
  bool ShellExecute(const std::string& operation, const std::string& target) override;
  // QColorDialog over the active window.
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  // A message box titled "Papyrel Help" with the topic's title and text,
  // over the active window.
  void ShowHelp(const HelpTopic& topic) override;

 private:
  ConsoleHostServices console_;
};

}  // namespace host::ui
