// The view commands of the Issues window: each asks its question, changes a
// views block of the host and has the tabs reloaded.

#include "custom/view_filter_model.h"
#include "custom/views.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "window/view_editor_runner.h"
#include "window/views_block_store.h"

namespace {

using namespace task_manager_text;

// Puts a fetched views document in a value collection so that view paths can be read and changed.
host::CXMLValueCollection Wrap(const platform::XmlDocument& document) {
  host::CXMLValueCollection collection;
  collection.SetDocument(document);
  return collection;
}

// A negative index is never a view; otherwise the view's element must exist in the block.
bool HasView(const host::CXMLValueCollection& block, int index) {
  return index >= 0 && block.ValueExists(custom::ViewElementPath(index));
}

std::string ViewPath(int index, std::string_view key) { return custom::ViewElementPath(index) + std::string(key); }

// Replaces the first %s of the format with the value.
std::string Format(std::string_view format, const std::string& value) {
  const std::size_t at = format.find("%s");
  return std::string(format.substr(0, at)) + value + std::string(format.substr(at + 2));
}

}  // namespace

void CKXTaskManager::DefaultCollection(host::CXMLValueCollection& collection) {
  custom::DefaultCollection(collection);
}

bool CKXTaskManager::StoreViews(bool shared, const platform::XmlDocument& block) {
  return StoreViewsBlockOrWarn(shared, block);
}

// Searches the shown views first and then the hidden ones; the first match on both index and
// shared flag wins.
const CKXTaskTabInfo* CKXTaskManager::FindView(int index, int shared) const {
  for (const auto* views : {&shownViews_, &hiddenViews_}) {
    for (const CKXTaskTabInfo& view : *views) {
      if (view.index == index && view.shared == shared) return &view;
    }
  }
  return nullptr;
}

// Returns false when there is no host frame, the user declines or the store is refused; the
// personal tabs are reloaded only after a stored change.
bool CKXTaskManager::DefaultViews() {
  if (!host::GetHostFrame()) return false;
  if (host::KXMessageBox(std::string(kRestoreDefaultsQuestion), host::MB_YESNO | host::MB_ICONQUESTION) !=
      host::IDYES) {
    return false;
  }
  // The defaults replace the personal views in one store, so that a refusal
  // leaves the user's views as they were.
  host::CXMLValueCollection personal = Wrap(custom::FetchViewsBlock(false));
  DefaultCollection(personal);
  if (!StoreViews(false, personal.GetDocument())) return false;
  OnReAddCustomPages(0);
  return true;
}

bool CKXTaskManager::CopyView(int index, int shared) {
  if (!host::GetHostFrame()) return false;
  host::CXMLValueCollection block = Wrap(custom::FetchViewsBlock(shared != 0));
  const host::CXMLValueCollection other = Wrap(custom::FetchViewsBlock(shared == 0));
  // custom::CopyView changes the block and also receives the other block; an empty id stops before
  // anything is stored.
  const std::optional<std::string> id = custom::CopyView(block, other, index);
  if (!id || !StoreViews(shared != 0, block.GetDocument())) return false;
  tabToActivate_ = *id;
  OnReAddCustomPages(shared);
  return true;
}

bool CKXTaskManager::ShowView(int index, int shared, bool show) {
  if (!host::GetHostFrame()) return false;
  host::CXMLValueCollection block = Wrap(custom::FetchViewsBlock(shared != 0));
  if (!HasView(block, index)) return false;
  // Sets the view's active flag, and the tab of that view's id is activated after the reload.
  block.SetBooleanValue(ViewPath(index, custom::kViewActiveKey), show);
  if (!StoreViews(shared != 0, block.GetDocument())) return false;
  tabToActivate_ = block.GetValue(ViewPath(index, custom::kViewIdKey));
  OnReAddCustomPages(shared);
  return true;
}

