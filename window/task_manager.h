#pragma once
// The Issues window of one client file and the module's main object. The host
// creates one manager per open client file with its open CodeBase session and
// four texts. This class grows with the window; for now it holds what the
// users and groups need: the process-wide user map and alternate-user map,
// their rebuilding from the host frame, and adding a new user to the client
// file.

#include <map>
#include <memory>
#include <string>

#include "window/task_user_map.h"

struct CODE4;
class AddUserDialogRunner;

class CKXTaskManager {
 public:
  // The session belongs to the host and is never closed here. The texts are
  // the current user id, the client name, a page text and the country.
  CKXTaskManager(CODE4* session, std::string currentUser, std::string clientName,
                 std::string pageText, std::string country);
  // Forgets the session and deletes the process-wide user map (the next
  // PopulateUserLists builds a new one).
  ~CKXTaskManager();
  CKXTaskManager(const CKXTaskManager&) = delete;
  CKXTaskManager& operator=(const CKXTaskManager&) = delete;

  // --- Users and groups, shared by every manager of the process ------------
  // The user and group map; null until PopulateUserLists has run, and again
  // after any manager is destroyed.
  static std::unique_ptr<KXTaskUserMap> m_pMapUsers;
  // Non-zero when, at the last PopulateUserLists, users came from the secured store.
  static int m_bProtected;
  // Upper-case user id to alternate long name, as the host frame gave them.
  static std::map<std::string, std::string> m_MapAlternateUsers;

  // Rebuilds m_pMapUsers (and m_bProtected, m_MapAlternateUsers) from the host
  // frame. Returns the new map, or null and changes nothing when the main
  // window is not the host frame.
  static KXTaskUserMap* PopulateUserLists();
  // The user map, or null (the same as m_pMapUsers.get()).
  static KXTaskUserMap* UserMap() { return m_pMapUsers.get(); }
  // The alternate long name of `id` (trimmed and upper-cased), or empty.
  static std::string GetAlternateLongName(const std::string& id);

  // Runs the Add New User dialog through the installed runner and adds the
  // user to the client file's accounts table. 1 with the new id and full name
  // in `id` and `name`; 0 when the dialog was cancelled, no runner is
  // installed, or the user could not be added ("Failed to add %s." is shown).
  int OnNewUser(std::string& id, std::string& name);
  // Installs what shows the Add New User dialog (the desktop view, or a test
  // script). Not owned; null removes it.
  void SetAddUserDialogRunner(AddUserDialogRunner* runner) { addUserRunner_ = runner; }

  // --- The texts and session the manager was created with ------------------
  CODE4* GetCodeBase() const { return session_; }
  const std::string& GetCurrentUser() const { return currentUser_; }
  const std::string& GetClientName() const { return clientName_; }
  const std::string& GetPageText() const { return pageText_; }
  const std::string& GetCountry() const { return country_; }

 private:
  // Writes the new user into the client file's accounts table (alias "AC").
  // 1 on success; 0 when the id is already there or the write failed (the
  // engine's error text is shown in a message box).
  int AddUser(const char* id, const char* initials, const char* fullName);

  CODE4* session_ = nullptr;
  std::string currentUser_;
  std::string clientName_;
  std::string pageText_;
  std::string country_;
  AddUserDialogRunner* addUserRunner_ = nullptr;
};
