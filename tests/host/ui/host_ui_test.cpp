// The desktop host's message boxes and balloons, on real widgets.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "host/host_services.h"
#include "host/ui/balloon.h"
#include "host/ui/message_box.h"
#include "host/ui/property_sheet.h"
#include "host/ui/qt_host_services.h"

using namespace host;

// The button group becomes standard buttons, DEFBUTTON picks the default, the MB_ICON flag picks a
// Qt icon, and the caption becomes the window title; a default past the last button falls back to
// the first.
TEST(QtMessageBox, ButtonsDefaultAndAnswers) {
  struct Case {
    unsigned type;
    int buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
  } cases[] = {
      {MB_OK, 1, QMessageBox::Ok, QMessageBox::NoIcon},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, 2, QMessageBox::No, QMessageBox::Question},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, 3, QMessageBox::Yes, QMessageBox::Warning},
      {MB_OKCANCEL | MB_DEFBUTTON3 | MB_ICONSTOP, 2, QMessageBox::Ok, QMessageBox::Critical},  // no third button
  };
  for (const Case& c : cases) {
    auto box = ui::MakeMessageBox(nullptr, "Delete the issue?", c.type, "Issues");
    EXPECT_EQ(box->buttons().size(), c.buttons) << c.type;
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton) << c.type;
    EXPECT_EQ(box->icon(), c.icon) << c.type;
    EXPECT_EQ(box->windowTitle(), "Issues");
  }
}

// The box is modal, so each click is queued with a zero timer that runs inside the box's own event
// loop; the clicked button comes back as its ID constant.
TEST(QtMessageBox, ServicesReturnTheClickedButton) {
  ui::QtHostServices services;
  ScopedHostServices scoped(services);
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(KXMessageBox("Save changes?", MB_YESNOCANCEL), IDNO);
  QTimer::singleShot(0, [] {
    // Escape closes the box as Cancel, giving IDCANCEL.
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(KXMessageBox("Save changes?", MB_YESNOCANCEL), IDCANCEL);
}

// Help uses a fixed window title, the topic title as the main text and the topic body as the
// informative text.
TEST(QtHelp, ShowsTheTopicInAMessageBox) {
  ui::QtHostServices services;
  ScopedHostServices scoped(services);
  QString title, text, heading;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    heading = box->text();
    text = box->informativeText();
    // When the screenshot folder variable is set, a picture of the box is saved there before it is
    // closed.
    const QByteArray folder = qgetenv("PAPYREL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) box->grab().save(QString::fromUtf8(folder) + "/help-topic.png", "PNG");
    box->button(QMessageBox::Ok)->click();
  });
  QuorvaneHelp(*KXUIFindHelp("Issues"));
  EXPECT_EQ(title, "Papyrel Help");
  EXPECT_EQ(heading, "Issues");
  EXPECT_TRUE(text.startsWith("The Issues window lists the client file's issues")) << text.toStdString();
}

TEST(QtBalloon, AnchoredAtTheControlAndClosedByAKey) {
  ui::QtHostServices services;
  ScopedHostServices scoped(services);
  QWidget dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  // The balloon finds its anchor through this controlId property, which matches the id passed to
  // LaunchBalloon.
  edit->setProperty("controlId", 1012);
  layout->addWidget(edit);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  CBalloonHelp::LaunchBalloon("Reference", "The reference is already in use.", 1012, MB_ICONEXCLAMATION);
  // The balloon appears among the active dialog's children.
  auto balloons = dialog.findChildren<ui::Balloon*>();
  ASSERT_EQ(balloons.size(), 1);
  // A QPointer becomes null once the balloon is destroyed, so its deletion can be checked without
  // a dangling pointer.
  QPointer<ui::Balloon> balloon = balloons.front();
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->Title(), "Reference");
  EXPECT_EQ(balloon->Text(), "The reference is already in use.");
  // The balloon sits at or below the control's bottom edge, in global coordinates.
  EXPECT_GE(balloon->pos().y(), edit->mapToGlobal(QPoint(0, edit->height())).y());
  // A key press in the control closes the balloon; deletion is deferred, so posted DeferredDelete
  // events are flushed before the check.
  QTest::keyClick(edit, Qt::Key_A);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(balloon.isNull());
}

namespace {

// A page that counts its OnApply calls and accepts or refuses as told; accepts_ is public so the
// test can change the answer between attempts.
class RecordingPage : public ui::CPropertyPage {
 public:
  RecordingPage(const QString& title, bool accepts) : ui::CPropertyPage(title), accepts_(accepts) {}
  bool OnApply() override {
    ++applied;
    return accepts_;
  }
  int applied = 0;
  bool accepts_;
};

}  // namespace

// Accepting the sheet applies the pages; a page that returns false becomes the active page and
// keeps the dialog from being accepted.
TEST(QtPropertySheet, ApplyAsksEveryPageAndARefusalKeepsItOpen) {
  ui::CPropertySheet sheet("Customize");
  auto* general = new RecordingPage("General", true);
  auto* layout = new RecordingPage("Layout", false);
  sheet.AddPage(general);
  sheet.AddPage(layout);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  // Apply stays disabled until a page is marked modified.
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  general->SetModified();
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  sheet.SetActivePage(0);
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Rejected) << "a refusing page keeps the sheet open";
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(general->applied, 1);
  layout->accepts_ = true;
  // Once every page accepts, accept closes the sheet with Accepted.
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(QtColorDialog, ConsoleHostsChooseNothing) {
  ConsoleHostServices console;
  ScopedHostServices scoped(console);
  // A console host returns no colour, whatever the starting colour.
  EXPECT_FALSE(KXChooseColor(0xFFFFFF).has_value());
}
