#include "host/mail_client.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace host {
namespace {

// The host installs one mail client per process; the module reaches it from anywhere.
MailClient* g_client = nullptr;

XdgEmailClient& DesktopClient() {
  static XdgEmailClient client;
  return client;
}

// xdg-email's status when it found no mail client to hand the message to.
constexpr int kXdgToolNotFound = 3;

}  // namespace

MailClient& CurrentMailClient() { return g_client ? *g_client : DesktopClient(); }

MailClient* SetMailClient(MailClient* client) {
  MailClient* previous = g_client;
  g_client = client;
  return previous;
}

XdgEmailClient::XdgEmailClient(std::string program) : program_(std::move(program)) {}

MailResult XdgEmailClient::SendMail(const MailMessage& message) {
  if (program_.empty()) return MailResult::NoMailClient;

  // Every text is the argument after its own option: xdg-email takes it as
  // the option's value whatever it starts with, and no shell ever sees it.
  std::vector<std::string> arguments{program_, "--utf8"};
  if (!message.subject.empty()) {
    arguments.emplace_back("--subject");
    arguments.push_back(message.subject);
  }
  if (!message.body.empty()) {
    arguments.emplace_back("--body");
    arguments.push_back(message.body);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned == ENOENT || spawned == ENOTDIR) return MailResult::NoMailClient;
  if (spawned != 0) return MailResult::InvalidMailClient;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return MailResult::Failure;
  }
  if (!WIFEXITED(status)) return MailResult::Failure;
  switch (WEXITSTATUS(status)) {
    case 0: return MailResult::Sent;
    case kXdgToolNotFound: return MailResult::NoMailClient;
    default: return MailResult::Failure;
  }
}

}  // namespace host
