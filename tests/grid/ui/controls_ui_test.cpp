// The check-box combo and the resizable dialog as widgets, offscreen.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "grid/ui/check_box_combo.h"
#include "grid/ui/flex_dialog.h"

// Item 0 is ticked in code. Clicking the centre of item 2 in the open popup ticks it without
// closing the list. The closed box's text lists ticked names in list order joined by "; ", or
// shows "None".
TEST(CheckBoxCombo, ClicksTickEntriesAndTheClosedBoxListsThem) {
  grid::ui::CCHBComboBox combo;
  combo.resize(240, combo.sizeHint().height());
  for (const char* name : {"Review Note", "Coaching Note", "Client Issue"}) combo.AddString(name);
  combo.SetItemData(2, 7);
  EXPECT_EQ(combo.GetItemData(2), 7);
  EXPECT_EQ(combo.GetCheckedText(), "None");
  combo.SetCheck(0, true);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.showPopup();
  QAbstractItemView* list = combo.view();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  EXPECT_TRUE(combo.GetCheck(2));
  EXPECT_TRUE(list->isVisible()) << "the list stays open while entries are ticked";
  EXPECT_EQ(combo.GetCheckedText(), "Review Note; Client Issue");
  combo.hidePopup();
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
}

// The constraints are taken at 400 x 300. Growing the dialog to 500 x 350 widens the stretch edit
// by 100 and moves the corner edit by 100 and 50, and the minimum size stays at the starting size.
TEST(FlexDialog, RegisteredControlsFollowTheDialog) {
  grid::ui::CNSFlexDialog dialog;
  dialog.resize(400, 300);
  auto* stretch = new QLineEdit(&dialog);
  stretch->setGeometry(10, 10, 200, 24);
  auto* corner = new QLineEdit(&dialog);
  corner->setGeometry(300, 260, 80, 24);
  dialog.AddFlexConstraint(stretch, grid::kFlexStretchX);
  dialog.AddFlexConstraint(corner, grid::kFlexRightBottom);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.resize(500, 350);
  // Processing events lets the resize reach the dialog before the geometries are read.
  QApplication::processEvents();
  EXPECT_EQ(stretch->geometry(), QRect(10, 10, 300, 24));
  EXPECT_EQ(corner->geometry(), QRect(400, 310, 80, 24));
  EXPECT_EQ(dialog.minimumSize(), QSize(400, 300));
}
