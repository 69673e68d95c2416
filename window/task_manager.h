#pragma once
// The Issues window of one client file and the module's main object. The host
// creates one manager per open client file with its open CodeBase session and
// four texts. It shows one tab per active view of the two views blocks, with
// a page per tab made when the tab is first selected; it carries out the view
// commands of the window; it keeps the registry of open issue editors; and it
// fills the process's user directory (users/user_directory.h) and hands it on.
//
// It is defined in the files task_manager_*.cpp.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml_document.h"
#include "store/task_context.h"
#include "window/task_editor.h"
#include "window/task_page.h"
#include "window/task_tab_info.h"
#include "users/task_user_map.h"
#include "users/user_directory.h"
#include "window/view_change_hooks.h"

struct CODE4;
struct D4CHANGE;
class AddUserDialogRunner;
class ColorChooser;
class IssueViewsDialogRunner;
class IssueTypesDialogRunner;
class ViewEditorRunner;
namespace host { class CXMLValueCollection; }

// It is also the store's IssueTaskContext: its session, and the reference
// numbers of the issues open in its editors (new reference numbers avoid them).
class CKXTaskManager : public IssueTaskContext {
 public:
  // The session belongs to the host and is never closed here. The texts are
  // the current user id, the client name, a page text and the country.
  CKXTaskManager(CODE4* session, std::string currentUser, std::string clientName,
                 std::string pageText, std::string country);
  // Deletes the pages, last first, forgets the session and deletes the
  // process-wide user map (the next PopulateUserLists builds a new one);
  // editors still registered are deleted with the manager.
  ~CKXTaskManager() override;
  CKXTaskManager(const CKXTaskManager&) = delete;
  CKXTaskManager& operator=(const CKXTaskManager&) = delete;

  // --- Users and groups, shared by every manager of the process ------------
  // The process's user directory, which every manager fills and hands on.
  UserDirectory& Users() const { return UserDirectory::Process(); }
  // Rebuilds the user map (and the secured flag and the alternate names) from
  // the host frame. Returns the new map, or null and changes nothing when the
  // main window is not the host frame.
  static KXTaskUserMap* PopulateUserLists();
  // The user map, or null until PopulateUserLists has run, and again after
  // any manager is destroyed.
  static KXTaskUserMap* UserMap();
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
  CODE4* GetCodeBase() const override { return session_; }
  const std::string& GetCurrentUser() const { return currentUser_; }
  const std::string& GetClientName() const { return clientName_; }
  const std::string& GetPageText() const { return pageText_; }
  const std::string& GetCountry() const { return country_; }

  // --- Views as tabs (task_manager_pages.cpp) -------------------------------
  // The state of the tab control and of the panel shown in its place when no
  // view is active (its text and the New View, Show View, Customize Views and
  // Default Views buttons).
  struct PanelState {
    bool tabsVisible = false;
    bool panelVisible = false;
    bool showViewEnabled = false;
  };
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  // A Show View menu entry.
  struct MenuItem {
    std::string text;
    int command = 0;
  };
  // Which blocks AddCustomPages changed (ids it generated and wrote in).
  struct ChangedBlocks {
    bool shared = false;
    bool personal = false;
  };

