// The view dialogs on real widgets: the view editor with its sort dialog
// stores what was typed and chosen, the Issue Views dialog deletes a view
// after Yes, and the filter and columns dialogs hand back their texts.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "custom/ui/view_columns_dialog.h"
#include "custom/ui/view_edit_dialog.h"
#include "custom/ui/view_filter_dialog.h"
#include "custom/ui/view_levels_dialog.h"
#include "custom/ui/view_ui_text.h"
#include "custom/ui/views_dialog.h"
#include "custom/view_edit_sort.h"
#include "tests/support/recording_services.h"

namespace {

using host::CXMLValueCollection;

// Takes the first QDialogButtonBox found under the dialog and presses its Ok button.
void ClickOk(QDialog& dialog) {
  QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void Picture(QWidget& widget, const char* name) {
  // Lets pending layout and paint events run, so the grab shows the current state.
  QApplication::processEvents();
  widget.grab().save(QString(PAPYREL_BINARY_DIR) + "/" + name);
}

// The Sort button runs the real sort dialog on "dueon;1;docid;1;": Due On
// becomes descending, the second level goes to None and back to Document.
struct SortOnScreen : custom::ViewValueEditors {
  // Only Sort is handled; other values return false.
  bool Edit(custom::ViewValue which, std::string& value) override {
    if (which != custom::ViewValue::Sort) return false;
    custom::CKXTaskViewEditSort model(value);
    custom_ui::ViewLevelsDialog dialog(model);
    dialog.show();
    // Index 1 of the first order list makes Due On descending, which gives "dueon;-1;".
    dialog.OrderList(0)->setCurrentIndex(1);
    // None at level 1 disables level 2; choosing Document again enables it.
    dialog.FieldList(1)->setCurrentText("None");
    EXPECT_FALSE(dialog.FieldList(2)->isEnabled());
    dialog.FieldList(1)->setCurrentText("Document");
    EXPECT_TRUE(dialog.FieldList(2)->isEnabled());
    // Due On, already chosen at level 0, is not offered at level 1.
    EXPECT_EQ(dialog.FieldList(1)->findText("Due On"), -1);
    Picture(dialog, "view-sort.png");
    ClickOk(dialog);
    // After OK, "dueon;1;docid;1;" comes back as "dueon;-1;docid;1;".
    value = model.Result();
    return true;
  }
};

class ViewDialogsUi : public testing::Test {
 protected:
  ViewDialogsUi() {
    // personal gets the default views; shared gets one active view with the id team and the name
    // Team Issues.
    custom::DefaultCollection(personal);
    // The returned index names the new element, and ViewElementPath turns it into a path.
    const int team = shared.GetUniqueArrayElementIndex("tasks/views", -1);
    shared.SetValue(custom::ViewElementPath(team) + "/id", "team");
    shared.SetValue(custom::ViewElementPath(team) + "/name", "Team Issues");
    shared.SetValue(custom::ViewElementPath(team) + "/columns", "id;subject;");
    shared.SetBooleanValue(custom::ViewElementPath(team) + "/active", true);
  }
  // Maps a position in personal's views to the element index that paths use.
  int PersonalIndex(int position) const { return personal.GetArrayElementIndex("tasks/views", position); }

  CXMLValueCollection shared;
  CXMLValueCollection personal;
  testing_support::ScopedRecordingServices services;
};

TEST_F(ViewDialogsUi, ViewEditorStoresTheNewNameAndSortOnOk) {
  // Position 1 is the default view named My Outstanding Issues, with the id user.
  const int user = PersonalIndex(1);
  custom::CKXTaskViewEdit model(shared, personal, user, false);
  SortOnScreen editors;
  custom_ui::ViewEditDialog dialog(model, editors);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Edit View");
  EXPECT_EQ(dialog.NameEdit()->text(), "My Outstanding Issues");
  EXPECT_EQ(dialog.ValueText(custom::ViewValue::Sort)->text(), "dueon;1;docid;1;");
  EXPECT_EQ(custom_ui::FindControl<QLineEdit>(dialog, custom::view_edit::kIdEdit), dialog.IdEdit());
  dialog.NameEdit()->selectAll();
  QTest::keyClicks(dialog.NameEdit(), "My Late Issues");
  // Editing the name of an existing view leaves its id alone.
  EXPECT_EQ(dialog.IdEdit()->text(), "user");  // an existing id does not follow the name
  QTest::mouseClick(static_cast<QAbstractButton*>(dialog.ValueButton(custom::ViewValue::Sort)), Qt::LeftButton);
  EXPECT_EQ(dialog.ValueText(custom::ViewValue::Sort)->text(), "dueon;-1;docid;1;");
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(user) + "/sort"), "dueon;1;docid;1;");  // not before OK
  Picture(dialog, "view-editor.png");
  ClickOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(user) + "/name"), "My Late Issues");
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(user) + "/sort"), "dueon;-1;docid;1;");
}

TEST_F(ViewDialogsUi, NewViewFollowsTheNameAndARefusedIdKeepsTheDialogOpen) {
  // -1 opens the editor on a new view.
  custom::CKXTaskViewEdit model(shared, personal, -1, false);
  SortOnScreen editors;
  custom_ui::ViewEditDialog dialog(model, editors);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "New View");
  QTest::keyClicks(dialog.NameEdit(), "Team");
  // The id follows the name in lower case, with 2 added because team already exists in shared.
  EXPECT_EQ(dialog.IdEdit()->text(), "team2");
  dialog.IdEdit()->clear();
  QTest::keyClicks(dialog.IdEdit(), "team");
  QTest::keyClicks(dialog.NameEdit(), " Work");
  // Once the id was typed by hand, later name edits no longer change it.
  EXPECT_EQ(dialog.IdEdit()->text(), "team");
  // OK is refused: the dialog stays open, one message is shown, the id text is selected, and
  // personal keeps its five views.
  ClickOk(dialog);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "A view with the identifier 'team' already exists.");
  EXPECT_EQ(dialog.IdEdit()->selectedText(), "team");
  EXPECT_EQ(personal.GetArrayCount("tasks/views"), 5);
}

