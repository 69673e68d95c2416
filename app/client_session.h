#pragma once
// One client file opened the way the stand-in host opens it: the four tables
// in one engine environment under their aliases (TS, SH, AN, AC), the host
// settings, the host frame installed as the main window, the user list
// built, and the view filters' functions registered. Only one session should
// be open at a time: the main window and the user map are process-wide.

#include <memory>
#include <optional>
#include <string>

#include "app/client_frame.h"
#include "xbase/codebase.h"

class CKXTaskManager;

namespace app {

// The four table files of a client file: base path + suffix + ".dbf".
std::string TablePath(const std::string& basePath, const char* suffix);

// The user id the stand-in host signs in with when none is given: the login
// name ($USER, else the account name), else "user".
std::string LoginName();

class ClientSession {
 public:
  // Opens the client file at `basePath` for `currentUser`. nullopt (null),
  // with a one-line `error`, when the file is missing, a table does not open
  // (damaged), the host settings or the secured users files do not read.
  // Opening changes nothing on disk.
  static std::unique_ptr<ClientSession> Open(const std::string& basePath, const std::string& currentUser,
                                             std::string& error);
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  CODE4& CodeBase() { return *c4_; }
  DATA4* Issues() const { return issues_; }
  DATA4* Documents() const { return documents_; }
  DATA4* Annotations() const { return annotations_; }
  DATA4* Accounts() const { return accounts_; }
  ClientFileFrame& Frame() { return *frame_; }
  CKXTaskManager& TaskManager() { return *manager_; }
  const std::string& BasePath() const { return basePath_; }
  const std::string& CurrentUser() const { return currentUser_; }

 private:
  ClientSession() = default;

  std::unique_ptr<CODE4> c4_;
  DATA4* issues_ = nullptr;
  DATA4* documents_ = nullptr;
  DATA4* annotations_ = nullptr;
  DATA4* accounts_ = nullptr;
  std::unique_ptr<ClientFileFrame> frame_;
  std::unique_ptr<CKXTaskManager> manager_;
  std::string basePath_;
  std::string currentUser_;
};

}  // namespace app
