/*
 * Tests the free functions that keep the two views blocks: building ids from names and making them
 * unique, writing the default views, reading both blocks into one list, and placing an edited
 * view. It also tests the commands that reach the blocks through the main window's frame. The
 * fixture installs a FakeFrame as the main window. Its personalSets and sharedSets count how often
 * a command handed a block back, and with no frame every command fails.
 */
#include "custom/views.h"

#include <gtest/gtest.h>

#include "tests/support/fake_frame.h"
#include "xbase/codebase/codebase.h"

namespace {

using host::CXMLValueCollection;

// Writes "/id" only when id is not empty, so ReadViews has views to give ids to. The filter is
// written as given, and no columns are written.
int AddView(CXMLValueCollection& c, const std::string& id, const std::string& name, bool active = true,
            const std::string& filter = "") {
  const int index = c.GetUniqueArrayElementIndex("tasks/views", -1);
  const std::string path = custom::ViewElementPath(index);
  if (!id.empty()) c.SetValue(path + "/id", id);
  c.SetValue(path + "/name", name);
  c.SetValue(path + "/filter", filter);
  c.SetBooleanValue(path + "/active", active);
  return index;
}

// Collection over d. Tests wrap the frame's document again after each command, so they read
// whatever document the frame holds once the command has handed its block back.
CXMLValueCollection Wrap(const platform::XmlDocument& d) {
  CXMLValueCollection c;
  c.SetDocument(d);
  return c;
}

// The name is lowercased and its outer spaces trimmed. Each of the thirteen escaped characters
// (space, slash and the eleven in the second string) becomes '%' plus two lowercase hex digits, so
// "/" becomes "%2f". The result is cut to 255 characters.
TEST(MakeSafeTabID, LowersTrimsAndEscapesThirteenCharacters) {
  EXPECT_EQ(custom::MakeSafeTabID("Open / Closed Items"), "open%20%2f%20closed%20items");
  EXPECT_EQ(custom::MakeSafeTabID("  A\"%&*:<=>?\\|b  "), "a%22%25%26%2a%3a%3c%3d%3e%3f%5c%7cb");
  EXPECT_EQ(custom::MakeSafeTabID(std::string(300, 'X')), std::string(255, 'x'));
}

// A base that is free in both blocks comes back as is. Otherwise the trailing number is raised:
// "view7" gives "view8", and "123" gives "124". With no trailing number, counting starts at 2, so
// "all" gives "all2", or "all3" once "all2" is taken.
TEST(FindUniqueId, RaisesTheTrailingNumber) {
  CXMLValueCollection shared;
  CXMLValueCollection personal;
  AddView(personal, "all", "All");
  AddView(shared, "view7", "v");
  AddView(shared, "123", "n");
  EXPECT_EQ(custom::FindUniqueId("free", shared, personal), "free");
  EXPECT_EQ(custom::FindUniqueId("all", shared, personal), "all2");
  AddView(shared, "all2", "All");
  EXPECT_EQ(custom::FindUniqueId("all", shared, personal), "all3");
  EXPECT_EQ(custom::FindUniqueId("view7", shared, personal), "view8");
  EXPECT_EQ(custom::FindUniqueId("123", shared, personal), "124");
  // Case matters.
  EXPECT_EQ(custom::FindUniqueId("ALL", shared, personal), "ALL");
  // A number too long to count on still gives a free id.
  const std::string huge = "v" + std::string(40, '9');
  AddView(shared, huge, "h");
  // Forty nines cannot be raised as a number, so "2" is appended instead.
  EXPECT_EQ(custom::FindUniqueId(huge, shared, personal), huge + "2");
}

// The existing "old" view is gone, leaving exactly the five defaults, in this order and all
// active. Each element index is the hint for its id.
TEST(DefaultCollection, WritesTheFiveViewsInTheirHintedElements) {
  CXMLValueCollection c;
  AddView(c, "old", "Old");
  custom::DefaultCollection(c);
  ASSERT_EQ(c.GetArrayCount("tasks/views"), 5);
  const char* ids[] = {"all", "user", "complete", "type", "document"};
  for (int pos = 0; pos < 5; ++pos) {
    const std::string path = c.GetArrayElement("tasks/views", pos);
    EXPECT_EQ(c.GetValue(path + "/id"), ids[pos]);
    EXPECT_TRUE(c.GetBooleanValue(path + "/active"));
    // Hints are the engine's CRC-32 of the id, low 24 bits.
    const unsigned long crc = CRC32(0, ids[pos], std::char_traits<char>::length(ids[pos])) & 0xFFFFFF;
    EXPECT_EQ(c.GetArrayElementIndex("tasks/views", pos), static_cast<int>(crc)) << ids[pos];
  }
  const std::string user = c.GetArrayElement("tasks/views", 1);
  EXPECT_EQ(c.GetValue(user + "/name"), "My Outstanding Issues");
  EXPECT_EQ(c.GetValue(user + "/filter"), "status<>'C'&cleared=.F.&isassigned('XME',assignedto)");
  EXPECT_EQ(c.GetValue(user + "/sort"), "dueon;1;docid;1;");
  EXPECT_EQ(c.GetValue(c.GetArrayElement("tasks/views", 0) + "/columns"),
            "cleared;priority;id;subject;type;assignedto;docid;starton;dueon;archive;roll;desc;status;percent;"
            "reminder;resolution;createdby;createdon;completeby;completeon;clearedby;clearedon;modifiedon;");
  EXPECT_EQ(c.GetValue(c.GetArrayElement("tasks/views", 2) + "/grouping"), "createdby;1;type;1;");
}

// Shared views come first. The personal "user" is skipped because the shared block already has
// that id, so five stored views give four. Both views without an id get one made from the name,
// and the second gets "2" because the first took the plain id. A filter that is exactly
// status='N', in any case, is widened to include blank status. Ids were written into both blocks,
// so both changed flags are set.
TEST(ReadViews, SkipsSeenIdsGeneratesMissingIdsAndWidensNotStarted) {
  CXMLValueCollection shared;
  CXMLValueCollection personal;
  AddView(shared, "user", "Shared Mine");
  AddView(shared, "", "Open / Closed", false, "STATUS='n'");
  AddView(personal, "user", "My Outstanding Issues");  // same id as a shared view
  AddView(personal, "mine", "Mine", true, "status='N'&cleared=.F.");
  const int noIdIndex = AddView(personal, "", "Open / Closed");  // gets a different id

  const custom::ReadViewsResult r = custom::ReadViews(shared, personal);
  ASSERT_EQ(r.views.size(), 4u);
  EXPECT_EQ(r.views[0].text.name, "Shared Mine");
  EXPECT_TRUE(r.views[0].shared);
  EXPECT_EQ(r.views[1].text.id, "open%20%2f%20closed");
  EXPECT_EQ(r.views[1].text.filter, "status='N'|status=' '");
  EXPECT_FALSE(r.views[1].active);
  EXPECT_EQ(r.views[2].text.id, "mine");
  EXPECT_EQ(r.views[2].text.filter, "status='N'&cleared=.F.");  // only the whole filter is widened
  EXPECT_EQ(r.views[3].text.id, "open%20%2f%20closed2");
  EXPECT_EQ(r.views[3].index, noIdIndex);
  EXPECT_TRUE(r.sharedChanged);
  EXPECT_TRUE(r.personalChanged);
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(noIdIndex) + "/id"), "open%20%2f%20closed2");
  // The stored filter is not rewritten.
  EXPECT_EQ(shared.GetValue(shared.GetArrayElement("tasks/views", 1) + "/filter"), "STATUS='n'");
}