bool CKXTaskManager::DeleteView(int index, int shared) {
  if (!host::GetHostFrame()) return false;
  host::CXMLValueCollection block = Wrap(custom::FetchViewsBlock(shared != 0));
  if (!HasView(block, index)) return false;
  std::string name;
  // The name of the loaded tab is preferred, then the stored name, then the id. The question
  // defaults to No.
  if (const CKXTaskTabInfo* view = FindView(index, shared)) {
    name = view->name.empty() ? view->id : view->name;
  } else {
    name = block.GetValue(ViewPath(index, custom::kViewNameKey));
    if (name.empty()) name = block.GetValue(ViewPath(index, custom::kViewIdKey));
  }
  const std::string question = Format(shared ? kDeleteSharedViewQuestion : kDeleteViewQuestion, name);
  if (host::KXMessageBox(question, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2) != host::IDYES) {
    return false;
  }
  // The whole view element is removed from the block.
  block.DeleteValue(custom::ViewElementPath(index));
  if (!StoreViews(shared != 0, block.GetDocument())) return false;
  OnReAddCustomPages(shared);
  return true;
}

bool CKXTaskManager::EditView(int index, int shared) {
  if (!host::GetHostFrame() || !viewEditorRunner_) return false;
  host::CXMLValueCollection sharedViews = Wrap(custom::FetchViewsBlock(true));
  host::CXMLValueCollection personalViews = Wrap(custom::FetchViewsBlock(false));
  // The runner gets both blocks and may move the view between them, so both are stored afterwards.
  const std::optional<ViewEditResult> edited = viewEditorRunner_->Run(sharedViews, personalViews, index, shared != 0);
  if (!edited) return false;
  // The block the view is in now goes first: a view that moved is then never
  // missing from both blocks, whichever store the host refuses.
  const bool target = edited->shared;
  if (!StoreViews(target, (target ? sharedViews : personalViews).GetDocument()) ||
      !StoreViews(!target, (target ? personalViews : sharedViews).GetDocument())) {
    return false;
  }
  // The edited sort and grouping are applied to the current page.
  if (CKXTaskPage* page = GetCurPage()) {
    if (page->GetGrid()) page->GetGrid()->ApplySortAndGrouping(edited->sort, edited->grouping);
  }
  tabToActivate_ = edited->id;
  // Shared tabs are reloaded if the view was shared before or after the edit.
  OnReAddCustomPages((shared != 0 || edited->shared) ? 1 : 0);
  return true;
}

bool CKXTaskManager::OnCustomizeViews(IssueViewsDialogRunner& dialog) {
  // Blocked while the host locks customising; pages reload with 1 only after the dialog succeeds.
  if (!IsCommandEnabled(kCustomizeViewsCommand)) return false;
  if (!dialog.Run(*this, clientName_)) return false;
  OnReAddCustomPages(1);
  return true;
}

bool CKXTaskManager::SetViewValue(int index, int shared, std::string_view key, std::string_view value) {
  if (!host::GetHostFrame()) return false;
  host::CXMLValueCollection block = Wrap(custom::FetchViewsBlock(shared != 0));
  if (!HasView(block, index)) return false;
  block.SetValue(ViewPath(index, key), value, nullptr, 1);
  // Only the stored block changes; the pages are not reloaded.
  return StoreViews(shared != 0, block.GetDocument());
}

// Reads the view's stored sort and grouping and applies them to the page of its tab among the
// shown views. It falls back to the current page when the view has no shown tab.
bool CKXTaskManager::ResetSortGrouping(int index, int shared) {
  if (!host::GetHostFrame()) return false;
  const host::CXMLValueCollection block = Wrap(custom::FetchViewsBlock(shared != 0));
  if (!HasView(block, index)) return false;
  const std::string sort = block.GetValue(ViewPath(index, custom::kViewSortKey));
  const std::string grouping = block.GetValue(ViewPath(index, custom::kViewGroupingKey));
  CKXTaskPage* page = nullptr;
  for (int tab = 0; tab < static_cast<int>(shownViews_.size()) && !page; ++tab) {
    const CKXTaskTabInfo& view = shownViews_[static_cast<std::size_t>(tab)];
    if (view.index == index && view.shared == shared) page = GetPage(tab, true);
  }
  if (!page) page = GetCurPage();
  if (!page || !page->GetGrid()) return false;
  page->GetGrid()->ApplySortAndGrouping(sort, grouping);
  return true;
}
