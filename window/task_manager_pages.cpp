// The Issues window's tabs: reading the views, building the tabs and their
// pages, the panel shown when no view is active, and reloading on changes.

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include "custom/client_defaults.h"
#include "custom/filter_text.h"
#include "custom/views.h"
#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "platform/profile.h"
#include "users/user_text.h"
#include "window/color_chooser.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "window/type_dialog_runner.h"
#include "window/view_change_hooks.h"
#include "xbase/codebase/codebase.h"

namespace {

std::string Key(const std::string& path, std::string_view key) { return path + std::string(key); }

// Puts a views document into a value collection so that AddCustomPages can read and change it;
// LoadCustomPages later takes the document back out with GetDocument to hand a changed block to
// the host.
host::CXMLValueCollection Wrap(const platform::XmlDocument& document) {
  host::CXMLValueCollection collection;
  collection.SetDocument(document);
  return collection;
}

}  // namespace

// Fetches both blocks, turns a missing block into an empty document, writes the defaults, builds
// the tabs, and hands back only the blocks that AddCustomPages changed. It returns false before
// touching userKey_ or the tabs when there is no host frame.
bool CKXTaskManager::LoadCustomPages() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return false;

  const std::string user = frame->GetCurrentUserId();
  // The key is the CRC-32 of the id exactly as the frame returns it, with its case kept. It is
  // worked out again on each load, so after another user signs in, change notifications are
  // compared against that user.
  userKey_ = static_cast<std::uint32_t>(CRC32(0, user.data(), user.size()));

  platform::XmlDocument shared = frame->GetSharedViewsBlock();
  platform::XmlDocument personal = frame->GetPersonalViewsBlock();
  if (!shared) shared = platform::XmlDocument::New();
  if (!personal) personal = platform::XmlDocument::New();
  // When defaults were written, both blocks are handed to the host even if only one changed.
  // RecreateXMLBlock swaps each for the host's copy, or for a reparsed copy when the host refuses
  // it, and the tabs are built from that.
  if (custom::WriteDefaults(shared, personal, country_)) {
    RecreateXMLBlock(shared, true);
    RecreateXMLBlock(personal, false);
  }

  host::CXMLValueCollection sharedViews = Wrap(shared);
  host::CXMLValueCollection personalViews = Wrap(personal);
  // AddCustomPages may write generated ids into the collections; only a block it marked changed is
  // stored again, and the store's result is not checked.
  const ChangedBlocks changed = AddCustomPages(sharedViews, personalViews);
  if (changed.shared) frame->SetSharedViewsBlock(sharedViews.GetDocument(), 0);
  if (changed.personal) frame->SetPersonalViewsBlock(personalViews.GetDocument(), 0);
  return true;
}

bool CKXTaskManager::RecreateXMLBlock(platform::XmlDocument& block, bool shared) {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return false;
  // The text is taken before storing so that a refused block can be rebuilt from what was meant to
  // be stored.
  const std::string text = block.ToXml();
  const bool stored = shared ? frame->SetSharedViewsBlock(block, 0) : frame->SetPersonalViewsBlock(block, 0);
  if (!stored) {
    // Go on with a copy of what was meant to be stored, detached from the
    // document the host refused.
    platform::XmlDocument copy = platform::XmlDocument::Parse(text);
    // When the text cannot be parsed, an empty document is used, so the caller never keeps a null
    // block.
    block = copy ? copy : platform::XmlDocument::New();
    return false;
  }
  // After a successful store the block becomes the host's own copy when the host gives one, so
  // later edits work on what the host holds.
  platform::XmlDocument hostCopy = shared ? frame->GetSharedViewsBlock() : frame->GetPersonalViewsBlock();
  if (hostCopy) block = hostCopy;
  return true;
}

