/*
 * Checks how CKXTaskManager fills the process-wide user map from the main window's frame, and how
 * assignee names are shown from that map. Each test installs a frame as the main window through
 * ScopedMainWindow and sets the frame's user lists or secured store. It then calls
 * PopulateUserLists and inspects UserDirectory::Process(). That directory is shared by every test
 * in the process, so the fixture clears it around each one.
 */
#include "window/task_manager.h"

#include <gtest/gtest.h>

#include "tests/support/fake_frame.h"
#include "users/assignee_display.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;

// Each test starts and ends without a process-wide user map.
class TaskManagerUsersTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Clearing in both SetUp and TearDown stops a map or protected flag set by one test from
  // reaching the next, because the directory is process-wide.
  static void Reset() {
    UserDirectory::Process().Clear();
  }
};

TEST_F(TaskManagerUsersTest, WithoutTheHostFrameNothingChanges) {
  host::CWnd other;
  ScopedMainWindow main(&other);
  UserDirectory::Process().SetProtected(7);
  // The main window is a plain CWnd rather than a frame, so PopulateUserLists returns null and
  // leaves the map absent and the protected flag at the 7 set above.
  EXPECT_EQ(CKXTaskManager::PopulateUserLists(), nullptr);
  EXPECT_EQ(UserDirectory::Process().Map(), nullptr);
  EXPECT_EQ(UserDirectory::Process().Protected(), 7);
}

TEST_F(TaskManagerUsersTest, PlainStoreFillsTheMapAndAlternates) {
  FakeFrame frame;
  frame.users = {{"b", "Bea"}, {"a", "Al"}};
  frame.alternates = {{"OLD", "Old Timer"}};
  ScopedMainWindow main(&frame);
  KXTaskUserMap* map = CKXTaskManager::PopulateUserLists();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map, CKXTaskManager::UserMap());
  EXPECT_EQ(UserDirectory::Process().Protected(), 0);
  // The count of 5 is more than the two users given, so the map holds entries besides them; "a"
  // sits at index 2 although it was listed second.
  EXPECT_EQ(map->Count(), 5);
  EXPECT_EQ((*map)[2], "a");
  // Alternate lookup ignores case and surrounding spaces: "  old " finds "OLD". An unknown id
  // yields an empty string.
  EXPECT_EQ(CKXTaskManager::GetAlternateLongName("  old "), "Old Timer");
  EXPECT_EQ(CKXTaskManager::GetAlternateLongName("other"), "");

  // Populating again with no alternates shows that a second call replaces the earlier alternates
  // rather than adding to them.
  frame.alternates.clear();
  CKXTaskManager::PopulateUserLists();
  EXPECT_EQ(CKXTaskManager::GetAlternateLongName("old"), "");  // refilled, not merged
}

TEST_F(TaskManagerUsersTest, SecuredStoreFlagTellsWhetherThePlainStoreMayAnswer) {
  FakeFrame frame;
  frame.secured = true;
  frame.securedUsers = platform::XmlDocument::Parse(
      "<users><user><user_id>amy</user_id><first_name>Amy</first_name><last_name>Lee</last_name>"
      "<groups><group><act_num>1</act_num></group></groups></user></users>");
  ScopedMainWindow main(&frame);
  struct Case { bool cloud, firmStore; int flag; };
  // The flag passed to the plain store is 1 only when both cloud security and the firm store are
  // off; either one turns it to 0.
  for (const Case& c : {Case{false, false, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    frame.cloudSecurity = c.cloud;
    frame.firmStore = c.firmStore;
    ASSERT_NE(CKXTaskManager::PopulateUserLists(), nullptr);
    EXPECT_EQ(frame.lastPlainStoreFlag, c.flag);
    // With a secured store the protected flag is 1 in every case, and the secured store's user amy
    // reaches the map.
    EXPECT_EQ(UserDirectory::Process().Protected(), 1);
    EXPECT_GE(CKXTaskManager::UserMap()->GetIndex("amy"), 0);
  }
}

TEST_F(TaskManagerUsersTest, DestroyingAManagerDropsTheMap) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  {
    // The manager lives in an inner block so its destructor has run before the final check.
    CKXTaskManager manager(nullptr, "jdoe", "Client", "page", "CA");
    EXPECT_EQ(manager.GetCountry(), "CA");
    CKXTaskManager::PopulateUserLists();
    EXPECT_NE(CKXTaskManager::UserMap(), nullptr);
  }
  EXPECT_EQ(CKXTaskManager::UserMap(), nullptr);
}

TEST_F(TaskManagerUsersTest, AssigneeDisplayNames) {
  FakeFrame frame;
  frame.users = {{"jdoe", "John Doe"}};
  frame.alternates = {{"GONE", "Gone Person"}};
  ScopedMainWindow main(&frame);
  struct Case { const char* id; const char* shown; };
  const Case cases[] = {
      {"JDOE", "John Doe"},
      {"AERq8FuI0H2LWHLNo6P8yi", "Everyone"},
      {"~*~| 12 ", "12 (Group)"},
      {" gone", "Gone Person"},
      {"stranger", "stranger"},
  };
  // Without a map, names still come from the group rule and the alternates.
  UserDirectory::Process().SetAlternateUsers(frame.alternates);
  // The "~*~|" prefix marks a group, shown as its number followed by " (Group)".
  EXPECT_EQ(GetAssigneeDisplayName("~*~|7"), "7 (Group)");
  // Before the map is filled, a user id comes back unchanged.
  EXPECT_EQ(GetAssigneeDisplayName("jdoe"), "jdoe");
  EXPECT_EQ(GetAssigneeDisplayName("gone"), "Gone Person");
  CKXTaskManager::PopulateUserLists();
  // Once the map is filled, user lookup ignores case (JDOE), the group number is trimmed of
  // spaces, alternates match despite a leading space, and unknown ids are returned as given.
  for (const Case& c : cases) EXPECT_EQ(GetAssigneeDisplayName(c.id), c.shown) << c.id;
}

}  // namespace
