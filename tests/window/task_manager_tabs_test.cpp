/*
 * Exercises the Issues window's tabs: how CKXTaskManager builds shown and hidden views from the
 * frame's shared and personal XML blocks, writes back generated ids and defaults, creates page
 * grids only when a tab is first shown, and carries out the view commands. AddViews writes views
 * into a block and ValueOf reads a stored value back. FakePages records each grid it creates, so a
 * test can see what the manager asked of it. Message boxes are answered through recording
 * services, while ViewChangeHooks and the dialog runners stand in for the host, so a test sees
 * which windows would be told of a change.
 */
#include <gtest/gtest.h>

#include "platform/guid.h"

#include <optional>

#include "custom/views.h"
#include "host/settings_collection.h"
#include "platform/profile.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "window/color_chooser.h"
#include "window/task_manager.h"
#include "window/task_manager_texts.h"
#include "window/type_dialog_runner.h"
#include "window/view_change_hooks.h"
#include "window/view_editor_runner.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;
using testing_support::ScopedRecordingServices;

// One view for AddViews to write. An absent id leaves the id element out, so the manager has to
// generate one. Views are active unless a test says otherwise.
struct ViewSpec {
  ViewSpec(std::optional<std::string> i, std::string n, bool a = true, std::string f = "", std::string s = "",
           std::string g = "")
      : id(std::move(i)), name(std::move(n)), active(a), filter(std::move(f)), sort(std::move(s)),
        grouping(std::move(g)) {}
  std::optional<std::string> id;
  std::string name;
  bool active;
  std::string filter;
  std::string sort;
  std::string grouping;
};

// Appends views to a block; returns their element indexes.
std::vector<int> AddViews(const platform::XmlDocument& block, const std::vector<ViewSpec>& views) {
  host::CXMLValueCollection c;
  c.SetDocument(block);
  std::vector<int> indexes;
  for (const ViewSpec& v : views) {
    // The returned index is the element's place in the block. It is the same number the manager
    // later reports as a view's index and that custom::ViewElementPath turns back into a path.
    const int index = c.GetUniqueArrayElementIndex("tasks/views", -1);
    const std::string path = custom::ViewElementPath(index);
    // Written only when given, so a missing id stays absent rather than becoming empty.
    if (v.id) c.SetValue(path + "/id", *v.id);
    c.SetValue(path + "/name", v.name);
    c.SetValue(path + "/filter", v.filter);
    c.SetValue(path + "/sort", v.sort);
    c.SetValue(path + "/grouping", v.grouping);
    c.SetBooleanValue(path + "/active", v.active);
    indexes.push_back(index);
  }
  return indexes;
}

std::string ValueOf(const platform::XmlDocument& block, const std::string& path) {
  host::CXMLValueCollection c;
  c.SetDocument(block);
  return c.GetValue(path);
}

std::vector<std::string> Ids(const std::vector<CKXTaskTabInfo>& views) {
  std::vector<std::string> ids;
  for (const CKXTaskTabInfo& v : views) ids.push_back(v.id);
  return ids;
}

// A grid that records what the window asked of it.
struct FakeGrid : TaskPageGrid {
  std::string sort, grouping;
  int deactivations = 0, assigneeReloads = 0, typeReloads = 0;
  std::vector<std::string> refilters;
  void ApplySortAndGrouping(const std::string& s, const std::string& g) override { sort = s; grouping = g; }
  void Deactivate() override { ++deactivations; }
  void ReloadAssignees() override { ++assigneeReloads; }
  void ReloadIssueTypes() override { ++typeReloads; }
  void ReapplyFilter(const std::string& filter) override { refilters.push_back(filter); }
  unsigned long alternate = 0;
  void SetAlternateColor(unsigned long colour) override { alternate = colour; }
};

// Keeps raw pointers to grids that the manager owns through the returned unique_ptr. They are
// valid only while the manager keeps those pages.
struct FakePages : TaskPageFactory {
  std::vector<std::string> made;  // view ids, in order
  std::vector<FakeGrid*> grids;
  std::unique_ptr<TaskPageGrid> CreateGrid(CKXTaskManager&, const CKXTaskPage& page) override {
    made.push_back(page.GetView().id);
    auto grid = std::make_unique<FakeGrid>();
    grids.push_back(grid.get());
    return grid;
  }
};