CKXTaskManager::ChangedBlocks CKXTaskManager::AddCustomPages(host::CXMLValueCollection& shared,
                                                             host::CXMLValueCollection& personal) {
  // The tab to select again is worked out before the tabs are destroyed, and a pending
  // tabToActivate_ wins over the current tab. For example, with nothing pending and tab 2 (id
  // "mine") selected, reselect is "mine".
  std::string reselect = tabToActivate_;
  if (reselect.empty() && curSel_ >= 0 && curSel_ < static_cast<int>(shownViews_.size())) {
    reselect = shownViews_[static_cast<std::size_t>(curSel_)].id;
  }

  hiddenViews_.clear();
  // DestroyPages empties shownViews_ and the pages, so every page is made again lazily from the
  // new views.
  DestroyPages();
  curSel_ = -1;

  ChangedBlocks changed;
  // Each key is a view's id, or its name when it has no id. Because the shared block is read
  // first, a personal view with the same id as a shared view is dropped.
  std::set<std::string> seen;
  for (int blockNo = 0; blockNo < 2; ++blockNo) {
    const bool isShared = blockNo == 0;
    host::CXMLValueCollection& block = isShared ? shared : personal;
    const int count = block.GetArrayCount(custom::kViewsArray);
    for (int position = 0; position < count; ++position) {
      const std::string path = block.GetArrayElement(custom::kViewsArray, position);
      const bool active = block.GetBooleanValue(Key(path, custom::kViewActiveKey));
      CKXTaskTabInfo view;
      // The view commands (FindView, ShowView and the rest) identify a view by its element index
      // in the block, not by the loop position.
      view.index = block.GetArrayElementIndex(custom::kViewsArray, position);
      view.shared = isShared ? 1 : 0;
      view.name = block.GetValue(Key(path, custom::kViewNameKey));
      // Whether the id exists is tested on its own, because an id key can be present with an empty
      // value. Such a view keeps an empty id, is deduplicated by name and gets no generated id.
      const bool hasId = block.ValueExists(Key(path, custom::kViewIdKey));
      view.id = block.GetValue(Key(path, custom::kViewIdKey));
      // Shared views win over personal views with the same id, and the first
      // of two equal ids in one block wins.
      if (!seen.insert(view.id.empty() ? view.name : view.id).second) continue;

      // A view with neither id nor name keeps only its index, shared flag and active state; no
      // filter, grouping, sort or columns are read for it.
      if (hasId || !view.name.empty()) {
        if (!hasId) {
          // The generated id is made unique across both blocks and written into this block, which
          // marks the block changed so that LoadCustomPages stores it.
          view.id = custom::FindUniqueId(custom::MakeSafeTabID(view.name), shared, personal);
          block.SetValue(Key(path, custom::kViewIdKey), view.id, nullptr, 1);
          (isShared ? changed.shared : changed.personal) = true;
        }
        view.filter = block.GetValue(Key(path, custom::kViewFilterKey));
        // The comparison ignores case, so "STATUS='n'" is also replaced.
        if (user_text::EqualsNoCase(view.filter, "status='N'")) view.filter = custom::kNotStartedFilter;
        view.grouping = block.GetValue(Key(path, custom::kViewGroupingKey));
        view.sort = block.GetValue(Key(path, custom::kViewSortKey));
        view.columns = block.GetValue(Key(path, custom::kViewColumnsKey));
      }
      (active ? shownViews_ : hiddenViews_).push_back(std::move(view));
    }
  }
  // Each tab gets one empty page slot, and GetPage makes the page when the tab is first shown; tab
  // 0 is selected unless a reselect matches.
  pages_.resize(shownViews_.size());
  curSel_ = shownViews_.empty() ? -1 : 0;

  if (!reselect.empty()) {
    tabToActivate_.clear();
    // Every matching id moves the selection, so with duplicate ids the last one wins; when nothing
    // matches, tab 0 stays selected. The pending tabToActivate_ is used up here.
    for (std::size_t i = 0; i < shownViews_.size(); ++i) {
      if (shownViews_[i].id == reselect) curSel_ = static_cast<int>(i);
    }
    SelChangeTab();
  }
  SelChangeTab();
  return changed;
}

void CKXTaskManager::SelChangeTab() {
  // Without tabs only the panel state changes, and Show View is enabled only when there are hidden
  // views to show.
  if (shownViews_.empty()) {
    panel_.tabsVisible = false;
    panel_.panelVisible = true;
    panel_.showViewEnabled = !hiddenViews_.empty();
    return;
  }
  panel_.panelVisible = false;
  for (int i = 0; i < static_cast<int>(shownViews_.size()); ++i) {
    // Only the selected tab's page is created. Pages of other tabs are touched only if they
    // already exist, in which case their grids are deactivated and the pages hidden.
    CKXTaskPage* page = GetPage(i, i == curSel_);
    if (!page || i == curSel_) continue;
    if (page->GetGrid()) page->GetGrid()->Deactivate();
    page->SetVisible(false);
  }
  panel_.tabsVisible = true;
  if (CKXTaskPage* page = GetCurPage()) page->SetVisible(true);
}

// An id that matches no tab leaves the selection as it was, but the selected page is still shown
// again.
void CKXTaskManager::ActivateTabById(std::string_view viewId) {
  for (std::size_t i = 0; i < shownViews_.size(); ++i) {
    if (shownViews_[i].id == viewId) curSel_ = static_cast<int>(i);
  }
  SelChangeTab();
}

void CKXTaskManager::SelectTab(int index) {
  if (index < 0 || index >= static_cast<int>(shownViews_.size())) throw std::invalid_argument("no such tab");
  curSel_ = index;
  SelChangeTab();
}

