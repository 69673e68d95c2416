/*
 * Tests how KXTaskUserMap builds its entry list, either from a plain id-to-name map or from parsed
 * users and groups XML documents. The tests cover ordering and display names, lookups, removal,
 * range sorting and group-membership queries. The fill depends on the publishedOnline and
 * cloudSecurity flags of the FakeFrame that ScopedMainWindow installs before Add is called. Ids
 * and Names flatten the list into vectors so that a whole ordering can be compared in one check.
 */
#include "users/task_user_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_frame.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;

// Collects ids through operator[] from index 0 up to Count() - 1.
std::vector<std::string> Ids(const KXTaskUserMap& map) {
  std::vector<std::string> ids;
  for (long i = 0; i < map.Count(); ++i) ids.push_back(map[i]);
  return ids;
}

// Reads each entry's name through GetAt; the id it also fills is overwritten each time and
// ignored.
std::vector<std::string> Names(const KXTaskUserMap& map) {
  std::vector<std::string> names;
  std::string id, name;
  for (long i = 0; i < map.Count(); ++i) {
    map.GetAt(i, id, name);
    names.push_back(name);
  }
  return names;
}

// Two groups (one without description), users in and outside groups, SUP in
// the middle, a user with only a last name, and an id that holds XPath syntax.
constexpr const char* kUsersXml = R"(<users>
  <user><user_id>zed</user_id><first_name>Zoe</first_name><last_name>Day</last_name>
    <groups><group><act_num>12</act_num></group></groups></user>
  <user><user_id>SUP</user_id><first_name>Super</first_name><last_name>User</last_name>
    <groups><group><act_num>7</act_num></group></groups></user>
  <user><user_id>lonely</user_id><first_name>No</first_name><last_name>Groups</last_name><groups/></user>
  <user><user_id>amy</user_id><first_name></first_name><last_name>Adams</last_name>
    <groups><group><act_num>7</act_num></group><group><act_num>12</act_num></group></groups></user>
  <user><user_id>o"b'rian]</user_id><first_name>Bo</first_name><last_name>Brian</last_name>
    <groups><group><act_num>7</act_num></group></groups></user>
</users>)";
// Group 7's description has spaces around it, which the map trims to give "Seniors (Group)"; group
// 12 has no description and is shown by its number.
constexpr const char* kGroupsXml = R"(<groups>
  <group><act_num>7</act_num><description>  Seniors </description></group>
  <group><act_num>12</act_num></group>
</groups>)";

// Both documents are parsed for each test, so a map can be filled from the same objects and later
// compared against them.
struct SecuredStore {
  platform::XmlDocument users = platform::XmlDocument::Parse(kUsersXml);
  platform::XmlDocument groups = platform::XmlDocument::Parse(kGroupsXml);
};

// A plain map is framed by Everyone and None first and Add new user last. Ids and names are
// trimmed ("c  " becomes "c"), an empty name falls back to the id ("A"), the blank id " " is
// dropped, and the users in between are sorted.
TEST(TaskUserMapTest, PlainStoreListsUsersByNameBetweenHeadingAndAddNewUser) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  KXTaskUserMap map;
  map.Add({{"b", "b"}, {"A", ""}, {"c  ", "c  "}, {" ", "blank id"}}, 0);
  EXPECT_EQ(Ids(map), (std::vector<std::string>{KXTaskUserMap::kEveryoneId, KXTaskUserMap::kNoneId, "A", "b",
                                                "c", KXTaskUserMap::kAddNewUserId}));
  EXPECT_EQ(Names(map), (std::vector<std::string>{"Everyone", "None", "A", "b", "c", "Add new user..."}));
}

// With publishedOnline set there is no Add new user entry, and with cloudSecurity set there is
// none either. The second Add starts the list afresh, since Bee appears once, and ids b and a come
// out as Bee then Zed, so the order follows names, not ids.
TEST(TaskUserMapTest, ClosingEntryDependsOnOnlineReviewAndCloudSecurity) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  KXTaskUserMap map;
  frame.publishedOnline = true;
  map.Add({{"b", "Bee"}}, 0);
  EXPECT_EQ(Ids(map), (std::vector<std::string>{KXTaskUserMap::kEveryoneId, KXTaskUserMap::kNoneId, "b"}));

  frame.publishedOnline = false;
  frame.cloudSecurity = true;
  map.Add({{"b", "Bee"}, {"a", "Zed"}}, 0);
  // Without a closing entry every user is sorted, the last one included.
  EXPECT_EQ(Names(map), (std::vector<std::string>{"Everyone", "None", "Bee", "Zed"}));
}

