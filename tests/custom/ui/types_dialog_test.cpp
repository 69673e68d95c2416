// The Issue Types list and the type editor on real widgets: a type added
// through both dialogs reaches the catalogue, and a type in use is deleted
// after Yes with its references cleared.

#include "custom/ui/types_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "custom/ui/type_edit_dialog.h"
#include "tests/custom/type_dialogs_fixture.h"

namespace {

using namespace type_dialog;
using namespace type_dialogs_test;

// Runs `steps` on the type editor as soon as it is shown modally.
void OnceEditorShows(std::function<void(custom_ui::TypeEditDialog&)> steps) {
  // The zero-delay timer fires once the event loop turns, which first happens inside the editor's
  // modal loop started by the next click. So this must be called before that click. An ASSERT
  // inside returns from the lambda only.
  QTimer::singleShot(0, [steps] {
    auto* editor = qobject_cast<custom_ui::TypeEditDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    steps(*editor);
  });
}

// Screenshots are written into the directory named by PAPYREL_BINARY_DIR.
QString Screenshot(const char* name) { return QString(PAPYREL_BINARY_DIR) + "/" + name; }

TEST_F(TypeDialogsTest, AddingATypeThroughTheDialogsStoresItOnOK) {
  CKXTaskTypes model = Open();
  custom_ui::TypesDialog dialog(model, nullptr);
  dialog.show();
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 4);
  // Row 0 is None, with its name in column 1 and ids in column 0.
  EXPECT_EQ(dialog.List()->topLevelItem(0)->text(1), "None");
  ASSERT_TRUE(dialog.grab().save(Screenshot("issue-types.png")));

  OnceEditorShows([](custom_ui::TypeEditDialog& editor) {
    EXPECT_EQ(editor.windowTitle(), "Add Type");
    // Typing three characters leaves two, because the id box takes two.
    QTest::keyClicks(editor.IdEdit(), "XYZ");  // the box takes two characters
    EXPECT_EQ(editor.IdEdit()->text(), "XY");
    QTest::keyClicks(editor.NameEdit(), "External Query");
    editor.Check(kRollForwardCheck)->click();
    editor.grab().save(Screenshot("edit-type.png"));
    QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
  });
  // The click returns only after the modal editor closes, so the steps above have run by the next
  // line.
  QTest::mouseClick(dialog.Button(kAddButton), Qt::LeftButton);
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 5);
  EXPECT_EQ(dialog.List()->currentItem()->text(0), "XY");
  // Nothing reaches the host before the list dialog's OK.
  EXPECT_EQ(frame.sharedSets, 0);

  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(HostCatalogue().back(), "XY=External Query");
  host::CXMLValueCollection c;
  c.SetDocument(frame.shared);
  EXPECT_TRUE(custom::ReadTypeSettings(c, "XY").rollForward);
}

TEST_F(TypeDialogsTest, DeletingATypeInUseAfterYesClearsItsReferences) {
  CKXTaskTypes model = Open();
  custom_ui::TypesDialog dialog(model, nullptr);
  dialog.show();
  // Row 0 is None, so CI is row 1.
  QTreeWidgetItem* ci = dialog.List()->topLevelItem(1);
  ASSERT_EQ(ci->text(0), "CI");
  dialog.List()->setCurrentItem(ci);
  // Yes to the confirmation, then Yes to the in-use question.
  host.Answer({host::IDYES, host::IDYES});
  QTest::mouseClick(dialog.Button(kDeleteButton), Qt::LeftButton);
  EXPECT_EQ(host.MessageBoxes().size(), 2u);
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
  EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), "RN");
  // The references are cleared at once, before the dialog's OK.
  EXPECT_EQ(TypeOf("G1"), "");
  EXPECT_EQ(Field(documents, "D1", "access"), "");

  // The None row cannot go.
  dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
  QTest::mouseClick(dialog.Button(kDeleteButton), Qt::LeftButton);
  EXPECT_EQ(host.MessageBoxes().back().text, kNoneTypeNotDeletable);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 3);
}

TEST_F(TypeDialogsTest, DoubleClickEditsAndTheLayoutIsStoredWithTheType) {
  // Stands in for the layout sheet: it records the type id, hides Status for new issues, and
  // returns true to keep the change.
  struct HideStatus : custom::TypeLayoutEditor {
    std::string id;
    bool EditLayout(std::string_view typeId, custom::TypeSettings& settings) override {
      id = typeId;
      settings.showNew[static_cast<int>(custom::TypeSection::Status)] = false;
      return true;
    }
  } sheet;
  CKXTaskTypes model = Open();
  custom_ui::TypesDialog dialog(model, &sheet);
  dialog.show();
  OnceEditorShows([](custom_ui::TypeEditDialog& editor) {
    EXPECT_EQ(editor.windowTitle(), "Edit Type");
    EXPECT_EQ(editor.NameEdit()->text(), "Review Note");
    EXPECT_TRUE(editor.Check(kRollForwardCheck)->isChecked());
    EXPECT_FALSE(editor.Check(kAllowRollForwardCheck)->isChecked());
    editor.grab().save(Screenshot("edit-type-layout.png"));
    QTest::mouseClick(static_cast<QPushButton*>(editor.Control(kLayoutButton)), Qt::LeftButton);
    QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
  });
  QTreeWidgetItem* rn = dialog.List()->topLevelItem(2);
  // Emitting the signal directly acts as a double click on RN, which opens the editor.
  emit dialog.List()->itemDoubleClicked(rn, 0);
  EXPECT_EQ(sheet.id, "RN");
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  host::CXMLValueCollection c;
  c.SetDocument(frame.shared);
  // Status is now hidden for new issues too; for existing issues the catalogue already hid it.
  EXPECT_FALSE(custom::ReadTypeSettings(c, "RN").Shows(custom::TypeSection::Status, true));
  EXPECT_FALSE(custom::ReadTypeSettings(c, "RN").Shows(custom::TypeSection::Status, false));  // as it was
}

}  // namespace
