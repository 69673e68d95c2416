#pragma once
// An Issues window shown offscreen over a sample client file that the
// fixture writes: the session of the file, its manager and the window.

#include <QSize>
#include <QStringList>
#include <QTabBar>
#include <QTest>

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/client_session.h"
#include "app/commands.h"
#include "platform/profile.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"

namespace window_ui_test {

class IssuesWindowFixture : public ::testing::Test {
 protected:
  // A sample of `issues` issues made from `seed`, in a window of `size`.
  IssuesWindowFixture(int issues, unsigned long long seed, QSize size) : issues_(issues), seed_(seed), size_(size) {}

  void SetUp() override {
    platform::SetProfilePaths(dir.File("profile.ini"), dir.File("version.ini"));
    base = dir.File("acme");
    std::ostringstream out, err;
    ASSERT_EQ(app::InitCommand({base, "", "mvries"}, out, err), 0) << err.str();
    ASSERT_EQ(app::SampleCommand({base, issues_, seed_, "mvries"}, out, err), 0) << err.str();
    std::string error;
    session = app::ClientSession::Open(base, "mvries", error);
    ASSERT_TRUE(session) << error;
    window = std::make_unique<window_ui::IssuesWindow>(session->TaskManager());
    window->resize(size_);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    session.reset();
    platform::SetProfilePaths("", "");
  }

  QStringList TabTexts() const {
    QStringList texts;
    for (int i = 0; i < window->Tabs()->count(); ++i) texts << window->Tabs()->tabText(i);
    return texts;
  }
  CKXTaskManager& Manager() { return session->TaskManager(); }

  testing_support::TempDir dir;
  testing_support::ScopedRecordingServices services;
  std::string base;
  std::unique_ptr<app::ClientSession> session;
  std::unique_ptr<window_ui::IssuesWindow> window;

 private:
  int issues_;
  unsigned long long seed_;
  QSize size_;
};

}  // namespace window_ui_test
