/*
 * Opens a client file's four tables in one CODE4 environment, loads its host settings, builds the
 * frame, and installs the frame as the process-wide main window. It also owns the task managers
 * and fans every notification out to them. Open checks, in order: the issue table exists; each
 * table exists and opens; the user id fits the accounts table's code page; the settings load; the
 * secured files parse. Any failure returns null with a one-line error, and the partly built
 * session is destroyed, which closes the tables already opened.
 */
#include "app/client_session.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "custom/filter_functions.h"
#include "users/user_text.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "xbase/base/code_page.h"
#include "xbase/base/error.h"
#include "xbase/base/file_io.h"

namespace app {

// For example, "/x/client" with "ts" gives "/x/clientts.dbf".
std::string TablePath(const std::string& basePath, const char* suffix) {
  return basePath + suffix + ".dbf";
}

// A non-empty $USER wins; otherwise the passwd entry for the real uid is used.
std::string LoginName() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "user";
}

std::unique_ptr<ClientSession> ClientSession::Open(const std::string& basePath, const std::string& currentUser,
                                                   std::string& error) {
  // The issue table is checked before anything else, so a wrong path reports "no client file"
  // rather than an incomplete one.
  const std::string issuesPath = TablePath(basePath, "ts");
  if (!xbase::FileExists(issuesPath)) {
    error = "no client file at " + basePath + " (" + issuesPath + " does not exist)";
    return nullptr;
  }
  // The constructor is private, so the object is made with `new` here.
  std::unique_ptr<ClientSession> s(new ClientSession());
  s->basePath_ = basePath;
  // A blank or whitespace-only id falls back to the login name; any other id is stored trimmed.
  s->currentUser_ = user_text::Trim(currentUser).empty() ? LoginName() : user_text::Trim(currentUser);
  s->c4_ = std::make_unique<CODE4>();
  s->c4_->errOff = 1;

  struct Table {
    const char* suffix;
    const char* alias;
    DATA4** slot;
  };
  // Tables open in the order ts, sh, an, ac. If one fails, those opened before it stay in c4_ and
  // close when `s` is destroyed.
  for (const Table& t : {Table{"ts", "TS", &s->issues_}, Table{"sh", "SH", &s->documents_},
                         Table{"an", "AN", &s->annotations_}, Table{"ac", "AC", &s->accounts_}}) {
    const std::string path = TablePath(basePath, t.suffix);
    if (!xbase::FileExists(path)) {
      error = "the client file " + basePath + " is incomplete: " + path + " does not exist";
      return nullptr;
    }
    DATA4* table = d4open(s->c4_.get(), path.c_str());
    if (table == nullptr) {
      // Line breaks in the engine's text are flattened so the error stays on one line.
      std::string why = s->c4_->errorText.empty() ? "unknown error" : s->c4_->errorText;
      for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
      error = "cannot open " + path + ": " + why;
      return nullptr;
    }
    d4alias_set(table, t.alias);
    *t.slot = table;
  }

  // The user id is stored in the tables (stamps, the personal views record):
  // one their code page cannot hold is refused, not stored blank.
  try {
    // The converted text is discarded; only the exception matters.
    xbase::CodePage(d4code_page(s->accounts_)).FromUtf8(s->currentUser_, "the user name");
  } catch (const xbase::Error& e) {
    error = e.what();
    return nullptr;
  }

  std::string why;
  auto settings = LoadHostSettings(HostSettingsPath(basePath), why);
  if (!settings) {
    error = why;
    return nullptr;
  }
  s->c4_->durability = settings->durableCommits ? xbase::Durability::Full : xbase::Durability::Off;
  s->frame_ = std::make_unique<ClientFileFrame>(s->accounts_, basePath, *settings, s->currentUser_);
  // The secured files are parsed only to refuse a damaged one at open; the documents themselves
  // are thrown away.
  if (s->frame_->IsUserListSecured()) {
    platform::XmlDocument users, groups;
    if (!s->frame_->ReadSecuredFiles(users, groups, why)) {
      error = why;
      return nullptr;
    }
  }
  // The frame becomes the main window before the first task manager is created and before the user
  // lists are built.
  host::SetMainWnd(s->frame_.get());
  // This must be set before OpenTaskManager, which passes it to the manager's constructor.
  s->country_ = settings->country;
  s->OpenTaskManager();
  CKXTaskManager::PopulateUserLists();
  custom::EnsureIssueFilterFunctions(s->c4_->functions);
  return s;
}