struct StoringHost : custom::IssueViewsHost {
  std::vector<std::string> stored;
  // Opens no nested editor. StoreBlock records each block's XML and reports success.
  bool RunViewEditor(custom::CKXTaskViewEdit&) override { return false; }
  bool StoreBlock(bool, const platform::XmlDocument& block) override {
    stored.push_back(block.ToXml());
    return true;
  }
  void ResetSortGrouping(int, bool) override {}
};

TEST_F(ViewDialogsUi, IssueViewsDeletesAViewAfterYes) {
  StoringHost host;
  custom::CKXTaskViews model(personal.GetDocument(), shared.GetDocument(), host);
  custom_ui::IssueViewsDialog dialog(model);
  dialog.show();
  QListWidget* list = dialog.ViewList();
  // Six rows: the shared team view first, checked because it is active, then the five personal
  // views.
  ASSERT_EQ(list->count(), 6);
  EXPECT_EQ(list->item(0)->text(), "Team Issues");
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  Picture(dialog, "issue-views.png");
  // Row 2, My Outstanding Issues, is deleted after Yes, and the current row moves up to 1.
  list->setCurrentRow(2);
  services.Answer({host::IDYES});
  QTest::mouseClick(custom_ui::FindControl<QPushButton>(dialog, custom::views_dialog::kDeleteButton), Qt::LeftButton);
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].text, "Are you sure you want to delete the view 'My Outstanding Issues'?");
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->currentRow(), 1);
  // The context menu on empty space offers New only.
  const std::unique_ptr<QMenu> menu = dialog.MakeContextMenu(QPoint(5, list->viewport()->height() - 3));
  EXPECT_EQ(menu->defaultAction()->data().toInt(), custom::views_dialog::kNewCommand);
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  ClickOk(dialog);
  // OK stores two blocks. The first holds four views, one fewer than personal, which stays at
  // five.
  ASSERT_EQ(host.stored.size(), 2u);
  CXMLValueCollection stored;
  stored.SetXML(host.stored[0]);
  EXPECT_EQ(stored.GetArrayCount("tasks/views"), 4);
  EXPECT_EQ(personal.GetArrayCount("tasks/views"), 5);  // the dialog worked on its own copy
}

TEST_F(ViewDialogsUi, FilterDialogBuildsTheOutstandingFilter) {
  custom::ViewFilterModel model({}, {{"ann", "Ann Smith"}}, {}, 46000);
  model.Load("");
  custom_ui::ViewFilterDialog dialog(model, nullptr);
  dialog.show();
  // The text value is disabled until a text field is chosen, and index 0 takes that choice back.
  EXPECT_FALSE(dialog.TextValue()->isEnabled());
  dialog.Combo(custom::FilterControl::Status)->setCurrentText("Not Completed");
  dialog.Combo(custom::FilterControl::Cleared)->setCurrentText("Not Cleared");
  dialog.Combo(custom::FilterControl::AssignedTo)->setCurrentText("Current User");
  dialog.Combo(custom::FilterControl::TextField)->setCurrentText("Subject");
  EXPECT_TRUE(dialog.TextValue()->isEnabled());
  dialog.Combo(custom::FilterControl::TextField)->setCurrentIndex(0);
  Picture(dialog, "view-filter.png");
  dialog.Tabs()->setCurrentIndex(1);
  // The simple filter joins the three choices with &.
  EXPECT_EQ(dialog.SimpleText()->toPlainText(), "status<>'C'&cleared=.F.&isassigned('XME',assignedto)");
  QTest::keyClicks(dialog.AdditionalText(), "priority='0'");
  ClickOk(dialog);
  // The additional text is appended in parentheses after another &.
  EXPECT_EQ(model.Result(), "status<>'C'&cleared=.F.&isassigned('XME',assignedto)&(priority='0')");
}

TEST_F(ViewDialogsUi, ColumnsDialogMovesNamesAndBuildsTheList) {
  custom::CKXTaskViewEditColumns model("docid;id;");
  custom_ui::ViewColumnsDialog dialog(model);
  dialog.show();
  auto* add = custom_ui::FindControl<QPushButton>(dialog, custom::view_columns::kAddButton);
  auto* up = custom_ui::FindControl<QPushButton>(dialog, custom::view_columns::kUpButton);
  // Add is enabled only while an available item is selected.
  EXPECT_FALSE(add->isEnabled());
  dialog.AvailableList()->item(1)->setSelected(true);  // Subject
  EXPECT_TRUE(add->isEnabled());
  QTest::mouseClick(add, Qt::LeftButton);
  // Subject is appended as the third column and stays selected, which enables Up.
  ASSERT_EQ(dialog.SelectedList()->count(), 3);
  EXPECT_TRUE(dialog.SelectedList()->item(2)->isSelected());
  EXPECT_TRUE(up->isEnabled());
  QTest::mouseClick(up, Qt::LeftButton);
  Picture(dialog, "view-columns.png");
  ClickOk(dialog);
  // One Up puts subject before id.
  EXPECT_EQ(model.Result(), "docid;subject;id;");
}

}  // namespace
