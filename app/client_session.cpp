#include "app/client_session.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "custom/filter_functions.h"
#include "window/task_manager.h"
#include "window/user_text.h"
#include "xbase/code_page.h"
#include "xbase/error.h"
#include "xbase/file_io.h"

namespace app {

std::string TablePath(const std::string& basePath, const char* suffix) {
  return basePath + suffix + ".dbf";
}

std::string LoginName() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "user";
}

std::unique_ptr<ClientSession> ClientSession::Open(const std::string& basePath, const std::string& currentUser,
                                                   std::string& error) {
  const std::string issuesPath = TablePath(basePath, "ts");
  if (!xbase::FileExists(issuesPath)) {
    error = "no client file at " + basePath + " (" + issuesPath + " does not exist)";
    return nullptr;
  }
  std::unique_ptr<ClientSession> s(new ClientSession());
  s->basePath_ = basePath;
  s->currentUser_ = user_text::Trim(currentUser).empty() ? LoginName() : user_text::Trim(currentUser);
  s->c4_ = std::make_unique<CODE4>();
  s->c4_->errOff = 1;

  struct Table {
    const char* suffix;
    const char* alias;
    DATA4** slot;
  };
  for (const Table& t : {Table{"ts", "TS", &s->issues_}, Table{"sh", "SH", &s->documents_},
                         Table{"an", "AN", &s->annotations_}, Table{"ac", "AC", &s->accounts_}}) {
    const std::string path = TablePath(basePath, t.suffix);
    if (!xbase::FileExists(path)) {
      error = "the client file " + basePath + " is incomplete: " + path + " does not exist";
      return nullptr;
    }
    DATA4* table = d4open(s->c4_.get(), path.c_str());
    if (table == nullptr) {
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
  s->frame_ = std::make_unique<ClientFileFrame>(s->accounts_, basePath, *settings, s->currentUser_);
  if (s->frame_->IsUserListSecured()) {
    platform::XmlDocument users, groups;
    if (!s->frame_->ReadSecuredFiles(users, groups, why)) {
      error = why;
      return nullptr;
    }
  }
  host::SetMainWnd(s->frame_.get());
  s->manager_ = std::make_unique<CKXTaskManager>(s->c4_.get(), s->currentUser_, basePath, "", settings->country);
  CKXTaskManager::PopulateUserLists();
  custom::EnsureIssueFilterFunctions(s->c4_->functions);
  return s;
}

ClientSession::~ClientSession() {
  manager_.reset();  // deletes the process-wide user map
  if (frame_ && host::KXGetMainWnd() == frame_.get()) host::SetMainWnd(nullptr);
  c4_.reset();  // closes the tables
}

}  // namespace app
