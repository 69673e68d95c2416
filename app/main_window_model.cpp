#include "app/main_window_model.h"

#include <algorithm>
#include <filesystem>

#include "app/client_session.h"
#include "platform/ascii_case.h"
#include "platform/guid.h"
#include "platform/profile.h"
#include "users/task_user_map.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace app {

namespace {

std::string Trimmed(std::string text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

std::string ClientBaseFromPath(const std::string& path) {
  for (const char* table : {"ts.dbf", "sh.dbf", "an.dbf", "ac.dbf"}) {
    std::string suffix = table;
    if (path.size() > suffix.size() &&
        platform::EqualsIgnoringAsciiCase(std::string_view(path).substr(path.size() - suffix.size()), suffix))
      return path.substr(0, path.size() - suffix.size());
  }
  return path;
}

// What the windows of one open file share.
struct MainWindowModel::OpenFile {
  std::unique_ptr<ClientSession> session;
  std::string basePath;
  std::vector<DocumentItem> documents;
  int windowsMade = 1;
};

MainWindowModel::MainWindowModel(std::string user) : user_(std::move(user)) {}

MainWindowModel::~MainWindowModel() { Close(); }

void MainWindowModel::Close() {
  if (!file_) return;
  // Other windows still show the file: only this one's Issues window goes.
  if (file_.use_count() > 1) file_->session->CloseTaskManager(*manager_);
  manager_ = nullptr;
  file_.reset();
}

const std::string& MainWindowModel::BasePath() const {
  static const std::string none;
  return file_ ? file_->basePath : none;
}

std::string MainWindowModel::Title() const {
  if (!file_) return "Papyrel";
  std::string title = "Papyrel - " + std::filesystem::path(file_->basePath).filename().string();
  if (number_ > 1) title += ":" + std::to_string(number_);
  return title;
}

ClientSession* MainWindowModel::Session() const { return file_ ? file_->session.get() : nullptr; }

const std::vector<DocumentItem>& MainWindowModel::Documents() const {
  static const std::vector<DocumentItem> none;
  return file_ ? file_->documents : none;
}

bool MainWindowModel::Open(const std::string& path, std::string& error) {
  std::string base = ClientBaseFromPath(path);
  auto session = ClientSession::Open(base, user_.empty() ? LoginName() : user_, error);
  if (!session) return false;

  // The documents of the file, for the side list.
  std::vector<DocumentItem> documents;
  DATA4* sh = session->Documents();
  auto saved = d4save_state(sh);
  d4tag_select(sh, d4tag(sh, "t5"));
  for (int rc = d4top(sh); rc == r4success && !d4eof(sh); rc = d4skip(sh, 1)) {
    if (d4deleted(sh)) continue;
    std::string schedule = Trimmed(f4str(d4field(sh, "schedule")));
    std::string description = Trimmed(f4str(d4field(sh, "sch_desc")));
    DocumentItem item{Trimmed(f4str(d4field(sh, "kxguid"))), schedule};
    if (!description.empty()) item.text += (item.text.empty() ? "" : " ") + description;
    documents.push_back(std::move(item));
  }
  d4restore_state(sh, saved);
  session->Frame().SetSelectedDocuments({});

  Close();
  auto file = std::make_shared<OpenFile>();
  file->session = std::move(session);
  file->basePath = base;
  file->documents = std::move(documents);
  file_ = std::move(file);
  manager_ = &file_->session->TaskManager();
  number_ = 1;
  if (remembersRecent_) AddRecent(base);
  if (fileOpened_) fileOpened_(base);
  return true;
}

std::unique_ptr<MainWindowModel> MainWindowModel::NewWindow() const {
  if (!file_) return nullptr;
  auto window = std::make_unique<MainWindowModel>(user_);
  window->file_ = file_;
  window->manager_ = &file_->session->OpenTaskManager();
  window->number_ = ++file_->windowsMade;
  window->remembersRecent_ = remembersRecent_;
  window->fileOpened_ = fileOpened_;
  return window;
}

void MainWindowModel::SelectDocuments(const std::vector<int>& indexes) {
  if (!file_) return;
  std::vector<platform::Guid> selected;
  for (int i : indexes) {
    if (i < 0 || i >= static_cast<int>(file_->documents.size())) continue;
    if (auto guid = platform::Base64toGUIDA(file_->documents[static_cast<std::size_t>(i)].id)) selected.push_back(*guid);
  }
  file_->session->Frame().SetSelectedDocuments(std::move(selected));
  file_->session->NotifyDocumentContextChanged();
}

std::vector<int> MainWindowModel::SelectedDocuments() const {
  std::vector<int> indexes;
  if (!file_) return indexes;
  for (const platform::Guid& guid : file_->session->Frame().GetSelectedDocuments()) {
    const std::string id = platform::GUIDtoBase64A(guid);
    for (std::size_t i = 0; i < file_->documents.size(); ++i)
      if (file_->documents[i].id == id) indexes.push_back(static_cast<int>(i));
  }
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

int MainWindowModel::DocumentForLink(const std::string& link) const {
  constexpr std::string_view kScheme = "kx:";
  if (!file_ || link.size() <= kScheme.size() || !platform::EqualsIgnoringAsciiCase(link.substr(0, 3), kScheme))
    return -1;
  const std::string id = Trimmed(link.substr(kScheme.size(), link.find('#') - kScheme.size()));
  for (std::size_t i = 0; i < file_->documents.size(); ++i)
    if (!id.empty() && file_->documents[i].id == id) return static_cast<int>(i);
  return -1;
}

std::vector<UserItem> MainWindowModel::Users() const {
  std::vector<UserItem> users;
  if (!file_) return users;
  const KXTaskUserMap* map = CKXTaskManager::UserMap();
  if (!map) map = CKXTaskManager::PopulateUserLists();
  if (!map) return users;
  for (long i = 0; i < map->Count(); ++i) {
    std::string id, name;
    if (!map->GetAt(i, id, name)) continue;
    if (id == KXTaskUserMap::kEveryoneId || id == KXTaskUserMap::kNoneId || id == KXTaskUserMap::kAddNewUserId ||
        id.rfind(KXTaskUserMap::kGroupPrefix, 0) == 0)
      continue;
    users.push_back({id, name});
  }
  return users;
}

std::string MainWindowModel::CurrentUser() const { return file_ ? file_->session->CurrentUser() : std::string(); }

bool MainWindowModel::SwitchUser(const std::string& id, std::string& error) {
  if (!file_) {
    error = "no client file open";
    return false;
  }
  const std::vector<UserItem> users = Users();
  auto user = std::find_if(users.begin(), users.end(),
                           [&](const UserItem& u) { return platform::EqualsIgnoringAsciiCase(u.id, id); });
  if (user == users.end()) {
    error = "'" + id + "' is not a user of this client file";
    return false;
  }
  return file_->session->SwitchUser(user->id, error);
}

std::vector<std::string> MainWindowModel::RecentFiles() const {
  std::vector<std::string> files;
  for (int i = 1; i <= kRecentFileCount; ++i) {
    std::string base = platform::GetProfileString(kRecentSection, "File" + std::to_string(i), "");
    if (!base.empty() && std::filesystem::exists(base + "ts.dbf")) files.push_back(base);
  }
  return files;
}

void MainWindowModel::AddRecent(const std::string& basePath) {
  std::vector<std::string> files{basePath};
  for (int i = 1; i <= kRecentFileCount; ++i) {
    std::string base = platform::GetProfileString(kRecentSection, "File" + std::to_string(i), "");
    if (!base.empty() && base != basePath) files.push_back(base);
  }
  files.resize(kRecentFileCount);
  for (int i = 0; i < kRecentFileCount; ++i)
    platform::WriteProfileString(kRecentSection, "File" + std::to_string(i + 1), files[i]);
}

}  // namespace app
