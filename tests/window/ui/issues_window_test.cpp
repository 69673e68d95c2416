// The Issues window on screen, offscreen, over a sample client file: a tab
// per default view with its issue grid, hiding every view down to the panel,
// and bringing one back with Show View.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <sstream>

#include <gtest/gtest.h>

#include "app/client_session.h"
#include "app/commands.h"
#include "platform/profile.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "tests/window/ui/issues_window_fixture.h"
#include "window/task_manager.h"
#include "window/ui/issue_editor_factory.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace {

class IssuesWindowTest : public window_ui_test::IssuesWindowFixture {
 protected:
  IssuesWindowTest() : IssuesWindowFixture(80, 7, QSize(1000, 500)) {}
};

TEST_F(IssuesWindowTest, ShowsATabPerDefaultViewAndMakesPagesWhenSelected) {
  QStringList expected;
  for (const CKXTaskTabInfo& view : Manager().GetShownViews()) expected << QString::fromStdString(view.name);
  ASSERT_GE(expected.size(), 2);
  EXPECT_EQ(TabTexts(), expected);
  EXPECT_TRUE(window->Tabs()->isVisible());
  EXPECT_FALSE(window->Panel()->isVisible());

  // Only the selected tab has a page yet; its grid shows issues.
  ASSERT_EQ(window->Tabs()->currentIndex(), 0);
  ASSERT_NE(window->CurrentGridView(), nullptr);
  EXPECT_TRUE(window->CurrentGridView()->isVisible());
  EXPECT_EQ(Manager().GetPage(1, false), nullptr);

  // Another tab: its page is made now, with its own grid, and it is the one shown.
  window_ui::TaskGridView* first = window->CurrentGridView();
  window->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(Manager().GetCurSel(), 1);
  ASSERT_NE(Manager().GetPage(1, false), nullptr);
  ASSERT_NE(window->CurrentGridView(), nullptr);
  EXPECT_NE(window->CurrentGridView(), first);
  EXPECT_TRUE(window->CurrentGridView()->isVisible());
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(Manager().GetURL(), "kx:issues" + Manager().GetShownViews()[1].id);
}

TEST_F(IssuesWindowTest, HidingEveryViewShowsThePanelAndShowViewBringsOneBack) {
  const int views = window->Tabs()->count();
  ASSERT_GT(views, 0);
  for (int i = 0; i < views; ++i) window->HideCurrentView();
  QApplication::processEvents();  // the views left behind by the reloads go
  EXPECT_TRUE(Manager().GetShownViews().empty());
  EXPECT_EQ(static_cast<int>(Manager().GetHiddenViews().size()), views);
  EXPECT_FALSE(window->Tabs()->isVisible());
  EXPECT_TRUE(window->Panel()->isVisible());
  EXPECT_TRUE(window->ShowViewButton()->isEnabled());
  EXPECT_EQ(window->CurrentGridView(), nullptr);

  // The context menu offers the hidden views under Show View.
  std::unique_ptr<QMenu> menu = window->MakeContextMenu(window->rect().center());
  QMenu* showView = nullptr;
  for (QAction* action : menu->actions())
    if (action->menu() && action->text() == "&Show View") showView = action->menu();
  ASSERT_NE(showView, nullptr);
  EXPECT_EQ(showView->actions().size(), views);

  // Show View's menu, second entry: that view is a tab again, with its grid.
  const std::string name = Manager().GetHiddenViews()[1].name;
  window->ShowViewButton()->menu()->aboutToShow();
  ASSERT_EQ(window->ShowViewButton()->menu()->actions().size(), views);
  window->ShowViewButton()->menu()->actions()[1]->trigger();
  EXPECT_EQ(TabTexts(), QStringList{QString::fromStdString(name)});
  EXPECT_TRUE(window->Tabs()->isVisible());
  EXPECT_FALSE(window->Panel()->isVisible());
  ASSERT_NE(window->CurrentGridView(), nullptr);
  EXPECT_TRUE(window->CurrentGridView()->isVisible());
  EXPECT_GT(window->CurrentGridView()->Grid().GetRowCount(), 0);
}

TEST_F(IssuesWindowTest, OpensOneEditorPerIssueAndForgetsItWhenItCloses) {
  window_ui::IssueEditorFactory factory(window.get());
  Manager().SetEditorFactory(&factory);
  Manager().EditTask(Manager().GetClientName(), 1, {}, -1);
  ASSERT_EQ(Manager().GetEditorCount(), 1u);
  std::vector<std::string> numbers;
  Manager().GetOpenIssuesIssueNumbers(&numbers);
  EXPECT_EQ(numbers, std::vector<std::string>{"1"});

  // The same issue again: the open editor is focused, no second one.
  Manager().EditTask(Manager().GetClientName(), 1, {}, -1);
  EXPECT_EQ(Manager().GetEditorCount(), 1u);
  QDialog* dialog = window->findChild<QDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());

  // Cancel closes it; the registry forgets it once the dialog has closed.
  QMetaObject::invokeMethod(dialog, "reject");
  QApplication::processEvents();
  EXPECT_EQ(Manager().GetEditorCount(), 0u);
  Manager().SetEditorFactory(nullptr);
}

}  // namespace
