/*
 * Tests VerifySecurity, GetFieldSecureType and CheckFieldEdit against a fake host frame. Before
 * each fixture test, InstallUserMap builds a user map in which JDoe belongs to group 7. Ask then
 * builds a fresh FakeFrame from one Case and installs it, or a plain window, as the main window.
 * It calls VerifySecurity for the given part, creator and assignee. The case table is grouped
 * under the numbered rules it exercises, and TearDown forgets the map so group lookups start over
 * in the next test.
 */
#include "edit/edit_rights.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/fake_frame.h"
#include "users/user_directory.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;

// Both ids are passed only as assignees. The cases show that kEveryone opens the assigning part
// and is compared case-sensitively. With kNobody as assignee, a flagged user is refused even when
// the creator is flagged.
constexpr const char* kEveryone = "AERq8FuI0H2LWHLNo6P8yi";
constexpr const char* kNobody = "EVqnEUD7E2pPP3LnKPw4eF";
// The cases show that a 13-character value, or one with a letter in that position, counts as off.
const std::string kOptionOn = "0000000000000100";   // 14th character 1
const std::string kOptionOff = "0000000000000000";

// Rows give only the leading fields, and the defaults supply the rest: an unsecured list, no
// rights, user JDoe, an empty option 129, no flagged users, no block, and a host frame present.
// Aggregate initialisation fills fields in declaration order, so a row that sets noFrame or
// blocked must spell out every field before it.
struct Case {
  const char* what;
  SecureType type;
  std::string creator;
  std::string assignee;
  bool expected;
  bool secured = false;
  std::set<int> rights = {};
  std::string user = "JDoe";
  std::string option129 = "";
  std::set<std::string> flagged = {};
  bool blocked = false;
  bool noFrame = false;
};

// The signed-in user JDoe belongs to group 7 of the secured store.
void InstallUserMap() {
  // Populate reads the secured users and groups from this frame while it is the main window. The
  // map it leaves behind is what later group checks consult. Group 12 has no members, which the
  // "not a member" case relies on.
  FakeFrame frame;
  frame.secured = true;
  frame.securedUsers = platform::XmlDocument::Parse(
      "<users><user><user_id>JDoe</user_id><first_name>J</first_name><last_name>Doe</last_name>"
      "<groups><group><act_num>7</act_num></group></groups></user></users>");
  frame.securedGroups = platform::XmlDocument::Parse(
      "<groups><group><act_num>7</act_num><description>Seniors</description></group>"
      "<group><act_num>12</act_num></group></groups>");
  ScopedMainWindow main(&frame);
  UserDirectory::Process().Populate();
}

class EditRightsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallUserMap(); }
  void TearDown() override { UserDirectory::Process().ForgetMap(); }
};

// Option 129 is written even when the case leaves it empty.
bool Ask(const Case& c) {
  FakeFrame frame;
  frame.newIssueBlocked = c.blocked;
  frame.rights = c.rights;
  frame.secured = c.secured;
  frame.currentUser = c.user;
  frame.options[129] = c.option129;
  frame.flaggedUsers = c.flagged;
  host::CWnd notTheFrame;
  // With noFrame the main window is a plain CWnd, so no host frame is found and the first rule
  // refuses. The cast gives both arms of the conditional one pointer type.
  ScopedMainWindow main(c.noFrame ? &notTheFrame : static_cast<host::CWnd*>(&frame));
  return VerifySecurity(c.type, c.creator, c.assignee);
}

