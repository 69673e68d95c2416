#include "host/host_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include <json/writer.h>

extern char** environ;

namespace host {

int DefaultAnswer(unsigned type) {
  const unsigned def = type & MB_DEFMASK;
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_OKCANCEL:
      return def == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    case MB_YESNO:
      return def == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_YESNOCANCEL:
      if (def == MB_DEFBUTTON2) return IDNO;
      if (def == MB_DEFBUTTON3) return IDCANCEL;
      return IDYES;
    default:
      return IDOK;
  }
}

namespace {

// The host installs one implementation per process; the module reaches it from anywhere.
HostServices* g_services = nullptr;

ConsoleHostServices& ConsoleServices() {
  static ConsoleHostServices console;
  return console;
}

void WriteCaptioned(std::ostream& out, const std::string& caption, const std::string& text) {
  if (!caption.empty()) out << caption << ": ";
  out << text << '\n';
}

}  // namespace

HostServices& CurrentHostServices() { return g_services ? *g_services : ConsoleServices(); }

HostServices* SetHostServices(HostServices* services) {
  HostServices* previous = g_services;
  g_services = services;
  return previous;
}

ConsoleHostServices::ConsoleHostServices(std::ostream& err, std::string opener)
    : err_(&err), opener_(std::move(opener)) {}

ConsoleHostServices::ConsoleHostServices() : ConsoleHostServices(std::cerr) {}

int ConsoleHostServices::MessageBox(const std::string& text, unsigned type, const std::string& caption) {
  WriteCaptioned(*err_, caption, text);
  return DefaultAnswer(type);
}

void ConsoleHostServices::Balloon(const std::string& caption, const std::string& text, int, unsigned) {
  WriteCaptioned(*err_, caption, text);
}

void ConsoleHostServices::AnalyticsEvent(const std::string& name, const Json::Value& payload) {
  const char* sink = std::getenv("PAPYREL_ANALYTICS");
  if (!sink || std::string(sink) != "stderr") return;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  *err_ << "analytics: " << name << ' ' << Json::writeString(builder, payload) << '\n';
}

bool ConsoleHostServices::ShellExecute(const std::string& operation, const std::string& target) {
  if (!operation.empty() && operation != "open") return false;
  if (target.empty() || opener_.empty()) return false;

  // The target goes to the opener as one argument, never through a shell, so
  // quotes, semicolons and the like in a file name or link stay plain text.
  std::string argument = target;
  if (argument.front() == '-') argument.insert(0, "./");
  std::vector<char*> argv{opener_.data(), argument.data(), nullptr};

  pid_t pid = 0;
  if (posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The desktop handler may run for as long as the user keeps the document
  // open; reap the opener in the background instead of waiting for it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void ConsoleHostServices::ShowHelp(const HelpTopic& topic) {
  WriteCaptioned(*err_, "Help", topic.title);
  *err_ << topic.text << '\n';
}

int KXMessageBox(const std::string& text, unsigned type, const std::string& caption) {
  return CurrentHostServices().MessageBox(text, type, caption);
}

void KXAnalyticsEvent(const std::string& name, const Json::Value& payload) {
  CurrentHostServices().AnalyticsEvent(name, payload);
}

bool KXShellExecute(const std::string& operation, const std::string& target) {
  return CurrentHostServices().ShellExecute(operation, target);
}

std::optional<std::uint32_t> KXChooseColor(std::uint32_t initial) { return CurrentHostServices().ChooseColor(initial); }

std::optional<HelpTopic> KXUIFindHelp(const std::string& key) { return CurrentHostServices().FindHelp(key); }

void QuorvaneHelp(const HelpTopic& topic) { CurrentHostServices().ShowHelp(topic); }

void CBalloonHelp::LaunchBalloon(const std::string& caption, const std::string& text, int controlId, unsigned icon) {
  CurrentHostServices().Balloon(caption, text, controlId, icon);
}

}  // namespace host
