#pragma once
// The desktop host's main window without widgets: the open client file, its
// documents (the side list, whose selection is the host's selected documents),
// its views, and one grid over the issue table showing the chosen view (its
// filter expanded for the user and the selected documents, its columns, sort
// and grouping). The recently opened files live in the user's profile.

#include <memory>
#include <string>
#include <vector>

#include "grid/browse_kinds.h"
#include "grid/codebase_data_set.h"

class CKXTaskManager;

namespace app {

class ClientSession;

inline constexpr const char* kRecentSection = "Recent File List";
inline constexpr int kRecentFileCount = 4;

struct DocumentItem {
  std::string id;    // kxguid (22 characters)
  std::string text;  // schedule and description
};

struct ViewItem {
  std::string id;
  std::string name;
};

class MainWindowModel {
 public:
  explicit MainWindowModel(std::string user);
  ~MainWindowModel();

  // Opens a client file by its base path (a path to one of its tables is
  // taken to its base). False, with a one-line `error`, when it does not open
  // or its views do not read; the file open before stays open then.
  bool Open(const std::string& basePath, std::string& error);
  bool IsOpen() const { return session_ != nullptr; }
  const std::string& BasePath() const { return basePath_; }
  // "Papyrel - acme" or "Papyrel".
  std::string Title() const;

  const std::vector<DocumentItem>& Documents() const { return documents_; }
  // The documents chosen in the side list (indexes into Documents()).
  bool SelectDocuments(const std::vector<int>& indexes, std::string& error);

  const std::vector<ViewItem>& Views() const { return views_; }
  const std::string& CurrentView() const { return viewId_; }
  // Shows a view in the grid. False with `error` for an unknown view or a
  // filter the engine refuses.
  bool SelectView(const std::string& id, std::string& error);

  // The Issues window's manager of the open file, or null.
  // Choosing documents tells it, so that its pages filter again.
  CKXTaskManager* TaskManager() const;

  // The grid over the issue table; a new one for every file opened (the
  // window makes a new view for it).
  grid::CSelectBrowse& Grid() { return *grid_; }
  // "12 issues" for the status bar.
  std::string StatusText() const;

  // Whether opening a file puts it first in the recent files (on by default;
  // a screenshot run leaves the user's list alone).
  void SetRemembersRecent(bool remember) { remembersRecent_ = remember; }
  // Most recent first; the files that no longer exist are left out.
  std::vector<std::string> RecentFiles() const;

 private:
  bool ApplyView(std::string& error);
  void AddRecent(const std::string& basePath);

  std::string user_;
  std::unique_ptr<ClientSession> session_;
  std::unique_ptr<grid::CCodebaseDataSet> data_;
  std::unique_ptr<grid::CSelectBrowse> grid_;
  std::string basePath_;
  std::vector<DocumentItem> documents_;
  std::vector<ViewItem> views_;
  std::string viewId_;
  bool remembersRecent_ = true;
};

// "base" for "/dir/basets.dbf" (any of the four tables, any case of the
// extension), else the text unchanged.
std::string ClientBaseFromPath(const std::string& path);

}  // namespace app
