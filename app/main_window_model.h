#pragma once
// The desktop host's main window without widgets: the open client file, its
// documents (the side list, whose selection is the host's selected documents),
// the Issues window's manager of this main window, the signed-in user, and
// the recently opened files (kept in the user's profile).
//
// Window > New Window makes another main window over the same open file
// (NewWindow): each has its own Issues window, and the file's session tells
// them all of each other's changes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKXTaskManager;

namespace app {

class ClientSession;

inline constexpr const char* kRecentSection = "Recent File List";
inline constexpr int kRecentFileCount = 4;

struct DocumentItem {
  std::string id;    // kxguid (22 characters)
  std::string text;  // schedule and description
};

struct UserItem {
  std::string id;
  std::string name;
};

class MainWindowModel {
 public:
  explicit MainWindowModel(std::string user);
  // Closes this window's Issues window; the file closes with its last window.
  ~MainWindowModel();
  // The same now: no file is open in this window afterwards.
  void CloseFile() { Close(); }
  MainWindowModel(const MainWindowModel&) = delete;
  MainWindowModel& operator=(const MainWindowModel&) = delete;

  // Opens a client file by its base path (a path to one of its tables is
  // taken to its base). False, with a one-line `error`, when it does not
  // open; the file open before stays open then.
  bool Open(const std::string& basePath, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& BasePath() const;
  // "Papyrel - acme", "Papyrel - acme:2" for the file's second window, or "Papyrel".
  std::string Title() const;
  // 1 for the window that opened the file, 2... for those made by NewWindow.
  int WindowNumber() const { return number_; }

  // Another window over the same open file, with its own Issues window (the
  // manager is initialised when its window shows it). Null when no file is open.
  std::unique_ptr<MainWindowModel> NewWindow() const;
  // Whether `other` shows the same open file (not merely the same path).
  bool SharesFileWith(const MainWindowModel& other) const { return file_ && file_ == other.file_; }

  const std::vector<DocumentItem>& Documents() const;
  // The documents chosen in a side list (indexes into Documents()) become the
  // host's selected documents; every Issues window of the file filters again.
  void SelectDocuments(const std::vector<int>& indexes);
  // The host's selected documents, as indexes into Documents().
  std::vector<int> SelectedDocuments() const;
  // The document a "kx:" link names ("kx:DOCID" or "kx:DOCID#..."), as an
  // index into Documents(), or -1.
  int DocumentForLink(const std::string& link) const;

  // The users one may sign in as: the user list without Everyone, None,
  // the groups and the "Add new user..." entry.
  std::vector<UserItem> Users() const;
  // The signed-in user ("" with no file open).
  std::string CurrentUser() const;
  // Signs another user in: every Issues window of the file rebuilds its tabs
  // for them. False with `error` when the id is not a user of the file.
  bool SwitchUser(const std::string& id, std::string& error);

  // The Issues window's manager of this window, or null.
  CKXTaskManager* TaskManager() const { return manager_; }
  // The open file's session, or null.
  ClientSession* Session() const;

  // Called with the base path of each file opened (the host tells its
  // scripting library); windows made by NewWindow have it too.
  void SetFileOpenedHandler(std::function<void(const std::string&)> handler) { fileOpened_ = std::move(handler); }

  // Whether opening a file puts it first in the recent files (on by default;
  // a screenshot run leaves the user's list alone).
  void SetRemembersRecent(bool remember) { remembersRecent_ = remember; }
  // Most recent first; the files that no longer exist are left out.
  std::vector<std::string> RecentFiles() const;

 private:
  struct OpenFile;
  void Close();
  void AddRecent(const std::string& basePath);

  std::string user_;
  std::shared_ptr<OpenFile> file_;  // shared by the windows of one file
  CKXTaskManager* manager_ = nullptr;
  int number_ = 1;
  bool remembersRecent_ = true;
  std::function<void(const std::string&)> fileOpened_;
};

// "base" for "/dir/basets.dbf" (any of the four tables, any case of the
// extension), else the text unchanged.
std::string ClientBaseFromPath(const std::string& path);

}  // namespace app
