#pragma once
// What the module asks of the host besides its main frame: message boxes,
// balloons on dialog controls, analytics events, opening a file or URL, the
// colour dialog and the help.
// The module calls the free functions below; each is routed to the process's
// current HostServices. A host (or a test) installs its own implementation;
// until then a console implementation answers, suitable for command-line
// programs: message boxes go to stderr and answer the default button.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <json/value.h>

#include "host/help_topics.h"

namespace host {

// Message box type: one button set, optionally one icon and one default button,
// OR-ed together (the host's numbering).
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_OKCANCEL = 0x0001;
inline constexpr unsigned MB_YESNOCANCEL = 0x0003;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_TYPEMASK = 0x000F;
inline constexpr unsigned MB_ICONSTOP = 0x0010;
inline constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONINFORMATION = 0x0040;
inline constexpr unsigned MB_ICONMASK = 0x00F0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x0000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x0100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x0200;
inline constexpr unsigned MB_DEFMASK = 0x0F00;

// Message box answers: the button the user chose.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answer of the default button of a message box type: the first button of
// its set unless MB_DEFBUTTON2/3 names another that the set has (MB_YESNO with
// MB_DEFBUTTON2 answers IDNO). An unknown button set answers IDOK.
int DefaultAnswer(unsigned type);

// The host's services. Every call comes from the user-interface thread.
class HostServices {
 public:
  virtual ~HostServices() = default;

  // Shows a modal message box and returns the button chosen (IDOK ...).
  virtual int MessageBox(const std::string& text, unsigned type, const std::string& caption) = 0;
  // Shows a balloon with `caption` and `text` on the control `controlId` of
  // the active dialog; `icon` is 0 or one of the MB_ICON* values.
  virtual void Balloon(const std::string& caption, const std::string& text, int controlId, unsigned icon) = 0;
  // Reports an analytics event with its payload (a JSON object of named values).
  virtual void AnalyticsEvent(const std::string& name, const Json::Value& payload) = 0;
  // Opens a file or URL with the desktop's handler. `operation` is "open" or
  // empty (the same); other operations are refused. True when the handler
  // was started, false when it could not be.
  virtual bool ShellExecute(const std::string& operation, const std::string& target) = 0;
  // The colour dialog: starts at `initial` (0xRRGGBB) and answers the colour
  // chosen, or nothing when the user cancelled. Hosts without one answer nothing.
  virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t /*initial*/) { return std::nullopt; }
  // The help topic for `key` (a window's name such as "Issues", or a help id
  // as decimal text); nothing when the host has none. Every host looks in
  // its own table (help_topics.h).
  virtual std::optional<HelpTopic> FindHelp(const std::string& key) { return FindHelpTopic(key); }
  // Shows a topic that FindHelp answered. Hosts without a help window show nothing.
  virtual void ShowHelp(const HelpTopic& /*topic*/) {}
};

// The current implementation; the console implementation when none is installed.
HostServices& CurrentHostServices();
// Installs `services` (not owned; null restores the console implementation)
// and returns the one it replaces (null when that was the console one).
HostServices* SetHostServices(HostServices* services);

// Installs an implementation for the life of the object and restores the old one.
class ScopedHostServices {
 public:
  explicit ScopedHostServices(HostServices& services) : previous_(SetHostServices(&services)) {}
  ~ScopedHostServices() { SetHostServices(previous_); }
  ScopedHostServices(const ScopedHostServices&) = delete;
  ScopedHostServices& operator=(const ScopedHostServices&) = delete;

 private:
  HostServices* previous_;
};

// For command-line programs and headless runs.
//  - MessageBox writes "caption: text" (or the text alone) to the error stream
//    and answers DefaultAnswer(type).
//  - Balloon writes "caption: text" to the error stream.
//  - AnalyticsEvent writes "analytics: name {payload}" to the error stream only
//    when the environment variable PAPYREL_ANALYTICS is "stderr"; else nothing.
//  - ShowHelp writes the topic's title and text to the error stream.
//  - ShellExecute starts the opener program (xdg-open unless given) with the
//    target as its single argument, directly and never through a shell, and
//    does not wait for it. A relative target that starts with "-" is passed as
//    "./-..." so that the opener cannot take it for an option.
class ConsoleHostServices : public HostServices {
 public:
  explicit ConsoleHostServices(std::ostream& err, std::string opener = "xdg-open");
  ConsoleHostServices();  // std::cerr, xdg-open

  int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
  void Balloon(const std::string& caption, const std::string& text, int controlId, unsigned icon) override;
  void AnalyticsEvent(const std::string& name, const Json::Value& payload) override;
  bool ShellExecute(const std::string& operation, const std::string& target) override;
  // Writes "Help: title" and the topic's text to the error stream.
  void ShowHelp(const HelpTopic& topic) override;

 private:
  std::ostream* err_;
  std::string opener_;
};

// The module's calls, each routed to CurrentHostServices().
int KXMessageBox(const std::string& text, unsigned type, const std::string& caption = "");
void KXAnalyticsEvent(const std::string& name, const Json::Value& payload);
bool KXShellExecute(const std::string& operation, const std::string& target);
std::optional<std::uint32_t> KXChooseColor(std::uint32_t initial);
// The host's help lookup, and the host showing a topic it found.
std::optional<HelpTopic> KXUIFindHelp(const std::string& key);
void QuorvaneHelp(const HelpTopic& topic);

// Balloons on dialog controls, as the module's dialogs raise them for a
// control whose value is refused.
class CBalloonHelp {
 public:
  static void LaunchBalloon(const std::string& caption, const std::string& text, int controlId,
                            unsigned icon = MB_ICONEXCLAMATION);
};

}  // namespace host
