// The type layout sheet on real widgets: icons switch sections, Default
// resets both tabs, and only OK stores the flags.

#include "edit/ui/customize_sheet_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

namespace ids = task_edit_customize;

// Returns a button from the first QDialogButtonBox found in the dialog.
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// Tab 0 edits the new-issue flags and tab 1 the existing-issue flags. Clicking an icon disables
// its preview but changes no parameter until OK. The screenshot goes to the build directory.
TEST(CustomizeSheetDialog, IconsDefaultAndOk) {
  CustomizeParameters forNew, forExisting;
  forExisting.description = 0;
  CTaskEditCustomizeSheet sheet(&forNew, &forExisting, CTaskEditCustomizeSheet::CaptionFor("CN"));
  edit_ui::CustomizeSheetDialog dialog(sheet);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Customize CN Type Layout");
  EXPECT_FALSE(dialog.Preview(1, 1335)->isEnabled());
  QTest::mouseClick(dialog.Icon(0, ids::kReminderIcon), Qt::LeftButton);
  EXPECT_FALSE(dialog.Preview(0, 1379)->isEnabled());
  EXPECT_EQ(forNew.reminder, 1);  // not before OK
  QApplication::processEvents();
  dialog.grab().save(QString(PAPYREL_BINARY_DIR) + "/type-layout-sheet.png");
  // Default re-enables the previews on both tabs. An icon on the hidden tab still toggles its
  // flag, and OK stores both tabs.
  QTest::mouseClick(static_cast<QAbstractButton*>(dialog.DefaultButton()), Qt::LeftButton);
  EXPECT_TRUE(dialog.Preview(0, 1379)->isEnabled());
  EXPECT_TRUE(dialog.Preview(1, 1335)->isEnabled());
  dialog.Icon(1, ids::kStatusIcon)->click();  // on the tab not shown
  QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(forExisting.description, 1);
  EXPECT_EQ(forExisting.status, 0);
  EXPECT_EQ(forNew.reminder, 1);
}

// Cancel after toggling the document icon leaves the parameter at its default of 1.
TEST(CustomizeSheetDialog, CancelKeepsTheLayout) {
  CustomizeParameters forNew, forExisting;
  CTaskEditCustomizeSheet sheet(&forNew, &forExisting, CTaskEditCustomizeSheet::CaptionFor(""));
  edit_ui::CustomizeSheetDialog dialog(sheet);
  dialog.show();
  QTest::mouseClick(dialog.Icon(0, ids::kDocumentIcon), Qt::LeftButton);
  QTest::mouseClick(Button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_EQ(forNew.document, 1);
}

}  // namespace
