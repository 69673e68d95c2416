#include "app/main_window_model.h"

#include <algorithm>
#include <filesystem>

#include "app/client_session.h"
#include "app/client_views.h"
#include "app/issue_grid_columns.h"
#include "custom/filter_text.h"
#include "custom/issue_types.h"
#include "platform/ascii_case.h"
#include "platform/guid.h"
#include "platform/profile.h"
#include "window/task_manager.h"
#include "xbase/codebase.h"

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

MainWindowModel::MainWindowModel(std::string user)
    : user_(std::move(user)), grid_(std::make_unique<grid::CSelectBrowse>()) {}

MainWindowModel::~MainWindowModel() {
  grid_.reset();
  data_.reset();
}

std::string MainWindowModel::Title() const {
  if (!session_) return "Papyrel";
  return "Papyrel - " + std::filesystem::path(basePath_).filename().string();
}

bool MainWindowModel::Open(const std::string& path, std::string& error) {
  std::string base = ClientBaseFromPath(path);
  auto session = ClientSession::Open(base, user_.empty() ? LoginName() : user_, error);
  if (!session) return false;
  auto views = LoadClientViews(*session, error);
  if (!views) return false;

  // The documents of the file, for the side list and the document column.
  std::vector<DocumentItem> documents;
  IssueColumnContext context;
  DATA4* sh = session->Documents();
  auto saved = d4save_state(sh);
  d4tag_select(sh, d4tag(sh, "t5"));
  for (int rc = d4top(sh); rc == r4success && !d4eof(sh); rc = d4skip(sh, 1)) {
    if (d4deleted(sh)) continue;
    std::string schedule = Trimmed(f4str(d4field(sh, "schedule")));
    std::string description = Trimmed(f4str(d4field(sh, "sch_desc")));
    DocumentItem item{Trimmed(f4str(d4field(sh, "kxguid"))), schedule};
    if (!description.empty()) item.text += (item.text.empty() ? "" : " ") + description;
    context.documents[item.id] = item.text;
    documents.push_back(std::move(item));
  }
  d4restore_state(sh, saved);
  for (const custom::TypeListItem& type : custom::ListIssueTypes(views->shared))
    context.types.emplace_back(type.id, type.name);

  std::vector<ViewItem> viewItems;
  for (const custom::ViewInfo& view : views->views) viewItems.push_back({view.text.id, view.text.name});

  grid_ = std::make_unique<grid::CSelectBrowse>();
  data_ = std::make_unique<grid::CCodebaseDataSet>(session->Issues());
  session_ = std::move(session);
  basePath_ = base;
  documents_ = std::move(documents);
  views_ = std::move(viewItems);
  AddIssueColumns(*grid_, context);
  grid_->SetInsertRowText("Click here to add a new issue");
  grid_->SetProcessURL("kx:issues");
  grid_->SetDataSet(data_.get(), false);
  session_->Frame().SetSelectedDocuments({});
  viewId_ = std::any_of(views_.begin(), views_.end(), [](const ViewItem& v) { return v.id == "user"; })
                ? "user"
                : (views_.empty() ? std::string() : views_.front().id);
  if (remembersRecent_) AddRecent(base);
  std::string viewError;
  if (!viewId_.empty() && !ApplyView(viewError)) error = viewError;
  return true;
}

bool MainWindowModel::SelectView(const std::string& id, std::string& error) {
  if (std::none_of(views_.begin(), views_.end(), [&](const ViewItem& v) { return v.id == id; })) {
    error = "no view '" + id + "'";
    return false;
  }
  std::string previous = viewId_;
  viewId_ = id;
  if (!ApplyView(error)) {
    viewId_ = previous;
    return false;
  }
  return true;
}

bool MainWindowModel::ApplyView(std::string& error) {
  if (!session_) return false;
  auto views = LoadClientViews(*session_, error);
  if (!views) return false;
  const custom::ViewInfo* view = FindView(*views, viewId_);
  if (!view) {
    error = "no view '" + viewId_ + "'";
    return false;
  }
  grid_->SetProcessName("issues" + view->text.id);
  std::string filter = custom::ExpandViewFilter(view->text.filter, custom::CurrentFilterContext());
  if (!data_->SetFilter(filter, error)) return false;
  grid_->SetVisibleColumns(view->text.columns);
  grid_->EnableGrouping(true);
  grid_->SetSortAndGroupFields(view->text.sort, view->text.grouping);
  // Another view starts at its first row.
  grid_->ClearSelection();
  if (grid_->GetRowCount() > 0) grid_->ClickRow(0, false, false);
  return true;
}

bool MainWindowModel::SelectDocuments(const std::vector<int>& indexes, std::string& error) {
  if (!session_) return false;
  std::vector<platform::Guid> selected;
  for (int i : indexes) {
    if (i < 0 || i >= static_cast<int>(documents_.size())) continue;
    if (auto guid = platform::Base64toGUIDA(documents_[i].id)) selected.push_back(*guid);
  }
  session_->Frame().SetSelectedDocuments(std::move(selected));
  session_->TaskManager().OnDocumentContextChanged();
  return ApplyView(error);
}

CKXTaskManager* MainWindowModel::TaskManager() const { return session_ ? &session_->TaskManager() : nullptr; }

std::string MainWindowModel::StatusText() const {
  if (!session_) return "No client file open";
  long rows = grid_->GetRowCount();
  return std::to_string(rows) + (rows == 1 ? " issue" : " issues");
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