struct RecordingHooks : ViewChangeHooks {
  std::vector<std::uint32_t> keys;
  int usersOrTypes = 0;
  // Every change raised by these tests must be of the views kind. The key is recorded: 0 stands
  // for every user, and the user's CRC32 for one user.
  void RaiseChange(int kind, std::uint32_t key) override {
    EXPECT_EQ(kind, kViewsChangeKind);
    keys.push_back(key);
  }
  void RaiseUsersOrTypesChanged() override { ++usersOrTypes; }
};

// The frame and main window are declared before the manager, and so is the page factory it points
// at, so all of them exist for the manager's whole life.
class TaskManagerTabs : public ::testing::Test {
 protected:
  // The manager gets no code base, a mixed-case user and the page text "page", which GetPageText
  // reports later.
  TaskManagerTabs() : main_(&frame), manager(nullptr, "JDoe", "Acme", "page", "") {
    frame.currentUser = "JDoe";
    manager.SetPageFactory(&pages);
  }

  FakeFrame frame;
  ScopedMainWindow main_;
  ScopedRecordingServices services;
  FakePages pages;
  CKXTaskManager manager;
};

TEST_F(TaskManagerTabs, SharedViewsWinAndTheFirstOfTwoEqualIds) {
  // A shared view beats a personal one with the same id. Of two personal views sharing an id only
  // the first is kept, and an inactive view is hidden.
  AddViews(frame.shared, {{"user", "Shared Outstanding"}});
  AddViews(frame.personal, {{"user", "Mine"}, {"mine", "First"}, {"mine", "Second"}, {"gone", "Hidden", false}});
  ASSERT_TRUE(manager.LoadCustomPages());
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"user", "mine"}));
  EXPECT_EQ(manager.GetShownViews()[0].name, "Shared Outstanding");
  EXPECT_EQ(manager.GetShownViews()[0].shared, 1);
  EXPECT_EQ(manager.GetShownViews()[1].name, "First");
  EXPECT_EQ(Ids(manager.GetHiddenViews()), std::vector<std::string>{"gone"});
}

TEST_F(TaskManagerTabs, GeneratedIdsAreWrittenBackOnce) {
  AddViews(frame.shared, {{std::nullopt, "Open / Closed Items"}, {"all", "Everything"}});
  AddViews(frame.personal, {{std::nullopt, "All"}, {std::nullopt, ""}});
  ASSERT_TRUE(manager.LoadCustomPages());  // the default issue types are written first
  // The counts are taken after the first load, which wrote both the defaults and the generated
  // ids.
  const int sharedSets = frame.sharedSets;
  const int personalSets = frame.personalSets;
  // Ids made from the names, unique over both blocks; an unnamed view keeps no id.
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"open%20%2f%20closed%20items", "all", "all2", ""}));
  EXPECT_EQ(ValueOf(frame.shared, "tasks/views[0]/id"), "open%20%2f%20closed%20items");
  // The personal block's first view gets an id as well; only its presence is checked.
  EXPECT_FALSE(ValueOf(frame.personal, "tasks/views[0]/id").empty());

  // A second load finds every id already stored and writes nothing.
  ASSERT_TRUE(manager.LoadCustomPages());
  EXPECT_EQ(frame.sharedSets, sharedSets);  // nothing new to write
  EXPECT_EQ(frame.personalSets, personalSets);
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"open%20%2f%20closed%20items", "all", "all2", ""}));
}

