// The desktop host's main window without widgets: opening files, documents
// driving the selected documents and followed links, a second window over the
// same file, switching users, recent files.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/client_session.h"
#include "app/commands.h"
#include "app/main_window_model.h"
#include "host/main_frame.h"
#include "platform/guid.h"
#include "platform/profile.h"
#include "tests/app/sample_client_test.h"
#include "tests/support/recording_services.h"
#include "window/task_manager.h"

namespace {

using MainWindowModelTest = app_test::SampleClientTest;

std::vector<std::string> TabIds(const CKXTaskManager& manager) {
  std::vector<std::string> ids;
  for (const CKXTaskTabInfo& view : manager.GetShownViews()) ids.push_back(view.id);
  return ids;
}

// Page grids that count the reloads of their assignee and type lists.
struct CountingPages : TaskPageFactory {
  struct Grid : TaskPageGrid {
    explicit Grid(CountingPages& p) : pages(p) {}
    void ApplySortAndGrouping(const std::string&, const std::string&) override {}
    void Deactivate() override {}
    void ReloadAssignees() override { ++pages.assigneeReloads; }
    void ReloadIssueTypes() override { ++pages.typeReloads; }
    void ReapplyFilter(const std::string&) override {}
    void SetAlternateColor(unsigned long) override {}
    CountingPages& pages;
  };
  std::unique_ptr<TaskPageGrid> CreateGrid(CKXTaskManager&, const CKXTaskPage&) override {
    return std::make_unique<Grid>(*this);
  }
  int assigneeReloads = 0, typeReloads = 0;
};

}  // namespace

