// The Issues window's start-up and the window messages that carry rules:
// the identity change, the customise lock, the context menu and the page's
// place.

#include "host/main_frame.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"

using namespace task_manager_text;

std::unique_ptr<CKXTaskManager> CreateTaskManager(CODE4* session, const std::string& currentUser,
                                                  const std::string& clientName, const std::string& pageText,
                                                  const std::string& country) {
  return std::make_unique<CKXTaskManager>(session, currentUser, clientName, pageText, country);
}

bool CKXTaskManager::OnInitialUpdate() {
  // The user lists are filled before the pages load, and the window counts as initialised even
  // when loading fails.
  PopulateUserLists();
  const bool loaded = LoadCustomPages();
  initialised_ = true;
  return loaded;
}

bool CKXTaskManager::OnSettingChange(std::string_view section) {
  // Only an identity change reloads the pages; the return says whether the message was handled.
  if (section != kIdentityChange) return false;
  ReloadCustomPages();
  return true;
}

bool CKXTaskManager::IsCommandEnabled(int command) const {
  // Only the three customise commands follow the frame's lock; with no frame they stay enabled.
  if (command != kCustomizeViewsCommand && command != kCustomizeTypesCommand && command != kNewViewCommand) {
    return true;
  }
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return !(frame && frame->IsCustomizeBlocked());
}

CKXTaskManager::ContextMenu CKXTaskManager::OnContextMenu(int hitTab) {
  // A right-click on a tab first selects it and gets the tab menu; any other hit gets the window
  // menu.
  const bool onTab = hitTab >= 0 && hitTab < static_cast<int>(shownViews_.size());
  if (onTab && hitTab != curSel_) SelectTab(hitTab);
  ContextMenu menu;
  menu.menu = onTab ? kTabMenu : kWindowMenu;
  menu.showView = CreateShowPopup();
  menu.showViewItem = !menu.showView.empty();
  return menu;
}

// Insets the page by the tab client's left margin on the right too, and by its top margin at the
// bottom. For example, tabClient {2,2,402,302} with item height 20 gives top 26, width 396 and
// height 274, so the page is {2,26,398,300}.
CKXTaskManager::Rect CKXTaskManager::PageRect(const Rect& tabClient, int tabItemHeight) {
  const int left = tabClient.left;
  const int top = tabClient.top + 4 + tabItemHeight;
  const int width = (tabClient.right - tabClient.left) - 2 * tabClient.left;
  const int height = tabClient.bottom - top - tabClient.top;
  return {left, top, left + width, top + height};
}