TEST_F(TaskManagerTabs, IdsAreWrittenOnlyWhenGenerated) {
  // Types already there and every view with an id: nothing is handed back.
  ASSERT_TRUE(manager.LoadCustomPages());
  const int sets = frame.sharedSets + frame.personalSets;
  AddViews(frame.personal, {{std::nullopt, "Fresh"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  // Exactly one more write, to the block holding the new view, whose id is its name in lower case.
  EXPECT_EQ(frame.personalSets + frame.sharedSets, sets + 1);
  EXPECT_EQ(manager.GetShownViews().back().id, "fresh");
}

TEST_F(TaskManagerTabs, NotStartedFilterTakesBlankStatusToo) {
  AddViews(frame.personal, {{"ns", "Not started", true, "STATUS='n'"}, {"other", "Other", true, "status='N'&x"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  // A filter testing only for the not-started status, in any case, is widened at load to match a
  // blank status too. A filter with anything more is left as written.
  EXPECT_EQ(manager.GetShownViews()[0].filter, "status='N'|status=' '");
  EXPECT_EQ(manager.GetShownViews()[1].filter, "status='N'&x");
  EXPECT_EQ(ValueOf(frame.personal, "tasks/views[0]/filter"), "STATUS='n'");  // stored value unchanged
}

TEST_F(TaskManagerTabs, DefaultsOnFirstLoadAndPagesMadeWhenFirstShown) {
  ASSERT_TRUE(manager.LoadCustomPages());
  // With no views stored, the defaults appear in this order and the first tab is selected.
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"all", "user", "complete", "type", "document"}));
  EXPECT_EQ(manager.GetCurSel(), 0);
  EXPECT_EQ(pages.made, std::vector<std::string>{"all"});  // only the selected tab's page
  EXPECT_EQ(manager.GetURL(), "kx:issuesall");
  EXPECT_EQ(manager.GetCurPage()->GetPageText(), "page");
  EXPECT_EQ(manager.GetCurrentUser(), "jdoe");  // refreshed, lower case, when a page is made

  // Selecting tab 3 creates only that page and deactivates the previously shown grid. Tab 1's page
  // has never been shown, so it still does not exist.
  manager.SelectTab(3);
  EXPECT_EQ(pages.made, (std::vector<std::string>{"all", "type"}));
  EXPECT_EQ(pages.grids[0]->deactivations, 1);
  EXPECT_FALSE(manager.GetPage(0, false)->IsVisible());
  EXPECT_TRUE(manager.GetCurPage()->IsVisible());
  EXPECT_EQ(manager.GetPage(1, false), nullptr);
  EXPECT_EQ(manager.GetURL(), "kx:issuestype");
  // Tab indexes run from 0 to 4, so creating page 5 throws.
  EXPECT_THROW(manager.GetPage(5, true), std::invalid_argument);

  manager.ActivateTabById("document");
  EXPECT_EQ(manager.GetURL(), "kx:issuesdocument");
  // A reload keeps the selected tab.
  manager.ReloadCustomPages();
  EXPECT_EQ(manager.GetURL(), "kx:issuesdocument");
}

TEST_F(TaskManagerTabs, PanelWhenNoViewIsActive) {
  AddViews(frame.personal, {{"a", "Alpha", false}, {"b", "", false}});
  // With only inactive views, no tab is selected, the URL has no view suffix, and the panel shows
  // in place of the tabs with Show View enabled.
  ASSERT_TRUE(manager.LoadCustomPages());
  EXPECT_TRUE(manager.GetShownViews().empty());
  EXPECT_EQ(manager.GetCurSel(), -1);
  EXPECT_EQ(manager.GetURL(), "kx:issues");
  const auto& panel = manager.GetPanelState();
  EXPECT_TRUE(panel.panelVisible);
  EXPECT_FALSE(panel.tabsVisible);
  EXPECT_TRUE(panel.showViewEnabled);
  // The popup lists the hidden views in order, and a view with no name is listed by its id.
  const auto menu = manager.CreateShowPopup();
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].text, "Alpha");
  EXPECT_EQ(menu[1].text, "b");  // no name: the id
  EXPECT_EQ(menu[1].command, 37001);
  // A command matching no item throws.
  EXPECT_THROW(manager.OnShowViewCommand(37002), std::invalid_argument);

  // Show View brings one back as the selected tab.
  ASSERT_TRUE(manager.OnShowViewCommand(37001));
  EXPECT_EQ(Ids(manager.GetShownViews()), std::vector<std::string>{"b"});
  EXPECT_TRUE(manager.GetPanelState().tabsVisible);
  EXPECT_FALSE(manager.GetPanelState().panelVisible);

  // Without hidden views the Show View button is disabled.
  FakeFrame empty;
  host::CXMLValueCollection emptied;  // every view deleted: an empty array, no defaults again
  emptied.SetDocument(empty.personal);
  emptied.DeleteValue(emptied.GetUniqueArrayElement("tasks/views", -1));
  // Installs the empty frame as main window for the bare manager while this scope lasts.
  ScopedMainWindow other(&empty);
  CKXTaskManager bare(nullptr, "jdoe", "Acme", "", "");
  ASSERT_TRUE(bare.LoadCustomPages());
  EXPECT_TRUE(bare.GetPanelState().panelVisible);
  EXPECT_FALSE(bare.GetPanelState().showViewEnabled);
}

TEST_F(TaskManagerTabs, PanelIsCentred) {
  manager.SetPanelRect({10, 20, 110, 70});  // 100 x 50
  // Worked: left = (400 - 100) / 2 = 150 and top = (300 - 50) / 2 = 125, with the size kept.
  manager.CenterControls(400, 300);
  EXPECT_EQ(manager.GetPanelRect(), (CKXTaskManager::Rect{150, 125, 250, 175}));
  manager.CenterControls(60, 30);  // smaller than the panel: never negative
  // (60 - 100) / 2 would be -20, so the position is clamped to 0 and the size is still kept.
  EXPECT_EQ(manager.GetPanelRect(), (CKXTaskManager::Rect{0, 0, 100, 50}));
}

TEST_F(TaskManagerTabs, WithoutTheHostFrameNothingLoads) {
  host::CWnd other;
  // Any main window other than the fake frame makes these commands fail without showing a message
  // box.
  ScopedMainWindow notTheFrame(&other);
  EXPECT_FALSE(manager.LoadCustomPages());
  EXPECT_FALSE(manager.DefaultViews());
  EXPECT_FALSE(manager.CopyView(0, 0));
  EXPECT_TRUE(services.MessageBoxes().empty());
}

TEST_F(TaskManagerTabs, DisplayTextCache) {
  std::string text = "kept";
  // On a miss the output is left untouched. A later set replaces an earlier one under the same
  // key.
  EXPECT_FALSE(manager.getIssueDisplayString(7, text));
  EXPECT_EQ(text, "kept");
  manager.setIssueDisplayString(7, "Review note");
  manager.setIssueDisplayString(7, "Client issue");
  EXPECT_TRUE(manager.getIssueDisplayString(7, text));
  EXPECT_EQ(text, "Client issue");
}

// --- View commands -----------------------------------------------------------

TEST_F(TaskManagerTabs, DefaultViewsAsksThenReplacesOnlyPersonalViews) {
  // One shared view and one personal view: restoring the defaults must keep the shared view first
  // and replace only the personal one.
  AddViews(frame.shared, {{"team", "Team"}});
  AddViews(frame.personal, {{"mine", "Mine"}});
  ASSERT_TRUE(manager.LoadCustomPages());

  // Answering No leaves the views as they were and returns false.
  services.Answer({host::IDNO});
  EXPECT_FALSE(manager.DefaultViews());
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"team", "mine"}));

  services.Answer({host::IDYES});
  EXPECT_TRUE(manager.DefaultViews());
  // Box 0 came from the refused first attempt, so this question is box 1.
  EXPECT_EQ(services.MessageBoxes()[1].text, "Are you sure you wish to restore the defaults?");
  EXPECT_EQ(services.MessageBoxes()[1].flags, host::MB_YESNO | host::MB_ICONQUESTION);
  // The shared view keeps first place and the five defaults replace the personal view.
  EXPECT_EQ(Ids(manager.GetShownViews()),
            (std::vector<std::string>{"team", "all", "user", "complete", "type", "document"}));
}

