// The Issue Views dialog: the list of both blocks, its actions and
// questions, and what OK and Cancel hand to the host.

#include "custom/views_dialog.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/recording_services.h"

namespace {

using custom::CKXTaskViewEdit;
using custom::CKXTaskViews;
using host::CXMLValueCollection;
namespace ids = custom::views_dialog;

// Unlike the editor tests' helper, this one always writes "/id", even when empty, and writes no
// sort. It returns the new element's index in the array.
int AddView(CXMLValueCollection& c, const std::string& id, const std::string& name, bool active = true) {
  const int index = c.GetUniqueArrayElementIndex("tasks/views", -1);
  const std::string path = custom::ViewElementPath(index);
  c.SetValue(path + "/id", id);
  c.SetValue(path + "/name", name);
  c.SetValue(path + "/columns", "id;");
  c.SetBooleanValue(path + "/active", active);
  return index;
}

// RunViewEditor forwards to editor, whose default declines, so New and Edit change nothing unless
// a test scripts it. StoreBlock records the shared flag with the block's XML and always succeeds.
// ResetSortGrouping records each index and flag it is given.
struct ScriptedHost : custom::IssueViewsHost {
  std::function<bool(CKXTaskViewEdit&)> editor = [](CKXTaskViewEdit&) { return false; };
  std::vector<std::pair<bool, std::string>> stored;  // shared flag, XML
  std::vector<std::pair<int, bool>> resets;
  bool RunViewEditor(CKXTaskViewEdit& e) override { return editor(e); }
  bool StoreBlock(bool shared, const platform::XmlDocument& block) override {
    stored.emplace_back(shared, block.ToXml());
    return true;
  }
  void ResetSortGrouping(int index, bool shared) override { resets.emplace_back(index, shared); }
};

// Each line's text gets "+" when checked and "-" when not, so one vector compares both the names
// and the check marks.
std::vector<std::string> Texts(const CKXTaskViews& dialog) {
  std::vector<std::string> texts;
  for (const auto& line : dialog.Lines()) texts.push_back(line.text + (line.checked ? "+" : "-"));
  return texts;
}

// Shared holds two views, the second inactive. Personal gets the five defaults. As the views tests
// show, one of them also has the id "all", which is already used in the shared block.
class ViewsDialog : public testing::Test {
 protected:
  ViewsDialog() {
    AddView(shared, "team", "Team Issues");
    AddView(shared, "all", "Shared All", false);
    custom::DefaultCollection(personal);
  }
  CXMLValueCollection shared;
  CXMLValueCollection personal;
  ScriptedHost host;
  testing_support::ScopedRecordingServices services;
};

// Shared lines come first, then personal ones. The personal default sharing the id "all" is left
// out, so five defaults give four lines. Check marks follow each "/active".
TEST_F(ViewsDialog, ListsSharedThenPersonalSkippingTakenIds) {
  CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
  EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"Team Issues+", "Shared All-", "My Outstanding Issues+",
                                                      "Uncleared Issues+", "Issues By Type+",
                                                      "Selected Document Issues+"}));
  EXPECT_TRUE(dialog.Lines()[0].Shared());
  EXPECT_FALSE(dialog.Lines()[2].Shared());
}

TEST_F(ViewsDialog, WithoutASelectionLineActionsBeep) {
  CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
  EXPECT_FALSE(dialog.OnEdit());
  EXPECT_FALSE(dialog.OnCopy());
  EXPECT_FALSE(dialog.OnDelete());
  EXPECT_TRUE(services.MessageBoxes().empty());
  const CKXTaskViews::ContextMenu onSpace = dialog.OnContextMenu(-1);
  EXPECT_EQ(onSpace.defaultCommand, ids::kNewCommand);
  EXPECT_FALSE(onSpace.lineCommandsEnabled);
  const CKXTaskViews::ContextMenu onLine = dialog.OnContextMenu(3);
  EXPECT_EQ(onLine.defaultCommand, ids::kEditCommand);
  EXPECT_EQ(dialog.Selection(), 3);
}

TEST_F(ViewsDialog, DeleteAsksAndNoKeepsTheView) {
  CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
  dialog.Select(0);
  services.Answer({host::IDNO, host::IDYES});
  dialog.OnDelete();
  EXPECT_EQ(dialog.Lines().size(), 6u);
  dialog.Select(3);
  dialog.OnDelete();
  ASSERT_EQ(services.MessageBoxes().size(), 2u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "Are you sure you want to delete the shared view 'Team Issues'?");
  EXPECT_EQ(services.MessageBoxes()[0].flags, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2);
  EXPECT_EQ(services.MessageBoxes()[1].text, "Are you sure you want to delete the view 'Uncleared Issues'?");
  EXPECT_EQ(dialog.Lines().size(), 5u);
  EXPECT_EQ(dialog.Selection(), 2);
  // The host's blocks are untouched until OK.
  EXPECT_EQ(personal.GetArrayCount("tasks/views"), 5);
}