CKXTaskPage* CKXTaskManager::GetPage(int index, bool create) {
  if (index < 0 || index >= static_cast<int>(shownViews_.size())) throw std::invalid_argument("no such tab");
  // The slots are grown to the tab count so that any index valid for shownViews_ is also valid for
  // pages_.
  if (pages_.size() < shownViews_.size()) pages_.resize(shownViews_.size());
  std::unique_ptr<CKXTaskPage>& slot = pages_[static_cast<std::size_t>(index)];
  if (slot || !create) return slot.get();

  // A page works for whoever is signed in now.
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) {
    // Making a page refreshes currentUser_, lower-cased, from the frame.
    currentUser_ = user_text::ToLower(frame->GetCurrentUserId());
  }
  slot = std::make_unique<CKXTaskPage>(clientName_, pageText_, shownViews_[static_cast<std::size_t>(index)]);
  // Without a page factory the page has no grid, and every grid loop in this file skips it.
  if (pageFactory_) slot->SetGrid(pageFactory_->CreateGrid(*this, *slot));
  return slot.get();
}

CKXTaskPage* CKXTaskManager::GetCurPage() const {
  if (curSel_ < 0 || curSel_ >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(curSel_)].get();
}

// Moves the panel rectangle to the centre and keeps its size. For example, a 200x100 panel in a
// 500x300 area moves to (150,100)-(350,200); a panel larger than the area is pinned at 0.
void CKXTaskManager::CenterControls(int clientWidth, int clientHeight) {
  const int width = panelRect_.right - panelRect_.left;
  const int height = panelRect_.bottom - panelRect_.top;
  const int left = std::max(0, (clientWidth - width) / 2);
  const int top = std::max(0, (clientHeight - height) / 2);
  const int dx = left - panelRect_.left;
  const int dy = top - panelRect_.top;
  if (dx == 0 && dy == 0) return;
  panelRect_ = {panelRect_.left + dx, panelRect_.top + dy, panelRect_.right + dx, panelRect_.bottom + dy};
}

std::vector<CKXTaskManager::MenuItem> CKXTaskManager::CreateShowPopup() const {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < hiddenViews_.size(); ++i) {
    const CKXTaskTabInfo& view = hiddenViews_[i];
    // The command number follows the hidden view's position: the third hidden view gets
    // kShowViewFirstCommand + 2, and OnShowViewCommand maps it back.
    items.push_back({view.name.empty() ? view.id : view.name,
                     task_manager_text::kShowViewFirstCommand + static_cast<int>(i)});
  }
  return items;
}

bool CKXTaskManager::OnShowViewCommand(int command) {
  const int position = command - task_manager_text::kShowViewFirstCommand;
  if (position < 0 || position >= static_cast<int>(hiddenViews_.size())) {
    throw std::invalid_argument("no such hidden view");
  }
  // The view is copied because ShowView reloads the tabs, which rebuilds hiddenViews_.
  const CKXTaskTabInfo view = hiddenViews_[static_cast<std::size_t>(position)];
  return ShowView(view.index, view.shared, true);
}

std::string CKXTaskManager::GetURL() const {
  // The view id is appended with no separator: "kx:issues" and "mine" give "kx:issuesmine".
  if (curSel_ < 0 || curSel_ >= static_cast<int>(shownViews_.size())) return processUrl_;
  return processUrl_ + shownViews_[static_cast<std::size_t>(curSel_)].id;
}

bool CKXTaskManager::getIssueDisplayString(std::int64_t rowKey, std::string& out) const {
  auto it = displayStrings_.find(rowKey);
  // An unknown key returns false and leaves out untouched.
  if (it == displayStrings_.end()) return false;
  out = it->second;
  return true;
}

void CKXTaskManager::setIssueDisplayString(std::int64_t rowKey, const std::string& text) {
  displayStrings_[rowKey] = text;
}

// It returns 1 whenever the table is open, even when the record cannot be reached, and out is then
// empty. Saving and restoring the state keeps the table's current record where it was.
int CKXTaskManager::GetCreatedBy(std::int64_t record, std::string& out) {
  if (record == -1 || !session_) return 0;
  DATA4* issues = d4data(session_, "TS");
  if (!issues) return 0;
  const auto saved = d4save_state(issues);
  if (d4go(issues, static_cast<long>(record)) == r4success) {
    FIELD4* field = d4field(issues, "createdby");
    out = field ? f4trmstr(field) : std::string();
  } else {
    out.clear();
  }
  d4restore_state(issues, saved);
  return 1;
}

// --- Alternate row colour ---------------------------------------------------------

