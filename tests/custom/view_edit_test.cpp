// The view editor: opening, automatic ids, value buttons, and what OK and
// Cancel leave in the two views collections.

#include "custom/view_edit.h"

#include <gtest/gtest.h>

#include "tests/support/recording_services.h"

namespace {

using custom::CKXTaskViewEdit;
using custom::ViewValue;
using host::CXMLValueCollection;
namespace ids = custom::view_edit;

int AddView(CXMLValueCollection& c, const std::string& id, const std::string& name, bool active = true) {
  const int index = c.GetUniqueArrayElementIndex("tasks/views", -1);
  const std::string path = custom::ViewElementPath(index);
  if (!id.empty()) c.SetValue(path + "/id", id);
  c.SetValue(path + "/name", name);
  c.SetValue(path + "/columns", "id;");
  c.SetValue(path + "/sort", "dueon;1;");
  c.SetBooleanValue(path + "/active", active);
  return index;
}

std::string Value(const CXMLValueCollection& c, int index, const std::string& key) {
  return c.GetValue(custom::ViewElementPath(index) + key);
}

struct ScriptedEditors : custom::ViewValueEditors {
  std::string answer;
  bool ok = true;
  std::vector<std::pair<ViewValue, std::string>> opened;
  bool Edit(ViewValue which, std::string& value) override {
    opened.emplace_back(which, value);
    if (ok) value = answer;
    return ok;
  }
};

class ViewEdit : public testing::Test {
 protected:
  CXMLValueCollection shared;
  CXMLValueCollection personal;
  testing_support::ScopedRecordingServices services;
};

TEST_F(ViewEdit, NewViewFollowsTheNameUntilTheIdIsTyped) {
  AddView(shared, "open%20items", "Open Items");
  CKXTaskViewEdit editor(shared, personal, -1, false);
  EXPECT_EQ(editor.Title(), "New View");
  EXPECT_EQ(editor.Columns(), "type;docid;id;subject;assignedto;dueon;status;");
  editor.OnNameChanged("Open Items");
  EXPECT_EQ(editor.Id(), "open%20items2");
  editor.OnIdChanged("mine");
  editor.OnNameChanged("Something Else");
  EXPECT_EQ(editor.Id(), "mine");
  EXPECT_FALSE(editor.AutomaticId());
  ASSERT_TRUE(editor.OnOK());
  EXPECT_EQ(Value(personal, editor.Index(), "/id"), "mine");
  EXPECT_EQ(Value(personal, editor.Index(), "/name"), "Something Else");
  EXPECT_TRUE(personal.GetBooleanValue(custom::ViewElementPath(editor.Index()) + "/active"));
  EXPECT_EQ(editor.Index(), personal.GetArrayElementIndex("tasks/views", 0));
}

TEST_F(ViewEdit, OpeningAViewWithoutIdMakesOneAndNamesAndIdsAreCut) {
  const int index = AddView(personal, "", "All Issues");
  AddView(shared, "all%20issues", "Shared");
  CKXTaskViewEdit editor(shared, personal, index, false);
  EXPECT_EQ(editor.Title(), "Edit View");
  EXPECT_EQ(editor.Id(), "all%20issues2");
  EXPECT_TRUE(editor.AutomaticId());
  editor.OnNameChanged(std::string(200, 'n'));
  EXPECT_EQ(editor.Name().size(), 150u);
  EXPECT_EQ(editor.Id().size(), 150u);
}

TEST_F(ViewEdit, ValueButtonsOpenTheirEditorAndTakeTheAnswerOnOk) {
  const int index = AddView(personal, "v", "V");
  CKXTaskViewEdit editor(shared, personal, index, false);
  ScriptedEditors editors;
  editors.answer = "docid;-1;";
  EXPECT_TRUE(editor.OnValueButton(ViewValue::Sort, editors));
  EXPECT_EQ(editor.Sort(), "docid;-1;");
  editors.ok = false;
  EXPECT_FALSE(editor.OnValueButton(ViewValue::Columns, editors));
  EXPECT_EQ(editor.Columns(), "id;");
  ASSERT_EQ(editors.opened.size(), 2u);
  EXPECT_EQ(editors.opened[0].second, "dueon;1;");
  // Nothing is stored before OK.
  EXPECT_EQ(Value(personal, index, "/sort"), "dueon;1;");
  ASSERT_TRUE(editor.OnOK());
  EXPECT_EQ(Value(personal, index, "/sort"), "docid;-1;");
  EXPECT_EQ(editor.Index(), index);
}

TEST_F(ViewEdit, NoColumnsIsRefused) {
  const int index = AddView(personal, "v", "V");
  CKXTaskViewEdit editor(shared, personal, index, false);
  ScriptedEditors editors;  // answers ""
  editor.OnValueButton(ViewValue::Columns, editors);
  const std::string before = personal.GetXML();
  EXPECT_FALSE(editor.OnOK());
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "You cannot create a view with no columns.");
  EXPECT_EQ(personal.GetXML(), before);
}

