// The desktop host's main window on a sample client file, offscreen, and the
// papyrel program's screenshot.
#include <QApplication>
#include <QTabBar>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <sstream>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/desktop/main_window.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"
#include "platform/profile.h"
#include "tests/app/run_program.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProfilePaths(dir.File("profile.ini"), dir.File("version.ini"));
    base = dir.File("acme");
    std::ostringstream out, err;
    ASSERT_EQ(app::InitCommand({base, "", "mvries"}, out, err), 0) << err.str();
    ASSERT_EQ(app::SampleCommand({base, 60, 7, "mvries"}, out, err), 0) << err.str();
  }
  void TearDown() override { platform::SetProfilePaths("", ""); }

  testing_support::TempDir dir;
  testing_support::ScopedRecordingServices services;
  std::string base;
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
  EXPECT_LT(after, 60);
  EXPECT_NE(after, before);

  // Default Views (Yes) keeps the default tabs.
  services.Answer({host::IDYES});
  window.DefaultViews();
  EXPECT_EQ(window.Issues()->Tabs()->count(), static_cast<int>(manager.GetShownViews().size()));
  EXPECT_GT(window.Issues()->Tabs()->count(), 0);

  QStringList menus;
  for (QAction* action : window.menuBar()->actions()) menus << action->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Issues", "&Help"}));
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