bool CKXTaskManager::OnSetAlternateColor(ColorChooser& chooser) {
  using namespace task_manager_text;
  const int saved = platform::GetProfileInt(kIssueSettingsSection, kAltColorKey, 0);
  // A stored 0 is taken as no saved colour, so the dialog starts on white.
  const COLORREF initial = saved == 0 ? kWhite : static_cast<COLORREF>(saved);
  const std::optional<COLORREF> chosen = chooser.Choose(initial, kCustomColors);
  if (!chosen) return false;
  SetAlternateColor(*chosen);
  return true;
}

void CKXTaskManager::SetAlternateColor(unsigned long colour) {
  // Pages not made yet, or without a grid, are skipped; the colour is written to the profile
  // either way.
  for (const auto& page : pages_) {
    if (page && page->GetGrid()) page->GetGrid()->SetAlternateColor(colour);
  }
  platform::WriteProfileInt(task_manager_text::kIssueSettingsSection, task_manager_text::kAltColorKey,
                            static_cast<int>(colour));
}

// --- Change notifications -------------------------------------------------------

int CKXTaskManager::OnReAddCustomPages(int wParam) {
  // A key of 0 addresses every user; otherwise the change carries this user's key, which
  // DatabaseChanged compares in each receiving window.
  const std::uint32_t key = wParam != 0 ? 0 : userKey_;
  if (changeHooks_) {
    changeHooks_->RaiseChange(kViewsChangeKind, key);
  } else {
    // No host to pass the change round: this window at least shows it.
    ReloadCustomPages();
  }
  return 0;
}

void CKXTaskManager::DatabaseChanged(const D4CHANGE* change, int flags) {
  // With no host frame, or with the ignore flag set, the change is dropped entirely.
  if (!host::GetHostFrame() || (flags & kChangeIgnore) != 0) return;
  if ((flags & kChangeUsersOrTypes) != 0) {
    // The user map is rebuilt before the grids reload their assignee and type lists, so the lists
    // read the new map.
    PopulateUserLists();
    for (const auto& page : pages_) {
      if (page && page->GetGrid()) {
        page->GetGrid()->ReloadAssignees();
        page->GetGrid()->ReloadIssueTypes();
      }
    }
  }
  // The change kind sits in bits 16 to 31 of flags; for example, flags 0x00030000 give kind 3.
  const int kind = (flags >> 16) & 0xFFFF;
  if ((flags & kChangeNotification) != 0 && kind == kViewsChangeKind && change &&
      (change->key == 0 || change->key == userKey_)) {
    ReloadCustomPages();
  }
}

void CKXTaskManager::ReloadCustomPages() {
  // The result is not checked: without the frame the tabs stay as they were, yet the page is shown
  // again and the handler is still called.
  LoadCustomPages();
  SelChangeTab();
  if (tabsReloaded_) tabsReloaded_();
}

void CKXTaskManager::IssueTypesHasChanged() {
  for (const auto& page : pages_) {
    if (page && page->GetGrid()) page->GetGrid()->ReloadIssueTypes();
  }
}

bool CKXTaskManager::CustomizeTypes() {
  // When the host blocks customising, this returns false before the dialog runs.
  if (!typesDialogRunner_ || !IsCommandEnabled(task_manager_text::kCustomizeTypesCommand)) return false;
  if (!typesDialogRunner_->Run(session_, country_)) return false;
  // Every Issues window of the file shows the new types (this one among
  // them); without a host to pass the change round, this one at least.
  if (changeHooks_)
    AnnounceUsersOrTypesChanged();
  else
    IssueTypesHasChanged();
  return true;
}

void CKXTaskManager::UserListChanged() {
  // Does what the users part of DatabaseChanged does, but reloads only the assignee lists of this
  // window's grids.
  PopulateUserLists();
  for (const auto& page : pages_) {
    if (page && page->GetGrid()) page->GetGrid()->ReloadAssignees();
  }
}

void CKXTaskManager::OnDocumentContextChanged() {
  // Only pages already made are visited; a page not yet shown keeps its saved filter.
  for (const auto& page : pages_) {
    if (!page) continue;
    const CKXTaskTabInfo& view = page->GetView();
    TaskPageGrid* grid = page->GetGrid();
    // The filter the page's grid works with: Set Filter may have changed it.
    std::optional<std::string> changed = grid ? grid->ChangedViewFilter() : std::nullopt;
    const std::string filter = changed ? *changed : view.filter;
    if (filter.empty() || filter.find("XDOC") == std::string::npos) continue;
    // A filter naming XDOC is stored back into its view; SetViewValue does not reload the tabs.
    SetViewValue(view.index, view.shared, custom::kViewFilterKey, filter);
    // The placeholders stand for the document selected now (and the user).
    if (grid) grid->ReapplyFilter(custom::ExpandViewFilter(filter, custom::CurrentFilterContext()));
  }
}