  // Reads both views blocks from the host frame (writing the default types
  // and views where they are missing) and builds the tabs. False, with
  // nothing changed, when the main window is not the host frame.
  bool LoadCustomPages();
  // Builds the tabs from the two blocks: shared views first, then personal,
  // each in element order. A view whose id (or, without an id, whose name)
  // was seen before is skipped; an active view becomes a tab, an inactive one
  // a hidden view; a view with a name but no "/id" gets an id made from its
  // name, written into its block; a filter "status='N'" (any case) is used as
  // the not-started filter that also takes a blank status. Afterwards the tab
  // to activate, else the tab selected before, is selected again.
  ChangedBlocks AddCustomPages(host::CXMLValueCollection& shared, host::CXMLValueCollection& personal);
  // Hands a block to the host; when the host refuses it, `block` becomes a new
  // document read from the block's text, else the host's own copy. False when refused.
  bool RecreateXMLBlock(platform::XmlDocument& block, bool shared);
  // Shows the selected tab's page (making it when missing) and hides the
  // others, or shows the panel when there is no tab.
  void SelChangeTab();
  // Selects the tab with this view id (exact; the last of several wins) and
  // shows it.
  void ActivateTabById(std::string_view viewId);
  // The tabs and the hidden views, in order.
  const std::vector<CKXTaskTabInfo>& GetShownViews() const { return shownViews_; }
  const std::vector<CKXTaskTabInfo>& GetHiddenViews() const { return hiddenViews_; }
  // The selected tab, or -1.
  int GetCurSel() const { return curSel_; }
  // Selects tab `index` (as a click does) and shows it; an index beyond the
  // tabs throws std::invalid_argument.
  void SelectTab(int index);
  // The page of tab `index`, made when missing and `create` is set (null
  // otherwise). An index beyond the tabs throws std::invalid_argument.
  CKXTaskPage* GetPage(int index, bool create);
  // The selected tab's page, or null.
  CKXTaskPage* GetCurPage() const;
  // The id of the view whose tab the next reload selects.
  const std::string& GetTabToActivate() const { return tabToActivate_; }
  void SetTabToActivate(std::string id) { tabToActivate_ = std::move(id); }
  const PanelState& GetPanelState() const { return panel_; }
  // The panel's rectangle (its text and buttons), and centring it in the
  // window's client area (offsets halved, never negative).
  void SetPanelRect(const Rect& rect) { panelRect_ = rect; }
  const Rect& GetPanelRect() const { return panelRect_; }
  void CenterControls(int clientWidth, int clientHeight);
  // The Show View menu: the hidden views by name (the id when unnamed), with
  // commands 37000 onwards.
  std::vector<MenuItem> CreateShowPopup() const;
  // A Show View command: shows hidden view `command - 37000`; a command beyond
  // the hidden views throws std::invalid_argument.
  bool OnShowViewCommand(int command);
  // Installs what makes the grids of new pages (not owned; null: pages have no grid).
  void SetPageFactory(TaskPageFactory* factory) { pageFactory_ = factory; }

  // The process URL followed directly by the selected tab's view id.
  std::string GetURL() const;
  void SetProcessURL(std::string url) { processUrl_ = std::move(url); }
  // CRC-32 of the current user id as the host gives it; names this user in
  // change notifications.
  std::uint32_t GetUserKey() const { return userKey_; }

  // Display texts the host may give for grid rows, by row key.
  bool getIssueDisplayString(std::int64_t rowKey, std::string& out) const;
  void setIssueDisplayString(std::int64_t rowKey, const std::string& text);

  // The "createdby" of record `record` of the issue table (alias "TS"),
  // trimmed, in `out`: 1; 0 for record -1 or without the table. The table's
  // position is kept.
  int GetCreatedBy(std::int64_t record, std::string& out);

  // --- Start-up and window messages (task_manager_window.cpp) ----------------
  // Loads the users and the views and builds the tabs. False when the views
  // could not be loaded (the main window is not the host frame): the host
  // then closes the window's frame.
  bool OnInitialUpdate();
  bool IsInitialised() const { return initialised_; }
  // A setting change: "IdentityChange" means another user signed in, and the
  // tabs are rebuilt for them. True when it was that.
  bool OnSettingChange(std::string_view section);
  // Customize Views, Customize Types and New View are disabled while the host
  // blocks customising; every other command is enabled.
  bool IsCommandEnabled(int command) const;
  // The context menu at a point over tab `hitTab` (-1: not over a tab). A tab
  // other than the selected one is selected first. The Show View item is a
  // submenu of the hidden views, or is removed when there are none.
  struct ContextMenu {
    int menu = 0;  // kTabMenu or kWindowMenu
    bool showViewItem = false;
    std::vector<MenuItem> showView;
  };
  ContextMenu OnContextMenu(int hitTab);
  // Where the selected page goes in the tab control's client area, below a
  // tab of height `tabItemHeight`.
  static Rect PageRect(const Rect& tabClient, int tabItemHeight);

  // --- Alternate row colour (task_manager_pages.cpp) -------------------------
  // Set Alternate Color: the colour dialog starts on the saved colour (white
  // when none) with the window's sixteen custom colours; OK applies the
  // choice with SetAlternateColor. False when cancelled.
  bool OnSetAlternateColor(ColorChooser& chooser);
  // Every page's grid gets the colour, and it is saved in the profile
  // ("Settings\Issue", "AltColor").
  void SetAlternateColor(unsigned long colour);