TEST_F(MainWindowModelTest, OpensAFileWithItsDocumentsAndIssuesWindow) {
  app::MainWindowModel model("mvries");
  std::string error;
  EXPECT_EQ(model.Title(), "Papyrel");
  EXPECT_EQ(model.TaskManager(), nullptr);
  ASSERT_TRUE(model.Open(base + "TS.DBF", error)) << error;  // a table's path names its file
  EXPECT_EQ(model.BasePath(), base);
  EXPECT_EQ(model.Title(), "Papyrel - acme");
  EXPECT_EQ(model.CurrentUser(), "mvries");
  EXPECT_FALSE(model.Documents().empty());
  ASSERT_NE(model.TaskManager(), nullptr);
  EXPECT_EQ(model.TaskManager(), &model.Session()->TaskManager());

  // A second open that fails keeps the first file.
  EXPECT_FALSE(model.Open(dir.File("missing"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(model.BasePath(), base);
}

TEST_F(MainWindowModelTest, DocumentsChosenOrLinkedAreTheHostsSelection) {
  app::MainWindowModel model("mvries");
  std::string error;
  ASSERT_TRUE(model.Open(base, error)) << error;
  ASSERT_GE(model.Documents().size(), 3u);
  model.SelectDocuments({2, 0, 99});  // an index beyond the list is left out
  auto* frame = host::GetHostFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetSelectedDocuments().size(), 2u);
  EXPECT_EQ(platform::GUIDtoBase64A(frame->GetSelectedDocuments()[0]), model.Documents()[2].id);
  EXPECT_EQ(model.SelectedDocuments(), (std::vector<int>{0, 2}));

  const std::string id = model.Documents()[1].id;
  struct Case {
    std::string link;
    int document;
  };
  for (const Case& c : {Case{"kx:" + id, 1}, Case{"KX:" + id + "#Issues;CC;A1;", 1}, Case{"kx:nosuchdocument", -1},
                        Case{"http://" + id, -1}, Case{"kx:", -1}, Case{"", -1}})
    EXPECT_EQ(model.DocumentForLink(c.link), c.document) << c.link;
}

TEST_F(MainWindowModelTest, ASecondWindowSeesTheFirstsChangeOfViewsAndOutlivesIt) {
  testing_support::ScopedRecordingServices services;
  auto first = std::make_unique<app::MainWindowModel>("mvries");
  std::string error;
  ASSERT_TRUE(first->Open(base, error)) << error;
  std::unique_ptr<app::MainWindowModel> second = first->NewWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Title(), "Papyrel - acme:2");
  EXPECT_TRUE(second->SharesFileWith(*first));
  CKXTaskManager& one = *first->TaskManager();
  CKXTaskManager& two = *second->TaskManager();
  ASSERT_NE(&one, &two);
  CountingPages pages;
  two.SetPageFactory(&pages);
  ASSERT_TRUE(one.OnInitialUpdate());
  ASSERT_TRUE(two.OnInitialUpdate());
  const std::vector<std::string> tabs = TabIds(two);
  ASSERT_GE(tabs.size(), 2u);

  // Hiding a view in the first window takes its tab from the second too.
  int reloads = 0;
  two.SetTabsReloadedHandler([&] { ++reloads; });
  const CKXTaskTabInfo hidden = one.GetShownViews()[0];
  ASSERT_TRUE(one.ShowView(hidden.index, hidden.shared, false));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(TabIds(two), std::vector<std::string>(tabs.begin() + 1, tabs.end()));
  EXPECT_EQ(TabIds(one), TabIds(two));
  two.SetTabsReloadedHandler(nullptr);

  // Users or types changed in the first window: the second's grid reloads its lists.
  UserDirectory::Process().ForgetMap();
  one.AnnounceUsersOrTypesChanged();
  EXPECT_EQ(pages.assigneeReloads, 1);
  EXPECT_EQ(pages.typeReloads, 1);
  EXPECT_NE(CKXTaskManager::UserMap(), nullptr);
  two.SetPageFactory(nullptr);

  // The first window closes; the second goes on with the file and builds
  // the shared user map again.
  first.reset();
  ASSERT_EQ(second->Session()->TaskManagers(), (std::vector<CKXTaskManager*>{&two}));
  EXPECT_NE(CKXTaskManager::UserMap(), nullptr);
  ASSERT_TRUE(two.ShowView(hidden.index, hidden.shared, true));
  EXPECT_EQ(TabIds(two).size(), tabs.size());
  EXPECT_FALSE(second->Documents().empty());
}

TEST_F(MainWindowModelTest, SwitchingUsersRebuildsEveryWindowsTabsForTheNewUser) {
  testing_support::ScopedRecordingServices services;
  app::MainWindowModel model("mvries");
  std::string error;
  ASSERT_TRUE(model.Open(base, error)) << error;
  std::unique_ptr<app::MainWindowModel> other = model.NewWindow();
  CKXTaskManager& one = *model.TaskManager();
  CKXTaskManager& two = *other->TaskManager();
  ASSERT_TRUE(one.OnInitialUpdate());
  ASSERT_TRUE(two.OnInitialUpdate());

  // The users to choose from: people, not Everyone, None, groups or "Add new user...".
  const std::vector<app::UserItem> users = model.Users();
  ASSERT_GE(users.size(), 2u);
  for (const app::UserItem& user : users) {
    EXPECT_NE(user.id, KXTaskUserMap::kEveryoneId);
    EXPECT_NE(user.id, KXTaskUserMap::kNoneId);
    EXPECT_NE(user.id, KXTaskUserMap::kAddNewUserId);
    EXPECT_NE(user.id.rfind(KXTaskUserMap::kGroupPrefix, 0), 0u);
  }
  ASSERT_TRUE(std::any_of(users.begin(), users.end(), [](const app::UserItem& u) { return u.id == "jdoe"; }));

  // mvries hides a view of their own; jdoe, signing in, has all the default tabs.
  const std::vector<std::string> defaults = TabIds(one);
  auto personal = std::find_if(one.GetShownViews().begin(), one.GetShownViews().end(),
                               [](const CKXTaskTabInfo& v) { return v.shared == 0; });
  ASSERT_NE(personal, one.GetShownViews().end());
  const CKXTaskTabInfo mine = *personal;
  ASSERT_TRUE(one.ShowView(mine.index, mine.shared, false));
  ASSERT_EQ(TabIds(two).size() + 1, defaults.size());
  const std::uint32_t mvriesKey = two.GetUserKey();

  ASSERT_TRUE(model.SwitchUser("JDOE", error)) << error;
  EXPECT_EQ(model.CurrentUser(), "jdoe");
  EXPECT_EQ(other->CurrentUser(), "jdoe");
  EXPECT_EQ(host::GetHostFrame()->GetCurrentUserId(), "jdoe");
  EXPECT_EQ(TabIds(one), defaults);
  EXPECT_EQ(TabIds(two), defaults);
  EXPECT_NE(two.GetUserKey(), mvriesKey);

  // Back to mvries: their hidden view is hidden again. An unknown user changes nothing.
  ASSERT_TRUE(model.SwitchUser("mvries", error)) << error;
  EXPECT_EQ(TabIds(two).size() + 1, defaults.size());
  EXPECT_FALSE(model.SwitchUser("nobody", error));
  EXPECT_NE(error.find("nobody"), std::string::npos);
  EXPECT_EQ(model.CurrentUser(), "mvries");
}

TEST_F(MainWindowModelTest, RecentFilesLiveInTheProfile) {
  std::string other = dir.File("other");
  std::ostringstream out, err;
  ASSERT_EQ(app::InitCommand({other, "", "mvries"}, out, err), 0);
  {
    app::MainWindowModel model("mvries");
    std::string error;
    ASSERT_TRUE(model.Open(base, error));
    ASSERT_TRUE(model.Open(other, error));
    ASSERT_TRUE(model.Open(base, error));
  }
  app::MainWindowModel later("mvries");
  EXPECT_EQ(later.RecentFiles(), (std::vector<std::string>{base, other}));
  EXPECT_EQ(platform::GetProfileString(app::kRecentSection, "File1", ""), base);
}