// The calls read as current block, then target block, then the definition. Its sort and columns
// are checked below. The result is the element written, or -1.
TEST(SaveEditedView, StaysMovesOrIsNew) {
  CXMLValueCollection shared;
  CXMLValueCollection personal;
  const int own = AddView(personal, "mine", "Mine", false);
  custom::ViewDefinition v{"mine", "Mine 2", "status='C'", "type;1;", "dueon;-1;", "id;subject;"};

  // Staying: its own element, "/active" kept.
  EXPECT_EQ(custom::SaveEditedView(shared, personal, own, false, false, v), own);
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(own) + "/name"), "Mine 2");
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(own) + "/sort"), "dueon;-1;");
  EXPECT_FALSE(personal.GetBooleanValue(custom::ViewElementPath(own) + "/active"));

  // Moving to the shared block: new element there, old one gone.
  const int moved = custom::SaveEditedView(shared, personal, own, false, true, v);
  ASSERT_GE(moved, 0);
  EXPECT_EQ(personal.GetArrayCount("tasks/views"), 0);
  EXPECT_EQ(shared.GetValue(custom::ViewElementPath(moved) + "/columns"), "id;subject;");
  EXPECT_FALSE(shared.GetBooleanValue(custom::ViewElementPath(moved) + "/active"));

  // New: hinted element, active.
  custom::ViewDefinition fresh{"fresh", "Fresh", "", "", "", "id;"};
  // A new view (-1) is placed at the hint for its id and starts active.
  const int created = custom::SaveEditedView(shared, personal, -1, false, false, fresh);
  EXPECT_EQ(created, static_cast<int>(custom::ElementHintForId("fresh")));
  EXPECT_TRUE(personal.GetBooleanValue(custom::ViewElementPath(created) + "/active"));

  // An element that is not there is not written.
  EXPECT_EQ(custom::SaveEditedView(shared, personal, 999, false, false, v), -1);
  // The one element left is fresh; the call for index 999 added nothing.
  EXPECT_EQ(personal.GetArrayCount("tasks/views"), 1);
}