  // --- Change notifications (task_manager_pages.cpp) ------------------------
  // Installs the session's change hooks (not owned). Without them a change
  // of views reloads this window's tabs directly.
  void SetChangeHooks(ViewChangeHooks* hooks) { changeHooks_ = hooks; }
  // After a change of views: raises the change for every user (wParam
  // non-zero) or for this user only. Returns 0.
  int OnReAddCustomPages(int wParam);
  // A change the host delivers (flags: view_change_hooks.h).
  void DatabaseChanged(const D4CHANGE* change, int flags);
  // Reads the views again and rebuilds the tabs, then tells the window on
  // screen (SetTabsReloadedHandler).
  void ReloadCustomPages();
  // What to call after ReloadCustomPages: the reload may come from another
  // Issues window or another user signing in. Null: nothing.
  void SetTabsReloadedHandler(std::function<void()> handler) { tabsReloaded_ = std::move(handler); }
  void IssueTypesHasChanged();
  // Customize Types: runs the Issue Types dialog through the installed runner
  // (not owned; null: nothing opens); on OK the type lists of every page
  // reload. False when cancelled, customising is blocked or there is no runner.
  bool CustomizeTypes();
  void SetTypesDialogRunner(IssueTypesDialogRunner* runner) { typesDialogRunner_ = runner; }
  void UserListChanged();
  // Users or issue types were changed here: every Issues window of the
  // session is told (through the change hooks), this one included. Inline,
  // so that the users part needs nothing of the window library.
  void AnnounceUsersOrTypesChanged() {
    if (changeHooks_) changeHooks_->RaiseUsersOrTypesChanged();
  }
  // The document selected in the host changed: pages whose filter names the
  // selected document store it and filter again.
  void OnDocumentContextChanged();

  // --- View commands (task_manager_views.cpp) --------------------------------
  // Each asks its question first (No changes nothing), fetches the block(s)
  // from the host frame, changes and hands them back, then reloads the tabs.
  // Each answers false, with nothing reloaded, without the host frame, for a
  // view that is not there, when the user says No or cancels, or when the
  // host refuses a block (the user is told so).
  static void DefaultCollection(host::CXMLValueCollection& collection);
  bool DefaultViews();
  bool CopyView(int index, int shared);
  bool ShowView(int index, int shared, bool show);
  bool DeleteView(int index, int shared);
  // Runs the view editor (index -1: a new view) through the installed runner.
  bool EditView(int index, int shared);
  // Stores one key ("/filter", "/grouping", "/sort", "/columns"); no reload.
  bool SetViewValue(int index, int shared, std::string_view key, std::string_view value);
  // Applies a view's saved sort and grouping to its page's grid (the current
  // page when the view has no tab).
  bool ResetSortGrouping(int index, int shared);
  // Customize Views: runs the Issue Views dialog; on OK every Issues window
  // reloads its tabs. False when cancelled or customising is blocked.
  bool OnCustomizeViews(IssueViewsDialogRunner& dialog);
  // Installs what runs the view editor (not owned; null: EditView does nothing).
  void SetViewEditorRunner(ViewEditorRunner* runner) { viewEditorRunner_ = runner; }

