// The desktop host's main window on a sample client file, offscreen, and the
// papyrel program's screenshot.
#include <QApplication>
#include <QTabBar>
#include <QListWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <sstream>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/desktop/main_window.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"
#include "host/main_frame.h"
#include "platform/guid.h"
#include "platform/profile.h"
#include "tests/app/run_program.h"
#include "tests/app/sample_client_test.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"

namespace {

class MainWindowTest : public app_test::SampleClientTest {
 protected:
  QStringList TabTexts(const app::desktop::MainWindow& window) const {
    QStringList texts;
    for (int i = 0; i < window.Issues()->Tabs()->count(); ++i) texts << window.Issues()->Tabs()->tabText(i);
    return texts;
  }

  testing_support::ScopedRecordingServices services;
};

}  // namespace

TEST_F(MainWindowTest, ShowsTheIssuesWindowAndFollowsTheChosenDocuments) {
  app::MainWindowModel model("mvries");
  app::desktop::MainWindow window(model);
  EXPECT_EQ(window.windowTitle(), "Papyrel");
  EXPECT_EQ(window.Issues(), nullptr);
  std::string error;
  ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "Papyrel - acme");
  ASSERT_NE(window.Issues(), nullptr);
  EXPECT_EQ(window.DocumentList()->count(), static_cast<int>(model.Documents().size()));
  CKXTaskManager& manager = *model.TaskManager();
  EXPECT_EQ(window.Issues()->Tabs()->count(), static_cast<int>(manager.GetShownViews().size()));

  // The document view's page follows the side list's selection.
  manager.ActivateTabById("document");
  window.Issues()->Refresh();
  ASSERT_NE(window.Issues()->CurrentGridView(), nullptr);
  const long before = window.Issues()->CurrentGridView()->Grid().GetRowCount();
  window.DocumentList()->setCurrentRow(1);
  const long after = window.Issues()->CurrentGridView()->Grid().GetRowCount();
  EXPECT_LT(after, kIssues);
  EXPECT_NE(after, before);

  // Default Views (Yes) keeps the default tabs.
  services.Answer({host::IDYES});
  window.DefaultViews();
  EXPECT_EQ(window.Issues()->Tabs()->count(), static_cast<int>(manager.GetShownViews().size()));
  EXPECT_GT(window.Issues()->Tabs()->count(), 0);

  QStringList menus;
  for (QAction* action : window.menuBar()->actions()) menus << action->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Issues", "&View", "&Window", "&Help"}));

  // Every page's grid runs the host process's event subroutines.
  for (int tab = 0; tab < window.Issues()->Tabs()->count(); ++tab) {
    window.Issues()->Tabs()->setCurrentIndex(tab);
    ASSERT_NE(window.Issues()->CurrentGridView(), nullptr) << tab;
    EXPECT_NE(window.Issues()->CurrentGridView()->Grid().GetProcess(), nullptr) << tab;
  }

  // F1 (Help > Issues Help) shows the host's Issues topic.
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_F1);
  ASSERT_EQ(services.HelpShown().size(), 1u);
  EXPECT_EQ(services.HelpShown()[0].text, "Issues");
}

TEST_F(MainWindowTest, ANewWindowShowsTheOthersChangeOfViewsAndGoesOnAlone) {
  app::MainWindowModel model("mvries");
  app::desktop::MainWindow window(model);
  std::string error;
  ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
  window.show();
  QPointer<app::desktop::MainWindow> second = window.NewWindow();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.data()));
  EXPECT_EQ(second->windowTitle(), "Papyrel - acme:2");
  EXPECT_EQ(window.FileWindows(), (QList<app::desktop::MainWindow*>{&window, second.data()}));
  const QStringList tabs = TabTexts(*second);
  ASSERT_GE(tabs.size(), 2);

  // Hiding the first tab in one window takes it from the other's tab bar.
  window.Issues()->HideCurrentView();
  EXPECT_EQ(TabTexts(*second), tabs.mid(1));
  EXPECT_EQ(TabTexts(window), tabs.mid(1));

  // The side lists share the host's selected documents.
  window.DocumentList()->setCurrentRow(2);
  ASSERT_EQ(second->DocumentList()->selectedItems().size(), 1);
  EXPECT_EQ(second->DocumentList()->row(second->DocumentList()->selectedItems()[0]), 2);

  // The first window closes; the second still works on the file.
  window.close();
  EXPECT_EQ(window.Issues(), nullptr);
  EXPECT_EQ(second->FileWindows(), (QList<app::desktop::MainWindow*>{second.data()}));
  second->Issues()->ShowHiddenView(0);
  EXPECT_EQ(TabTexts(*second).size(), tabs.size());
  second->close();  // it deletes itself
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
}