// The inner scope ends the first dialog without OK. Its copy and cleared check are therefore never
// handed over, and the personal block keeps its five elements.
TEST_F(ViewsDialog, CancelHandsNothingAndOkStoresChecksPersonalThenShared) {
  {
    CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
    dialog.Select(2);
    dialog.OnCopy();
    dialog.SetChecked(0, false);
  }  // Cancel: the dialog goes without OK
  EXPECT_TRUE(host.stored.empty());
  EXPECT_EQ(personal.GetArrayCount("tasks/views"), 5);

  CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
  dialog.SetChecked(0, false);
  dialog.SetChecked(1, true);
  dialog.Select(2);
  dialog.OnCopy();  // a refill keeps the check marks
  EXPECT_EQ(Texts(dialog)[0], "Team Issues-");
  EXPECT_EQ(Texts(dialog)[1], "Shared All+");
  ASSERT_TRUE(dialog.OnOK());
  ASSERT_EQ(host.stored.size(), 2u);
  EXPECT_FALSE(host.stored[0].first);
  EXPECT_TRUE(host.stored[1].first);
  CXMLValueCollection storedShared;
  storedShared.SetXML(host.stored[1].second);
  // The host's shared block is unchanged, so its first element index addresses the same element in
  // the stored XML.
  EXPECT_FALSE(storedShared.GetBooleanValue(custom::ViewElementPath(shared.GetArrayElementIndex("tasks/views", 0)) +
                                            "/active"));
  CXMLValueCollection storedPersonal;
  storedPersonal.SetXML(host.stored[0].second);
  // Five defaults plus the copy made before OK.
  EXPECT_EQ(storedPersonal.GetArrayCount("tasks/views"), 6);
  EXPECT_TRUE(host.resets.empty());
}

TEST_F(ViewsDialog, NewAndEditGoThroughTheEditorAndEditedViewsGetTheirSortBack) {
  CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
  host.editor = [](CKXTaskViewEdit& e) {
    e.OnNameChanged("Late Items");
    return e.OnOK();
  };
  dialog.OnDoubleClick(-1);  // New on empty space
  ASSERT_EQ(dialog.Lines().size(), 7u);
  EXPECT_EQ(dialog.Lines()[static_cast<std::size_t>(dialog.Selection())].text, "Late Items");

  host.editor = [](CKXTaskViewEdit& e) {
    e.OnNameChanged("Team Work");
    return e.OnOK();
  };
  dialog.OnDoubleClick(0);
  EXPECT_EQ(dialog.Lines()[0].text, "Team Work");
  ASSERT_TRUE(dialog.OnOK());
  ASSERT_EQ(host.resets.size(), 1u);
  EXPECT_EQ(host.resets[0], std::make_pair(dialog.Lines()[0].Index(), true));
}

// The extra personal view makes six personal elements, shown as five lines beside the two shared
// ones. Answering No to the defaults question changes nothing. Yes, given through OnCommand,
// leaves four personal lines.
TEST_F(ViewsDialog, DefaultsAskThenReplaceOnlyPersonalViews) {
  AddView(personal, "extra", "Extra");
  CKXTaskViews dialog(personal.GetDocument(), shared.GetDocument(), host);
  ASSERT_EQ(dialog.Lines().size(), 7u);
  services.Answer({host::IDNO});
  dialog.OnDefaults();
  EXPECT_FALSE(dialog.DefaultsRestored());
  EXPECT_EQ(dialog.Lines().size(), 7u);
  services.Answer({host::IDYES});
  dialog.OnCommand(ids::kDefaultsCommand);
  EXPECT_TRUE(dialog.DefaultsRestored());
  EXPECT_EQ(dialog.Lines().size(), 6u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "Are you sure you wish to restore the defaults?");
  dialog.Select(0);
  host.editor = [](CKXTaskViewEdit& e) { return e.OnOK(); };
  dialog.OnEdit();
  ASSERT_TRUE(dialog.OnOK());
  // The personal block without views first, then with the defaults, then the shared block.
  ASSERT_EQ(host.stored.size(), 3u);
  CXMLValueCollection first;
  first.SetXML(host.stored[0].second);
  EXPECT_EQ(first.GetArrayCount("tasks/views"), 0);
  CXMLValueCollection second;
  second.SetXML(host.stored[1].second);
  EXPECT_EQ(second.GetArrayCount("tasks/views"), 5);
  EXPECT_TRUE(host.stored[2].first);
  EXPECT_TRUE(host.resets.empty());
}

}  // namespace