  // --- Editor registry (task_manager_registry.cpp) ---------------------------
  // Installs what makes editors (not owned; null: no editor opens).
  void SetEditorFactory(TaskEditorFactory* factory) { editorFactory_ = factory; }
  // A new issue. 2 without opening anything when the host blocks new issues
  // or no editor can be made. Modal: the editor's result, and on OK the new
  // issue's kxguid in `newId` (when given). Modeless: 1, the editor registered.
  int NewTask(const std::string& clientName, const std::string& objectText, IssueChangedCallback changed,
              void* context, int option, const std::string& currentUser, DATA4* issueTable, bool modal,
              host::CWnd* parent, std::string* newId);
  // The same on the issue table (alias "TS") for the host frame's current user.
  int NewTask(const std::string& clientName, bool modal, const std::string& objectText,
              IssueChangedCallback changed, void* context, int option, host::CWnd* parent, std::string* newId);
  // NewTask with the manager's client name.
  int AddNew(const std::string& objectText, host::CWnd* parent, bool modal, IssueChangedCallback changed,
             void* context, int option);
  // Opens record `record` of the issue table in a modeless editor, or focuses
  // the editor already open on that issue (giving it the list and position).
  void EditTask(const std::string& clientName, std::int64_t record, const std::vector<std::string>& issueIds,
                int position);
  struct OpenTaskResult {
    TaskEditor* editor = nullptr;  // the new modeless editor; null otherwise
    int modalResult = 0;           // a modal editor's result; 2 when the issue is not found
  };
  // Opens the issue with this kxguid: an open editor is focused (and given the
  // callback, list and position); otherwise an editor is made on the record
  // found in tag T1 of the issue table. A modeless editor of a batch
  // (`count` 2 or more) is moved by step * index - ((count + 1) * step) / 2 in
  // both directions, so that the batch cascades.
  OpenTaskResult OpenTask(const std::string& issueId, int index, int count, bool modal, host::CWnd* parent,
                          IssueChangedCallback changed, void* context, int option,
                          const std::vector<std::string>& issueIds, int position);
  // A modeless editor for each id, as one batch.
  void OpenTasks(const std::vector<std::string>& issueIds);
  int IsTaskOpen(std::string_view issueId) const;
  TaskEditor* FindTask(std::string_view issueId) const;
  // Asks every editor of that issue to cancel.
  void CloseTask(std::string_view issueId);
  // The reference numbers of the open editors, in registry order (a null
  // list is ignored).
  void GetOpenIssuesIssueNumbers(std::vector<std::string>* out) const;
  // An editor closed: its entry is removed and the editor deleted.
  void RemoveEdit(TaskEditor* editor);
  // The editor now edits the issue `issueId` (an editor not registered is
  // added, not owned). A null editor is ignored.
  void ChangeEditTaskId(TaskEditor* editor, std::string_view issueId);
  // The window is being destroyed: every editor whose window exists is asked to close.
  void OnDestroy();
  // The same as a list (inline, so that the users part needs nothing of the
  // window library).
  std::vector<std::string> GetOpenIssueNumbers() const override {
    std::vector<std::string> numbers;
    for (const EditorEntry& entry : editors_) numbers.push_back(entry.editor->GetCurRefNo());
    return numbers;
  }
  // The number of registered editors.
  std::size_t GetEditorCount() const { return editors_.size(); }

 private:
  // Deletes the pages, last first, and forgets the tabs (the destructor's
  // first step; inline so that the users part needs nothing of the window
  // library).
  void DestroyPages() {
    shownViews_.clear();
    while (!pages_.empty()) pages_.pop_back();
  }
  // Hands a views block to the host; tells the user and answers false when
  // the host refuses it or is absent.
  bool StoreViews(bool shared, const platform::XmlDocument& block);
  // The shown or hidden view of a block entry, or null.
  const CKXTaskTabInfo* FindView(int index, int shared) const;
  // Registers a modeless editor under an issue id.
  TaskEditor* Register(std::unique_ptr<TaskEditor> editor, std::string issueId);
  // The lower-cased current user of the host frame (the manager's own when
  // there is no frame).
  std::string CurrentUserLower() const;

  CODE4* session_ = nullptr;
  std::string currentUser_;
  std::string clientName_;
  std::string pageText_;
  std::string country_;
  AddUserDialogRunner* addUserRunner_ = nullptr;

  // The window's views and pages.
  std::vector<CKXTaskTabInfo> shownViews_;
  std::vector<CKXTaskTabInfo> hiddenViews_;
  std::vector<std::unique_ptr<CKXTaskPage>> pages_;  // one slot per tab; null until shown
  int curSel_ = -1;
  std::string tabToActivate_;
  PanelState panel_;
  Rect panelRect_;
  bool initialised_ = false;
  std::uint32_t userKey_ = 0;
  std::string processUrl_ = "kx:issues";
  std::map<std::int64_t, std::string> displayStrings_;
  TaskPageFactory* pageFactory_ = nullptr;
  ViewChangeHooks* changeHooks_ = nullptr;
  ViewEditorRunner* viewEditorRunner_ = nullptr;
  IssueTypesDialogRunner* typesDialogRunner_ = nullptr;
  std::function<void()> tabsReloaded_;

  // The editor registry, in the order editors were registered.
  struct EditorEntry {
    TaskEditor* editor = nullptr;
    std::unique_ptr<TaskEditor> owned;  // null for an editor added by ChangeEditTaskId
    std::string issueId;
  };
  std::vector<EditorEntry> editors_;
  TaskEditorFactory* editorFactory_ = nullptr;
};

// Makes the Issues window of one client file (what the host calls first).
// The session stays the host's.
std::unique_ptr<CKXTaskManager> CreateTaskManager(CODE4* session, const std::string& currentUser,
                                                  const std::string& clientName, const std::string& pageText,
                                                  const std::string& country);