// Groups come first, with ids of ~*~| plus the act number, sorted by display name. Grouped users
// follow, sorted by name; amy has no first name and shows as plain "Adams". SUP goes last, and
// lonely, in no group, is left out.
TEST(TaskUserMapTest, SecuredStoreOrdersGroupsThenUsersThenSup) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  SecuredStore store;
  KXTaskUserMap map;
  map.Add(store.users, store.groups);
  EXPECT_EQ(Ids(map), (std::vector<std::string>{KXTaskUserMap::kEveryoneId, KXTaskUserMap::kNoneId, "~*~|12",
                                                "~*~|7", "amy", "o\"b'rian]", "zed", "SUP"}));
  EXPECT_EQ(Names(map), (std::vector<std::string>{"Everyone", "None", "12 (Group)", "Seniors (Group)", "Adams",
                                                  "Bo Brian", "Zoe Day", "Super User"}));
}

// Under cloudSecurity, SUP keeps its place in name order, since "Super User" sorts before "Zoe
// Day".
TEST(TaskUserMapTest, SecuredStoreUnderCloudSecurityKeepsUngroupedUsersAndHasNoClosingEntry) {
  FakeFrame frame;
  frame.cloudSecurity = true;
  ScopedMainWindow main(&frame);
  SecuredStore store;
  KXTaskUserMap map;
  map.Add(store.users, store.groups);
  EXPECT_GE(map.GetIndex("lonely"), 0);
  EXPECT_EQ(map[map.Count() - 1], "zed");  // SUP sorted among the users, not moved
}

// Empty documents still yield a SUP entry after Everyone and None, named by its id.
TEST(TaskUserMapTest, SecuredStoreWithoutSupAppendsIt) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  KXTaskUserMap map;
  map.Add(platform::XmlDocument(), platform::XmlDocument());
  EXPECT_EQ(Names(map), (std::vector<std::string>{"Everyone", "None", "SUP"}));
}

// The string overload of Add appends entries as given, without heading entries, and trims ids and
// names; GetIndex ignores case. The empty-id entry is stored, since Count drops from 3 to 2 after
// one removal, but GetAt reports 0 for it, as it does past the end. A failed Lookup returns 0 and
// leaves name unchanged, and Remove ignores case and returns 0 when nothing matched.
TEST(TaskUserMapTest, LookupsAndIndexes) {
  KXTaskUserMap map;
  map.Add("alpha  ", "Alpha One ");
  map.Add("beta", "");
  map.Add("", "no id");
  EXPECT_EQ(map.GetIndex("ALPHA"), 0);
  EXPECT_EQ(map.GetIndex("gamma"), -1);
  EXPECT_EQ(map[1], "beta");
  EXPECT_EQ(map[map.Count()], "");
  EXPECT_EQ(map[-1], "");

  std::string id = "kept", name = "kept";
  EXPECT_EQ(map.Lookup("Beta", name), 1);
  EXPECT_EQ(name, "beta");
  EXPECT_EQ(map.Lookup("gamma", name), 0);
  EXPECT_EQ(name, "beta");
  EXPECT_EQ(map.GetAt(0, id, name), 1);
  EXPECT_EQ(id, "alpha");
  EXPECT_EQ(name, "Alpha One");
  EXPECT_EQ(map.GetAt(2, id, name), 0);  // empty id
  EXPECT_EQ(map.GetAt(3, id, name), 0);

  EXPECT_EQ(map.Remove("BETA"), 1);
  EXPECT_EQ(map.Remove("beta"), 0);
  EXPECT_EQ(map.Count(), 2);
  map.RemoveAll();
  EXPECT_EQ(map.IsEmpty(), 1);
}

