#pragma once
// One client file opened the way the stand-in host opens it: the four tables
// in one engine environment under their aliases (TS, SH, AN, AC), the host
// settings, the host frame installed as the main window, the user list
// built, and the view filters' functions registered. Only one session should
// be open at a time: the main window and the user map are process-wide.
//
// The session keeps the Issues windows (task managers) open on the file: the
// first is made with the session, more come with OpenTaskManager. It is their
// change hooks: a change of views raised by one is delivered to every one of
// them concerned, and it tells them all of new users, types and the signed-in
// user.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/client_frame.h"
#include "window/view_change_hooks.h"
#include "xbase/codebase/codebase.h"

class CKXTaskManager;

namespace app {

// The four table files of a client file: base path + suffix + ".dbf".
std::string TablePath(const std::string& basePath, const char* suffix);

// The user id the stand-in host signs in with when none is given: the login
// name ($USER, else the account name), else "user".
std::string LoginName();

class ClientSession : private ViewChangeHooks {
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
  // The first Issues window still open (there is always one).
  CKXTaskManager& TaskManager() { return *managers_.front(); }
  const std::string& BasePath() const { return basePath_; }
  const std::string& CurrentUser() const { return currentUser_; }

  // --- The Issues windows of the file ---------------------------------------
  // Another Issues window's manager over this session, with the same texts
  // and the session's change hooks; it is initialised by its window.
  CKXTaskManager& OpenTaskManager();
  // Closes one Issues window: its editors are asked to close, the manager is
  // deleted (and with it the process-wide user map, which the others then
  // build again). The last window is never closed here (false): it goes
  // with the session.
  bool CloseTaskManager(CKXTaskManager& manager);
  // Every open Issues window, the first first.
  std::vector<CKXTaskManager*> TaskManagers() const;

  // Another user signs in: the frame answers with them, and every Issues
  // window rebuilds its tabs for them (the identity change). False, with
  // `error`, for an empty id or one the file's code page cannot hold.
  bool SwitchUser(const std::string& id, std::string& error);
  // The host's reports: issue types, or the users, changed (every window
  // reloads its lists).
  void NotifyIssueTypesChanged();
  void NotifyUserListChanged();
  // The selected documents changed: every window's pages filter again.
  void NotifyDocumentContextChanged();

 private:
  ClientSession() = default;
  // Delivers a change of views to every Issues window.
  void RaiseChange(int kind, std::uint32_t userKey) override;
  // Reports users or types changed to every Issues window.
  void RaiseUsersOrTypesChanged() override;

  std::unique_ptr<CODE4> c4_;
  DATA4* issues_ = nullptr;
  DATA4* documents_ = nullptr;
  DATA4* annotations_ = nullptr;
  DATA4* accounts_ = nullptr;
  std::unique_ptr<ClientFileFrame> frame_;
  std::vector<std::unique_ptr<CKXTaskManager>> managers_;
  std::string basePath_;
  std::string currentUser_;
  std::string country_;
};

}  // namespace app