class ViewCommands : public ::testing::Test {
 protected:
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow main{&frame};
};

// "user2" is taken, so the copy of "user" gets "user3". It keeps the name, filter and active flag,
// goes last in the array, and the personal block is handed back to the frame once. An index with
// no element gives nullopt.
TEST_F(ViewCommands, CopyKeepsTheNameUnderAFreeId) {
  CXMLValueCollection personal = Wrap(frame.personal);
  custom::DefaultCollection(personal);
  AddView(personal, "user2", "Other");
  const int user = personal.GetArrayElementIndex("tasks/views", 1);
  EXPECT_EQ(custom::CopyView(user, false), "user3");
  personal = Wrap(frame.personal);
  const std::string copy = personal.GetArrayElement("tasks/views", personal.GetArrayCount("tasks/views") - 1);
  EXPECT_EQ(personal.GetValue(copy + "/name"), "My Outstanding Issues");
  EXPECT_EQ(personal.GetValue(copy + "/filter"), "status<>'C'&cleared=.F.&isassigned('XME',assignedto)");
  EXPECT_TRUE(personal.GetBooleanValue(copy + "/active"));
  EXPECT_EQ(frame.personalSets, 1);
  EXPECT_EQ(custom::CopyView(12345, false), std::nullopt);
}

// The second argument selects the shared block. With false as the last argument, ShowView hides
// the view and returns its id. Show, set and the first delete each hand the shared block back,
// giving three; the failed second delete does not.
TEST_F(ViewCommands, ShowHideDeleteAndSetValue) {
  CXMLValueCollection shared = Wrap(frame.shared);
  const int index = AddView(shared, "team", "Team");
  EXPECT_EQ(custom::ShowView(index, true, false), "team");
  EXPECT_FALSE(Wrap(frame.shared).GetBooleanValue(custom::ViewElementPath(index) + "/active"));
  EXPECT_TRUE(custom::SetViewValue(index, true, "/sort", "dueon;1;"));
  EXPECT_EQ(custom::ReadViewSortGrouping(index, true)->sort, "dueon;1;");
  EXPECT_TRUE(custom::DeleteView(index, true));
  EXPECT_EQ(Wrap(frame.shared).GetArrayCount("tasks/views"), 0);
  EXPECT_FALSE(custom::DeleteView(index, true));
  EXPECT_EQ(frame.sharedSets, 3);
}

// The personal "mine" is replaced by the five defaults, starting with "all", while the shared
// block keeps its single view.
TEST_F(ViewCommands, DefaultViewsReplacePersonalViewsOnly) {
  CXMLValueCollection shared = Wrap(frame.shared);
  AddView(shared, "team", "Team");
  CXMLValueCollection personal = Wrap(frame.personal);
  AddView(personal, "mine", "Mine");
  EXPECT_TRUE(custom::RestoreDefaultViews());
  personal = Wrap(frame.personal);
  ASSERT_EQ(personal.GetArrayCount("tasks/views"), 5);
  EXPECT_EQ(personal.GetValue(personal.GetArrayElement("tasks/views", 0) + "/id"), "all");
  EXPECT_EQ(Wrap(frame.shared).GetArrayCount("tasks/views"), 1);
}

TEST_F(ViewCommands, MissingBlocksAndMissingFrame) {
  // The host has no personal block: a new document stands in and is handed back.
  frame.personal = platform::XmlDocument();
  EXPECT_TRUE(custom::RestoreDefaultViews());
  ASSERT_TRUE(frame.personal);
  EXPECT_EQ(Wrap(frame.personal).GetArrayCount("tasks/views"), 5);

  const auto loaded = custom::LoadViews();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->views.size(), 5u);

  // With no main window, each command fails rather than acting.
  testing_support::ScopedMainWindow noFrame(nullptr);
  EXPECT_FALSE(custom::RestoreDefaultViews());
  EXPECT_EQ(custom::CopyView(0, false), std::nullopt);
  EXPECT_FALSE(custom::LoadViews());
}

}  // namespace
