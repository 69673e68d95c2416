// The view dialogs as an Issues window over a sample client file opens them:
// New View through the view editor, Customize Views deleting a view, and a
// grid's Set Sort through the sort dialog. Each modal dialog is answered by a
// timer that works its widgets.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/client_session.h"
#include "app/commands.h"
#include "custom/ui/view_edit_dialog.h"
#include "custom/ui/view_levels_dialog.h"
#include "custom/ui/view_ui_text.h"
#include "custom/ui/views_dialog.h"
#include "custom/views.h"
#include "platform/profile.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "tests/window/ui/issues_window_fixture.h"
#include "window/task_command_ids.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace {

// Runs `answer` on the modal dialog of type Dialog once it is shown.
template <typename Dialog>
void AnswerModal(std::function<void(Dialog&)> answer) {
  // singleShot with a zero delay only queues the lambda, and it runs once the modal dialog's own
  // event loop is spinning. So AnswerModal must be called before the call that opens the dialog,
  // since that call does not return until the dialog closes. The answer is captured by value
  // because the caller's function object may be gone when the lambda runs.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // A failed ASSERT here leaves only the lambda, so the answer is not run on a dialog of the
    // wrong type.
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

class ViewDialogRunners : public window_ui_test::IssuesWindowFixture {
 protected:
  ViewDialogRunners() : IssuesWindowFixture(40, 5, QSize(900, 400)) {}
};

TEST_F(ViewDialogRunners, NewViewOpensTheViewEditorAndShowsTheNewTab) {
  AnswerModal<custom_ui::ViewEditDialog>([](custom_ui::ViewEditDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "New View");
    QTest::keyClicks(dialog.NameEdit(), "Late Items");
    dialog.accept();
  });
  // This blocks inside the modal view editor until the queued answer accepts it. The answer checks
  // for the "New View" title this call gives.
  ASSERT_TRUE(Manager().EditView(-1, 0));
  // The tabs are checked only after Refresh.
  window->Refresh();
  EXPECT_TRUE(TabTexts().contains("Late Items"));
  EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Late Items");
  // The stored id is the typed name lowercased, with its space percent-encoded, as this
  // expectation shows.
  EXPECT_EQ(Manager().GetShownViews()[static_cast<std::size_t>(Manager().GetCurSel())].id, "late%20items");
}

TEST_F(ViewDialogRunners, CustomizeViewsDeletesAViewAfterYes) {
  const QStringList before = TabTexts();
  ASSERT_GE(before.size(), 2);
  // The delete asks for confirmation through the recording services, so the reply is queued before
  // the dialog opens. The check below confirms exactly one message box was shown.
  services.Answer({host::IDYES});
  AnswerModal<custom_ui::IssueViewsDialog>([&before](custom_ui::IssueViewsDialog& dialog) {
    EXPECT_EQ(dialog.ViewList()->count(), before.size());
    dialog.ViewList()->setCurrentRow(0);
    // The list shrinks by one inside the dialog before accept, as the next check expects.
    QTest::mouseClick(custom_ui::FindControl<QPushButton>(dialog, custom::views_dialog::kDeleteButton),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.ViewList()->count(), before.size() - 1);
    dialog.accept();
  });
  window->CustomizeViews();
  // Lets queued updates reach the tab bar before the tabs are compared.
  QApplication::processEvents();
  ASSERT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(services.MessageBoxes()[0].text,
            "Are you sure you want to delete the view '" + before[0].toStdString() + "'?");
  // Only the first view is gone, and the others keep their order.
  EXPECT_EQ(TabTexts(), before.mid(1));
}

TEST_F(ViewDialogRunners, SetSortFromTheGridOpensTheSortDialogAndStoresTheView) {
  ASSERT_NE(window->CurrentGridView(), nullptr);
  // The view is copied before the command, because its index and shared flag locate the stored
  // sort afterwards.
  const CKXTaskTabInfo view = Manager().GetShownViews()[static_cast<std::size_t>(Manager().GetCurSel())];
  AnswerModal<custom_ui::ViewLevelsDialog>([](custom_ui::ViewLevelsDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "View Sort");
    dialog.FieldList(0)->setCurrentText("Subject");
    // Order index 1 is stored as -1 in the sort string, as the check at the end expects.
    dialog.OrderList(0)->setCurrentIndex(1);
    dialog.accept();
  });
  window->CurrentGridView()->RunCommand(task_commands::kSetSort);
  host::CXMLValueCollection block;
  // The shared flag chooses which views block to read.
  block.SetDocument(custom::FetchViewsBlock(view.shared != 0));
  EXPECT_TRUE(block.GetValue(custom::ViewElementPath(view.index) + "/sort").starts_with("subject;-1;"));
}

}  // namespace