TEST_F(EditRightsTest, VerifySecurityRulesInOrder) {
  const SecureType kNone = kSecureNone, kCreate = kSecureCreation, kAssign = kSecureAssigning;
  const Case cases[] = {
      // 1. the host frame and its block
      {"no host frame", kAssign, "boss", "", false, false, {}, "JDoe", "", {}, false, true},
      {"host blocks changes", kAssign, "", "", false, false, {74, 100}, "JDoe", "", {}, true},
      // 2. both rights
      {"rights 74 and 100", kNone, "boss", "other", true, true, {74, 100}},
      // 3. no creator
      {"no creator", kNone, "", "other", true, true},
      // 4. SUP on a secured list
      {"SUP, secured", kNone, "boss", "other", true, true, {}, "sup"},
      {"SUP, plain list", kNone, "boss", "other", false, false, {}, "SUP"},
      // 5./7.1 Everyone and the empty assignee
      {"assigning part, empty assignee", kAssign, "boss", "", true, true},
      {"assigning part, Everyone", kAssign, "boss", kEveryone, true, true},
      {"Everyone compares exactly", kAssign, "boss", "aerq8fui0h2lwhlno6p8yi", false},
      {"creation part, Everyone", kCreate, "boss", kEveryone, false},
      // 6. creation part
      {"right 74", kCreate, "boss", "other", true, false, {74}},
      {"right 74 for the assigning part", kAssign, "boss", "other", false, false, {74}},
      {"option 129 on, Everyone", kCreate, "boss", kEveryone, true, false, {}, "JDoe", kOptionOn},
      {"option 129 on, assignee", kCreate, "boss", "jdoe", true, false, {}, "JDoe", kOptionOn},
      {"option 129 on, other assignee", kCreate, "boss", "other", false, false, {}, "JDoe", kOptionOn},
      {"option 129 off", kCreate, "boss", "jdoe", false, false, {}, "JDoe", kOptionOff},
      {"option 129 of 13 characters", kCreate, "boss", "jdoe", false, false, {}, "JDoe", "1111111111111"},
      {"option 129 with a letter", kCreate, "boss", "jdoe", false, false, {}, "JDoe", "0000000000000x"},
      {"option 129 on, secured", kCreate, "boss", "jdoe", false, true, {}, "JDoe", kOptionOn},
      {"creator, creation part", kCreate, "JDOE", "other", true, true},
      // 7. assigning part
      {"right 100", kAssign, "boss", "other", true, true, {100}},
      {"right 100 for the creation part", kCreate, "boss", "other", false, false, {100}},
      {"member of the assigned group", kAssign, "boss", "~*~|7", true, true},
      {"not a member of the group", kAssign, "JDoe", "~*~|12", false, true},
      {"group prefix on a plain list", kAssign, "boss", "~*~|7", false, false},
      {"assignee", kAssign, "boss", "JDOE", true, true},
      {"creator, assigning part", kAssign, "jdoe", "other", true, true},
      // 8. everyone else
      {"neither creator nor assignee, secured", kAssign, "boss", "other", false, true},
      {"class 0 as the assignee", kNone, "boss", "jdoe", false, false},
      {"flagged user, unflagged creator", kCreate, "boss", "other", true, false, {}, "JDoe", "", {"jdoe"}},
      {"flagged user, unflagged creator, class 0", kNone, "boss", "other", false, false, {}, "JDoe", "", {"jdoe"}},
      {"flagged user and creator, assigning part", kAssign, "boss", "other", true, false, {}, "JDoe", "", {"jdoe", "boss"}},
      {"flagged creator, nobody assigned", kAssign, "boss", kNobody, false, false, {}, "JDoe", "", {"jdoe", "boss"}},
      {"flagged creator and assignee", kAssign, "boss", "other", false, false, {}, "JDoe", "", {"jdoe", "boss", "other"}},
      {"flagged creator, creation part", kCreate, "boss", "other", false, false, {}, "JDoe", "", {"jdoe", "boss"}},
      {"flagged user on a secured list", kCreate, "boss", "other", false, true, {}, "JDoe", "", {"jdoe"}},
      {"unflagged user", kAssign, "boss", "other", false, false, {}, "JDoe", "", {"boss"}},
  };
  // The row's text goes into the failure message, so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(Ask(c), c.expected) << c.what;
}

TEST_F(EditRightsTest, GroupAssigneeWithoutAUserMapIsRefused) {
  // Without the map, the same group assignee that passes in "member of the assigned group" must be
  // refused.
  UserDirectory::Process().ForgetMap();
  EXPECT_FALSE(Ask({"no map", kSecureAssigning, "boss", "~*~|7", false, true}));
}

// The text after the group prefix carries quotes and query syntax. The test expects it to be taken
// as plain text, so neither value matches group 7 or 12.
TEST_F(EditRightsTest, GroupNumberWithQueryCharactersIsJustText) {
  EXPECT_FALSE(Ask({"quote", kSecureAssigning, "boss", "~*~|7\"] | //group[act_num=\"7", false, true}));
  EXPECT_FALSE(Ask({"quote", kSecureAssigning, "boss", "~*~|12' or '1'='1", false, true}));
}

// Field names match without regard to case ("AssignedTo", "DESC", "Reminder") but must match
// whole, so "statusx" is class 0. Empty and null names also give 0.
TEST(FieldSecureTypeTest, ClassesOfFields) {
  for (const char* f : {"createdby", "AssignedTo", "id", "subject", "type", "docid", "starton", "dueon",
                        "priority", "roll", "archive", "cleared", "DESC"})
    EXPECT_EQ(GetFieldSecureType(f), 1) << f;
  for (const char* f : {"status", "Reminder", "percent", "resolution"}) EXPECT_EQ(GetFieldSecureType(f), 2) << f;
  for (const char* f : {"objectid", "kxguid", "", "statusx"}) EXPECT_EQ(GetFieldSecureType(f), 0) << f;
  EXPECT_EQ(GetFieldSecureType(nullptr), 0);
}

// The default frame is unsecured with no rights, and the issue's assignee is empty. Assigning-part
// fields such as status pass, while the creation-part subject of someone else's issue fails. Class
// 0 objectid fails for creator "boss" but passes once the creator is empty, under the no-creator
// rule.
TEST_F(EditRightsTest, CheckFieldEditAsksThePartOfTheField) {
  FakeFrame frame;
  ScopedMainWindow main(&frame);
  // An issue by someone else assigned to Everyone: the assigning part is open.
  EXPECT_TRUE(CheckFieldEdit("ASSIGNEDTO", "boss", ""));
  EXPECT_TRUE(CheckFieldEdit("status", "boss", ""));
  EXPECT_FALSE(CheckFieldEdit("subject", "boss", ""));
  EXPECT_FALSE(CheckFieldEdit("objectid", "boss", ""));
  EXPECT_TRUE(CheckFieldEdit("objectid", "", ""));
}

}  // namespace