CKXTaskManager& ClientSession::OpenTaskManager() {
  auto manager = std::make_unique<CKXTaskManager>(c4_.get(), currentUser_, basePath_, "", country_);
  manager->SetChangeHooks(this);
  managers_.push_back(std::move(manager));
  return *managers_.back();
}

bool ClientSession::CloseTaskManager(CKXTaskManager& manager) {
  auto it = std::find_if(managers_.begin(), managers_.end(), [&](const auto& m) { return m.get() == &manager; });
  // A manager this session does not hold is refused, and so is the only remaining one.
  if (it == managers_.end() || managers_.size() == 1) return false;
  (*it)->OnDestroy();
  managers_.erase(it);  // deletes the shared user map with the manager
  // The remaining managers reload their user lists once the closed one is gone.
  NotifyUserListChanged();
  return true;
}

std::vector<CKXTaskManager*> ClientSession::TaskManagers() const {
  std::vector<CKXTaskManager*> managers;
  for (const auto& manager : managers_) managers.push_back(manager.get());
  return managers;
}

// The id is validated as in Open, except that an empty id is refused instead of falling back to
// the login name.
bool ClientSession::SwitchUser(const std::string& id, std::string& error) {
  const std::string user = user_text::Trim(id);
  if (user.empty()) {
    error = "no user id given";
    return false;
  }
  try {
    xbase::CodePage(d4code_page(accounts_)).FromUtf8(user, "the user name");
  } catch (const xbase::Error& e) {
    error = e.what();
    return false;
  }
  currentUser_ = user;
  // The frame is updated before the managers are told, so it already answers with the new id when
  // they rebuild.
  frame_->SetCurrentUser(user);
  for (CKXTaskManager* manager : TaskManagers()) manager->OnSettingChange(task_manager_text::kIdentityChange);
  return true;
}

void ClientSession::NotifyIssueTypesChanged() {
  for (CKXTaskManager* manager : TaskManagers()) manager->IssueTypesHasChanged();
}

void ClientSession::NotifyUserListChanged() {
  for (CKXTaskManager* manager : TaskManagers()) manager->UserListChanged();
}

void ClientSession::NotifyDocumentContextChanged() {
  for (CKXTaskManager* manager : TaskManagers()) manager->OnDocumentContextChanged();
}

void ClientSession::RaiseChange(int kind, std::uint32_t userKey) {
  // One change record is shared by every manager. The kind goes into the high 16 bits of the code,
  // so kind 3 gives kChangeNotification | 0x30000.
  const D4CHANGE change{userKey};
  // A window may reload while the change is delivered; the list itself does not change.
  for (CKXTaskManager* manager : TaskManagers()) manager->DatabaseChanged(&change, kChangeNotification | (kind << 16));
}

void ClientSession::RaiseUsersOrTypesChanged() {
  for (CKXTaskManager* manager : TaskManagers()) manager->DatabaseChanged(nullptr, kChangeUsersOrTypes);
}

ClientSession::~ClientSession() {
  while (!managers_.empty()) managers_.pop_back();  // the last one deletes the process-wide user map
  // The main window is cleared only if it is still this session's frame.
  if (frame_ && host::KXGetMainWnd() == frame_.get()) host::SetMainWnd(nullptr);
  c4_.reset();  // closes the tables
}

}  // namespace app