TEST_F(ViewEdit, AChangedIdTakenInEitherBlockIsRefused) {
  AddView(shared, "team", "Team");
  AddView(personal, "mine2", "Mine 2");
  const int index = AddView(personal, "mine", "Mine");
  for (const char* taken : {"team", "mine2"}) {
    CKXTaskViewEdit editor(shared, personal, index, false);
    editor.OnIdChanged(taken);
    EXPECT_FALSE(editor.OnOK()) << taken;
    EXPECT_EQ(editor.FocusControl(), ids::kIdEdit);
  }
  ASSERT_EQ(services.MessageBoxes().size(), 2u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "A view with the identifier 'team' already exists.");
  EXPECT_EQ(services.MessageBoxes()[0].flags & host::MB_ICONMASK, host::MB_ICONEXCLAMATION);
  EXPECT_EQ(Value(personal, index, "/id"), "mine");
}

TEST_F(ViewEdit, MovingBetweenBlocks) {
  AddView(shared, "all", "Shared All");
  AddView(shared, "mine", "Shared Mine");
  const int all = AddView(personal, "all", "All Issues", false);
  const int mine = AddView(personal, "mine", "Mine");

  // A default id may join the shared view of the same id; "/active" moves along.
  CKXTaskViewEdit moveAll(shared, personal, all, false);
  moveAll.OnSharedChanged(true);
  ASSERT_TRUE(moveAll.OnOK());
  EXPECT_FALSE(personal.ValueExists(custom::ViewElementPath(all)));
  EXPECT_EQ(Value(shared, moveAll.Index(), "/name"), "All Issues");
  EXPECT_FALSE(shared.GetBooleanValue(custom::ViewElementPath(moveAll.Index()) + "/active"));
  EXPECT_EQ(shared.GetArrayCount("tasks/views"), 3);

  // Any other id is refused and the check box returns.
  CKXTaskViewEdit moveMine(shared, personal, mine, false);
  moveMine.OnSharedChanged(true);
  EXPECT_FALSE(moveMine.OnOK());
  EXPECT_FALSE(moveMine.Shared());
  EXPECT_EQ(moveMine.FocusControl(), ids::kSharedCheck);
  EXPECT_EQ(Value(personal, mine, "/name"), "Mine");
  EXPECT_EQ(shared.GetArrayCount("tasks/views"), 3);

  // A view whose id is free moves back to the personal block.
  CKXTaskViewEdit back(shared, personal, moveAll.Index(), true);
  back.OnIdChanged("everything");
  back.OnSharedChanged(false);
  ASSERT_TRUE(back.OnOK());
  EXPECT_EQ(Value(personal, back.Index(), "/id"), "everything");
  EXPECT_EQ(shared.GetArrayCount("tasks/views"), 2);
}

}  // namespace