TEST_F(MainWindowTest, SwitchingUserChangesTheTabsAndTheStatusBar) {
  app::MainWindowModel model("mvries");
  app::desktop::MainWindow window(model);
  std::string error;
  ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
  window.show();
  EXPECT_EQ(window.UserText(), "User: mvries");
  const QStringList defaults = TabTexts(window);
  window.Issues()->HideCurrentView();  // a view of mvries's own
  ASSERT_EQ(TabTexts(window).size() + 1, defaults.size());

  ASSERT_TRUE(window.SwitchUser("jdoe"));
  EXPECT_EQ(window.findChild<QLabel*>("userLabel")->text(), "User: jdoe");
  EXPECT_EQ(TabTexts(window), defaults);
  ASSERT_TRUE(window.SwitchUser("mvries"));
  EXPECT_EQ(TabTexts(window).size() + 1, defaults.size());

  // Unknown ids are refused with a message.
  services.Answer({host::IDOK});
  EXPECT_FALSE(window.SwitchUser("nobody"));
  EXPECT_EQ(window.UserText(), "User: mvries");
}

TEST_F(MainWindowTest, AFollowedLinkSelectsItsDocument) {
  app::MainWindowModel model("mvries");
  app::desktop::MainWindow window(model);
  std::string error;
  ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
  const std::string id = model.Documents()[3].id;
  host::GetHostFrame()->OpenLink("kx:" + id + "#Issues;CC;A1;");  // as the grid or an editor follows it
  QCoreApplication::processEvents();
  ASSERT_EQ(window.DocumentList()->selectedItems().size(), 1);
  EXPECT_EQ(window.DocumentList()->currentRow(), 3);
  ASSERT_EQ(host::GetHostFrame()->GetSelectedDocuments().size(), 1u);
  EXPECT_EQ(platform::GUIDtoBase64A(host::GetHostFrame()->GetSelectedDocuments()[0]), id);
  EXPECT_FALSE(window.FollowLink("kx:unknown"));
}

TEST_F(MainWindowTest, ProgramWritesAScreenshot) {
  std::string png = dir.File("shot.png");
  // The program's profile is the test's own.
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  auto result = app_test::RunProgram(std::string(PAPYREL_BINARY_DIR) + "/app/papyrel",
                                     {"--screenshot", png, "--editor", dir.File("editor.png"), "--size", "800x500",
                                      "--user", "mvries", base},
                                     dir.path().string());
  ASSERT_EQ(result.status, 0) << result.err;
  QImage image(QString::fromStdString(png));
  EXPECT_EQ(image.size(), QSize(800, 500));
  // The issue editor opened on the first issue, in a picture of its own.
  EXPECT_FALSE(QImage(QString::fromStdString(dir.File("editor.png"))).isNull());

  for (std::vector<std::string> bad : {std::vector<std::string>{"--screenshot", png, "--size", "huge", base},
                                       std::vector<std::string>{"--screenshot", png, dir.File("missing")}}) {
    auto failed = app_test::RunProgram(std::string(PAPYREL_BINARY_DIR) + "/app/papyrel", bad, dir.path().string());
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find("papyrel: "), std::string::npos) << failed.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("config/papyrel/papyrel.ini"))) << "a screenshot is no recent file";
  unsetenv("XDG_CONFIG_HOME");
}