TEST_F(TaskManagerTabs, ARefusedBlockIsReportedAndNothingReloads) {
  ASSERT_TRUE(manager.LoadCustomPages());
  RecordingHooks hooks;
  manager.SetChangeHooks(&hooks);
  // With the frame refusing blocks, each of the three stores fails with one message, and no change
  // is raised.
  frame.refuseBlocks = true;
  services.Answer({host::IDYES});
  EXPECT_FALSE(manager.DefaultViews());
  EXPECT_FALSE(manager.ShowView(manager.GetShownViews()[1].index, 0, false));
  EXPECT_FALSE(manager.SetViewValue(manager.GetShownViews()[1].index, 0, "/sort", "id;1;"));
  EXPECT_TRUE(hooks.keys.empty());
  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);  // the question, then one message per refused store
  for (std::size_t i = 1; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text, task_manager_text::kViewsNotStoredMessage);
    EXPECT_EQ(boxes[i].caption, "Papyrel");
  }
}

TEST_F(TaskManagerTabs, CopyViewMakesAFreeIdAndSelectsTheCopy) {
  AddViews(frame.personal, {{"user", "My Outstanding Issues"}, {"user2", "Other"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  // The ids user and user2 are taken, so the copy of user gets user3. The copy is selected
  // directly, leaving no tab to activate later.
  ASSERT_TRUE(manager.CopyView(manager.GetShownViews()[0].index, 0));
  ASSERT_EQ(manager.GetShownViews().size(), 3u);
  EXPECT_EQ(manager.GetShownViews()[2].id, "user3");
  EXPECT_EQ(manager.GetShownViews()[2].name, "My Outstanding Issues");
  EXPECT_EQ(manager.GetCurSel(), 2);
  EXPECT_TRUE(manager.GetTabToActivate().empty());
}

TEST_F(TaskManagerTabs, DeleteViewAsksWithTheNameNoByDefault) {
  AddViews(frame.shared, {{"team", "Team view"}});
  AddViews(frame.personal, {{"mine", ""}});
  ASSERT_TRUE(manager.LoadCustomPages());
  const CKXTaskTabInfo team = manager.GetShownViews()[0];
  const CKXTaskTabInfo mine = manager.GetShownViews()[1];

  // An unnamed view is named by its id in the question, and the second button is the default.
  EXPECT_FALSE(manager.DeleteView(mine.index, 0));  // default answer: No
  EXPECT_EQ(services.MessageBoxes()[0].text, "Are you sure you want to delete the view 'mine'?");
  EXPECT_EQ(services.MessageBoxes()[0].flags, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2);
  EXPECT_EQ(manager.GetShownViews().size(), 2u);

  services.Answer({host::IDYES});
  // A shared view is described as shared and named by its name.
  EXPECT_TRUE(manager.DeleteView(team.index, 1));
  EXPECT_EQ(services.MessageBoxes()[1].text, "Are you sure you want to delete the shared view 'Team view'?");
  EXPECT_EQ(Ids(manager.GetShownViews()), std::vector<std::string>{"mine"});
  EXPECT_FALSE(manager.DeleteView(team.index, 1));  // gone: nothing asked
  EXPECT_EQ(services.MessageBoxes().size(), 2u);
}

TEST_F(TaskManagerTabs, HideAndShowAView) {
  AddViews(frame.personal, {{"a", "A"}, {"b", "B"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  const CKXTaskTabInfo b = manager.GetShownViews()[1];
  // The false argument hides the view: it moves from the shown list to the hidden list.
  ASSERT_TRUE(manager.ShowView(b.index, 0, false));
  EXPECT_EQ(Ids(manager.GetShownViews()), std::vector<std::string>{"a"});
  EXPECT_EQ(Ids(manager.GetHiddenViews()), std::vector<std::string>{"b"});
  // Showing it again puts it back at the end of the tabs and selects it.
  ASSERT_TRUE(manager.ShowView(b.index, 0, true));
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(manager.GetCurSel(), 1);  // the view shown is selected
  // An index with no view fails.
  EXPECT_FALSE(manager.ShowView(99, 0, true));
}

// With no answer it returns nothing, which counts as cancelling. Otherwise it stores a view built
// from the answer through SaveEditedView before returning it.
struct ScriptedViewEditor : ViewEditorRunner {
  std::optional<ViewEditResult> answer;
  int runs = 0;
  std::optional<ViewEditResult> Run(host::CXMLValueCollection& shared, host::CXMLValueCollection& personal, int index,
                                    bool isShared) override {
    ++runs;
    if (!answer) return std::nullopt;
    custom::ViewDefinition view{answer->id, "Edited", "", answer->grouping, answer->sort, "id;"};
    custom::SaveEditedView(shared, personal, index, isShared, answer->shared, view);
    return answer;
  }
};

TEST_F(TaskManagerTabs, EditViewStoresOnOkOnlyAndTellsTheRightWindows) {
  AddViews(frame.personal, {{"a", "A"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  RecordingHooks hooks;
  manager.SetChangeHooks(&hooks);
  ScriptedViewEditor editor;
  manager.SetViewEditorRunner(&editor);
  // Sums both blocks' write counts, so a cancel can be shown to store nothing anywhere.
  const int sets = frame.sharedSets + frame.personalSets;

  EXPECT_FALSE(manager.EditView(-1, 0));  // cancelled
  EXPECT_EQ(frame.sharedSets + frame.personalSets, sets);
  EXPECT_TRUE(hooks.keys.empty());

  // A new personal view: the current grid takes its sort and grouping right away.
  editor.answer = ViewEditResult{"new", "dueon;1;", "type;1;", false};
  ASSERT_TRUE(manager.EditView(-1, 0));
  EXPECT_EQ(pages.grids[0]->sort, "dueon;1;");
  EXPECT_EQ(pages.grids[0]->grouping, "type;1;");
  EXPECT_EQ(manager.GetTabToActivate(), "new");  // hooks installed: the host reloads
  const std::string user = "JDoe";
  // A personal change is keyed by the CRC32 of the user name as the manager was given it, mixed
  // case here.
  const auto userKey = static_cast<std::uint32_t>(CRC32(0, user.data(), user.size()));
  EXPECT_EQ(manager.GetUserKey(), userKey);
  EXPECT_EQ(hooks.keys, std::vector<std::uint32_t>{userKey});  // personal before and after: this user only

  // The view moves to the shared block, so every user's windows must be told.
  editor.answer = ViewEditResult{"a", "", "", true};  // moved to the shared block
  ASSERT_TRUE(manager.EditView(manager.GetShownViews()[0].index, 0));
  EXPECT_EQ(hooks.keys.back(), 0u);  // every user
}

TEST_F(TaskManagerTabs, CustomizeViewsTellsEveryWindowOnOk) {
  ASSERT_TRUE(manager.LoadCustomPages());
  RecordingHooks hooks;
  manager.SetChangeHooks(&hooks);
  struct Dialog : IssueViewsDialogRunner {
    bool ok = false;
    std::string client;
    bool Run(CKXTaskManager&, const std::string& clientName) override {
      client = clientName;
      return ok;
    }
  } dialog;
  // On cancel no change is raised, but the dialog still got the client name.
  EXPECT_FALSE(manager.OnCustomizeViews(dialog));
  EXPECT_EQ(dialog.client, "Acme");
  dialog.ok = true;
  EXPECT_TRUE(manager.OnCustomizeViews(dialog));
  // OK raises one change with key 0, for every user.
  EXPECT_EQ(hooks.keys, std::vector<std::uint32_t>{0});
  frame.customizeBlocked = true;
  dialog.client.clear();
  // While customising is blocked, the dialog is not run at all.
  EXPECT_FALSE(manager.OnCustomizeViews(dialog));
  EXPECT_TRUE(dialog.client.empty());  // not even shown
}

TEST_F(TaskManagerTabs, CustomizeTypesReloadsTheTypeListsOnOk) {
  AddViews(frame.personal, {{"a", "A"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  ASSERT_FALSE(pages.grids.empty());
  // Returns false when no runner is set.
  EXPECT_FALSE(manager.CustomizeTypes());  // no runner: nothing opens
  struct Dialog : IssueTypesDialogRunner {
    bool ok = false;
    int runs = 0;
    bool Run(CODE4*, const std::string&) override { ++runs; return ok; }
  } dialog;
  manager.SetTypesDialogRunner(&dialog);
  EXPECT_FALSE(manager.CustomizeTypes());
  EXPECT_EQ(pages.grids.back()->typeReloads, 0);
  dialog.ok = true;
  EXPECT_TRUE(manager.CustomizeTypes());
  // OK reloads the type lists of the grid in view.
  EXPECT_EQ(pages.grids.back()->typeReloads, 1);
  // With a host passing changes round, every Issues window is told.
  RecordingHooks hooks;
  manager.SetChangeHooks(&hooks);
  EXPECT_TRUE(manager.CustomizeTypes());
  // With hooks installed, the change is raised once for every Issues window.
  EXPECT_EQ(hooks.usersOrTypes, 1);
  frame.customizeBlocked = true;
  EXPECT_FALSE(manager.CustomizeTypes());
  // Counts runs: two without hooks and one with them; the blocked call does not run the dialog.
  EXPECT_EQ(dialog.runs, 3);  // not even shown
  manager.SetChangeHooks(nullptr);
}

TEST_F(TaskManagerTabs, ChangesReachTheWindowsOfTheirUser) {
  AddViews(frame.personal, {{"a", "A"}});
  ASSERT_TRUE(manager.LoadCustomPages());
  AddViews(frame.personal, {{"b", "B"}});  // a change made elsewhere

  // A views change keyed for some other user is ignored.
  D4CHANGE other{manager.GetUserKey() + 1};
  // The change kind sits in the upper 16 bits of the notification code.
  const int viewsChanged = kChangeNotification | (kViewsChangeKind << 16);
  manager.DatabaseChanged(&other, viewsChanged);
  EXPECT_EQ(manager.GetShownViews().size(), 1u);
  // Without a change record nothing reloads.
  manager.DatabaseChanged(nullptr, viewsChanged);
  EXPECT_EQ(manager.GetShownViews().size(), 1u);
  D4CHANGE everyone{0};
  // Flagged to be ignored, even an every-user change does nothing.
  manager.DatabaseChanged(&everyone, viewsChanged | kChangeIgnore);
  EXPECT_EQ(manager.GetShownViews().size(), 1u);
  // An every-user change with key 0 reloads and picks up view b.
  manager.DatabaseChanged(&everyone, viewsChanged);
  EXPECT_EQ(manager.GetShownViews().size(), 2u);

  // A users-or-types change reloads both lists in the current grid, and the user map exists
  // afterwards.
  manager.DatabaseChanged(nullptr, kChangeUsersOrTypes);
  EXPECT_EQ(pages.grids.back()->assigneeReloads, 1);
  EXPECT_EQ(pages.grids.back()->typeReloads, 1);
  EXPECT_NE(CKXTaskManager::UserMap(), nullptr);
}

TEST_F(TaskManagerTabs, SetViewValueAndResetSortGrouping) {
  AddViews(frame.personal, {{"a", "A", true, "docid='XDOC'", "id;1;", "type;1;"}, {"b", "B", true}});
  ASSERT_TRUE(manager.LoadCustomPages());
  const CKXTaskTabInfo a = manager.GetShownViews()[0];
  // Stored at once, while the shown views keep the old sort until a reload.
  ASSERT_TRUE(manager.SetViewValue(a.index, 0, "/sort", "dueon;-1;"));
  EXPECT_EQ(ValueOf(frame.personal, custom::ViewElementPath(a.index) + "/sort"), "dueon;-1;");
  EXPECT_EQ(manager.GetShownViews()[0].sort, "id;1;");  // no reload

  manager.SelectTab(1);
  // View a is not selected, yet its grid takes the stored sort and grouping.
  ASSERT_TRUE(manager.ResetSortGrouping(a.index, 0));
  EXPECT_EQ(pages.grids[0]->sort, "dueon;-1;");
  EXPECT_EQ(pages.grids[0]->grouping, "type;1;");

  // Only the page whose filter names the document, with the document
  // selected at the time in the filter (none: the empty text).
  manager.OnDocumentContextChanged();
  // The refilter text carries this document's id in the Base64 form returned by GUIDtoBase64A.
  frame.selectedDocuments = {platform::Guid{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}};
  manager.OnDocumentContextChanged();
  const std::string selected = platform::GUIDtoBase64A(frame.selectedDocuments[0]);
  EXPECT_EQ(pages.grids[0]->refilters, (std::vector<std::string>{"docid=''", "docid='" + selected + "'"}));
  // Page b's filter names no document, so it is never refiltered.
  EXPECT_TRUE(pages.grids[1]->refilters.empty());
}

TEST_F(TaskManagerTabs, StartUpIdentityChangeAndContextMenus) {
  AddViews(frame.personal, {{"a", "A"}, {"b", "B"}, {"h", "Hidden", false}});
  EXPECT_FALSE(manager.IsInitialised());
  ASSERT_TRUE(manager.OnInitialUpdate());
  EXPECT_TRUE(manager.IsInitialised());
  EXPECT_NE(CKXTaskManager::UserMap(), nullptr);

  // Another user signs in: the tabs are rebuilt for them.
  frame.personal = platform::XmlDocument::New();
  AddViews(frame.personal, {{"z", "Zed"}});
  // Any setting other than IdentityChange returns false and leaves the tabs alone.
  EXPECT_FALSE(manager.OnSettingChange("Windows"));
  EXPECT_EQ(Ids(manager.GetShownViews()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(manager.OnSettingChange("IdentityChange"));
  EXPECT_EQ(Ids(manager.GetShownViews()), std::vector<std::string>{"z"});

  frame.personal = platform::XmlDocument::New();
  AddViews(frame.personal, {{"a", "A"}, {"b", "B"}, {"h", "Hidden", false}});
  manager.ReloadCustomPages();
  // Right-clicking tab 1 selects it and adds a Show View item that lists the hidden view.
  const auto onTab = manager.OnContextMenu(1);
  EXPECT_EQ(onTab.menu, 30025);
  EXPECT_EQ(manager.GetCurSel(), 1);  // the tab under the mouse is selected
  EXPECT_TRUE(onTab.showViewItem);
  ASSERT_EQ(onTab.showView.size(), 1u);
  EXPECT_EQ(onTab.showView[0].text, "Hidden");
  // Off the tabs, at -1, the menu differs and the selection stays as it was.
  EXPECT_EQ(manager.OnContextMenu(-1).menu, 30024);
  EXPECT_EQ(manager.GetCurSel(), 1);

  EXPECT_TRUE(manager.IsCommandEnabled(57704));
  frame.customizeBlocked = true;
  // While customising is blocked these three commands are disabled, while 32825 stays enabled.
  for (int command : {57704, 57711, 32852}) EXPECT_FALSE(manager.IsCommandEnabled(command)) << command;
  EXPECT_TRUE(manager.IsCommandEnabled(32825));

  // Worked: for the rectangle 2..402 by 0..300 with 20 passed, the page starts 24 down and its
  // right edge moves in from 402 to 398.
  EXPECT_EQ(CKXTaskManager::PageRect({2, 0, 402, 300}, 20), (CKXTaskManager::Rect{2, 24, 398, 300}));
  // OnInitialUpdate built the shared map, and this fixture has no TearDown, so the test clears it
  // itself.
  UserDirectory::Process().ForgetMap();
}

// Records the starting colour and the custom colours it was given, then returns the scripted
// answer. An empty answer means cancel.
struct ScriptedColors : ColorChooser {
  std::optional<COLORREF> answer;
  COLORREF initial = 0;
  std::array<COLORREF, 16> custom{};
  std::optional<COLORREF> Choose(COLORREF start, const std::array<COLORREF, 16>& colours) override {
    initial = start;
    custom = colours;
    return answer;
  }
};

TEST_F(TaskManagerTabs, AlternateColorStartsWhiteAndIsSavedForEveryGrid) {
  testing_support::TempDir dir;
  // Points the profile into a temporary directory so the saved colour lands there. The paths are
  // reset at the end.
  platform::SetProfilePaths(dir.File("papyrel.ini"), dir.File("version.ini"));
  ASSERT_TRUE(manager.LoadCustomPages());
  // Selecting tab 1 creates a second grid, so the colour can be checked on both.
  manager.SelectTab(1);
  ScriptedColors colors;
  EXPECT_FALSE(manager.OnSetAlternateColor(colors));  // cancelled
  // With nothing saved yet, the chooser starts at white and is handed sixteen preset custom
  // colours.
  EXPECT_EQ(colors.initial, 0xFFFFFFu);
  EXPECT_EQ(colors.custom[0], 0xCDCDFFu);
  EXPECT_EQ(colors.custom[15], 0xDFFFDFu);

  colors.answer = 0xE3FFCD;
  EXPECT_TRUE(manager.OnSetAlternateColor(colors));
  EXPECT_EQ(pages.grids[0]->alternate, 0xE3FFCDu);
  EXPECT_EQ(pages.grids[1]->alternate, 0xE3FFCDu);
  // The chosen colour is saved under Settings\Issue as AltColor.
  EXPECT_EQ(platform::GetProfileInt("Settings\\Issue", "AltColor", 0), 0xE3FFCD);
  manager.OnSetAlternateColor(colors);
  // The next run of the chooser starts from the saved colour.
  EXPECT_EQ(colors.initial, 0xE3FFCDu);
  platform::SetProfilePaths("", "");
}

TEST(TaskManagerTwoWindows, DestroyingOneDropsTheSharedUserMapTheOtherRebuildsIt) {
  FakeFrame frame;
  frame.users = {{"jdoe", "John Doe"}};
  ScopedMainWindow main(&frame);
  // This manager lives through the whole test, but the second one, in the inner scope, is the one
  // that builds the map.
  CKXTaskManager first(nullptr, "jdoe", "Acme", "", "");
  {
    CKXTaskManager second(nullptr, "jdoe", "Acme", "", "");
    ASSERT_TRUE(second.LoadCustomPages());
    second.UserListChanged();
    EXPECT_NE(CKXTaskManager::UserMap(), nullptr);
  }
  // Destroying the second manager dropped the shared map even though the first one still exists.
  EXPECT_EQ(CKXTaskManager::UserMap(), nullptr);
  // The surviving manager's reload rebuilds the map from the frame's users.
  first.UserListChanged();
  ASSERT_NE(CKXTaskManager::UserMap(), nullptr);
  EXPECT_GE(CKXTaskManager::UserMap()->GetIndex("jdoe"), 0);
  UserDirectory::Process().ForgetMap();
}

}  // namespace
