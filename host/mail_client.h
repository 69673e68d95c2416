#pragma once
// The user's mail client as the module reaches it: one message, composed and
// sent by the user in the mail client's own window. The module calls
// CurrentMailClient(); a host (or a test) installs its own implementation,
// and until then the desktop's composer answers through xdg-email.

#include <string>

namespace host {

// A message without recipients or attachments: the user adds them in the
// mail client.
struct MailMessage {
  std::string subject;
  std::string body;
};

// How handing a message to the mail client ended.
enum class MailResult {
  Sent,               // handed over (the user sends it from the mail client)
  UserAbort,          // the user cancelled in the mail client
  LogonFailure,       // the user did not sign in to the mail client
  Failure,            // the mail client started but could not take the message
  NoMailClient,       // no mail client can be started
  InvalidMailClient,  // the mail client is there but cannot be run
};

class MailClient {
 public:
  virtual ~MailClient() = default;
  // Hands `message` to the mail client and waits until it has taken it.
  virtual MailResult SendMail(const MailMessage& message) = 0;
};

// The desktop's composer: runs `program` (xdg-email unless given) directly,
// never through a shell, with the arguments
//   --utf8 [--subject SUBJECT] [--body BODY]
// each text one argument of its own after its option, so no text can become
// a command or an option; an empty text is left out. Waits for the program:
//   not found on PATH                 NoMailClient
//   found but cannot be executed      InvalidMailClient
//   exit status 0                     Sent
//   exit status 3 (no mail client
//   configured on the desktop)        NoMailClient
//   any other exit status or signal   Failure
class XdgEmailClient : public MailClient {
 public:
  explicit XdgEmailClient(std::string program = "xdg-email");
  MailResult SendMail(const MailMessage& message) override;

 private:
  std::string program_;
};

// The current mail client; an XdgEmailClient when none is installed.
MailClient& CurrentMailClient();
// Installs `client` (not owned; null restores the xdg-email client) and
// returns the one it replaces (null when that was the xdg-email one).
MailClient* SetMailClient(MailClient* client);

// Installs a mail client for the life of the object and restores the old one.
class ScopedMailClient {
 public:
  explicit ScopedMailClient(MailClient& client) : previous_(SetMailClient(&client)) {}
  ~ScopedMailClient() { SetMailClient(previous_); }
  ScopedMailClient(const ScopedMailClient&) = delete;
  ScopedMailClient& operator=(const ScopedMailClient&) = delete;

 private:
  MailClient* previous_;
};

}  // namespace host