// Index 1 of a filled list is None, and GetAt returns its constant id and display name.
TEST(TaskUserMapTest, GetAtNoneGivesItsIdAndName) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  KXTaskUserMap map;
  map.Add(std::map<std::string, std::string>{}, 0);
  std::string id, name;
  ASSERT_EQ(map.GetAt(1, id, name), 1);
  EXPECT_EQ(id, KXTaskUserMap::kNoneId);
  EXPECT_EQ(name, "None");
}

// Sort orders only entries first through last, ignoring case. A last of -1 stops before the final
// entry, and a last past the end is clipped to it. A first outside the list, a negative first, or
// a last before first leaves the list unchanged. Sorting an empty map must leave it empty.
TEST(TaskUserMapTest, SortRangesAndOutOfRangeArguments) {
  auto make = [] {
    KXTaskUserMap map;
    for (const char* id : {"d", "C", "b", "A"}) map.Add(id, id);
    return map;
  };
  struct Case { int first, last; std::vector<std::string> ids; };
  const std::vector<Case> cases = {
      {0, -1, {"b", "C", "d", "A"}},  // -1 stops before the last entry
      {1, 4, {"d", "A", "b", "C"}},
      {0, 99, {"A", "b", "C", "d"}},
      {4, 4, {"d", "C", "b", "A"}},   // first outside the list
      {-1, 2, {"d", "C", "b", "A"}},
      {3, 1, {"d", "C", "b", "A"}},   // last before first
  };
  for (const Case& c : cases) {
    KXTaskUserMap map = make();
    map.Sort(true, c.first, c.last);
    EXPECT_EQ(Ids(map), c.ids) << c.first << ".." << c.last;
  }
  KXTaskUserMap empty;
  empty.Sort(false, 0, -1);
  EXPECT_EQ(empty.Count(), 0);
}

// A copy refers to the same documents, as == confirms, and still answers membership queries after
// its own entries are removed; clearing the copy leaves the original's eight entries.
TEST(TaskUserMapTest, CopiesShareTheSecuredDocuments) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  SecuredStore store;
  KXTaskUserMap map;
  map.Add(store.users, store.groups);
  KXTaskUserMap copy = map;
  EXPECT_TRUE(copy.UsersDocument() == store.users);
  EXPECT_TRUE(copy.GroupsDocument() == store.groups);
  copy.RemoveAll();
  EXPECT_EQ(map.Count(), 8);
  EXPECT_TRUE(copy.IsUserInGroup("amy", "12"));
}

// Membership matches a user's group act_num values exactly. Quotes, brackets and query fragments
// in either argument are matched as literal text, so the strings shaped like query syntax find
// nothing. IsUserAssigned is true only for users in at least one group.
TEST(TaskUserMapTest, GroupMembershipComparesExactlyAndTreatsQueryCharactersAsText) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  SecuredStore store;
  KXTaskUserMap map;
  map.Add(store.users, store.groups);
  struct Case { const char* user; const char* group; bool member; };
  const Case cases[] = {
      {"amy", "7", true},
      {"amy", "12", true},
      {"zed", "7", false},
      {"AMY", "7", false},                   // exact comparison
      {"o\"b'rian]", "7", true},             // quotes and brackets are plain characters
      {"x\"] | //user[user_id=\"amy", "7", false},
      {"amy", "7\"] | //group[act_num=\"12", false},
      {"lonely", "7", false},
      {"nobody", "7", false},
  };
  for (const Case& c : cases) EXPECT_EQ(map.IsUserInGroup(c.user, c.group), c.member) << c.user << " in " << c.group;

  EXPECT_TRUE(map.IsUserAssigned("zed"));
  EXPECT_TRUE(map.IsUserAssigned("o\"b'rian]"));
  EXPECT_FALSE(map.IsUserAssigned("lonely"));
  EXPECT_FALSE(map.IsUserAssigned("nobody"));
}

// Without a groups document, or with no documents at all, both queries answer false.
TEST(TaskUserMapTest, MembershipNeedsBothDocuments) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  SecuredStore store;
  KXTaskUserMap map;
  map.Add(store.users, platform::XmlDocument());
  EXPECT_FALSE(map.IsUserInGroup("amy", "7"));
  EXPECT_FALSE(map.IsUserAssigned("amy"));
  KXTaskUserMap plain;
  EXPECT_FALSE(plain.IsUserInGroup("amy", "7"));
}

}  // namespace
