#pragma once
// The papyrel program for acceptance tests: a sample client file made on
// disk by the real `papyrel-issues init` and `sample`, the profile in the
// test's folder, a stand-in xdg-email first on PATH (the one thing outside
// the system), and the main window built by DesktopProgram exactly as
// papyrel's main builds it (the desktop's real host services, the scripting
// library, the real task manager, grid hosts and editor factory), shown.
//
// The tests drive it as a user does (QTest clicks, keys and menus) and read
// what is stored back through the real command line and the event log. Modal
// message boxes and popup menus are answered by UiStep: it waits, in the
// event loop the box or menu runs, for the real widget to show and then
// clicks it as the user would.

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/desktop/desktop_program.h"
#include "app/desktop/main_window.h"
#include "platform/profile.h"
#include "tests/app/run_program.h"
#include "tests/support/fake_mail_program.h"
#include "tests/support/temp_dir.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "grid/ui/grid_item_model.h"
#include "window/ui/task_grid_view.h"

namespace testing_support {

// The text of a menu item or button as the user reads it: without the
// mnemonic's "&" and the shortcut after a tab.
inline QString ShownText(QString text) {
  text = text.section('\t', 0, 0);
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace("\x01", "&");
  return text;
}

// One step that waits for a widget to show (a modal message box, a popup
// menu) and acts on it. It polls from the event loop, so it is run by the
// very loop the modal box or menu runs; Done() says whether it acted.
class UiStep : public QObject {
 public:
  // `act` returns true once it found its widget and acted.
  explicit UiStep(std::function<bool()> act) : act_(std::move(act)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (done_) return;
      if (act_()) {
        done_ = true;
        timer_.stop();
      }
    });
    timer_.start(20);
  }
  bool Done() const { return done_; }

 private:
  std::function<bool()> act_;
  QTimer timer_;
  bool done_ = false;
};

// Answers the next message box with `button` (clicked with the mouse) and
// keeps its text.
class MessageBoxAnswer {
 public:
  explicit MessageBoxAnswer(QMessageBox::StandardButton button)
      : step_([this, button] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (!box || !box->isVisible()) return false;
          text_ = box->text();
          informative_ = box->informativeText();
          QAbstractButton* answer = box->button(button);
          if (!answer) return false;
          QTest::mouseClick(answer, Qt::LeftButton);
          return true;
        }) {}
  bool Answered() const { return step_.Done(); }
  const QString& Text() const { return text_; }
  const QString& InformativeText() const { return informative_; }

 private:
  QString text_, informative_;
  UiStep step_;
};

// Chooses the item shown as `path` ("Settings/Set Filter...") in the next
// popup menu, clicking each entry with the mouse; keeps the enabled states it saw.
class PopupMenuChoice {
 public:
  explicit PopupMenuChoice(QStringList path)
      : step_([this, path] {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          if (!menu || !menu->isVisible()) return false;
          for (int depth = 0; depth < path.size(); ++depth) {
            QAction* found = nullptr;
            for (QAction* action : menu->actions())
              if (!action->isSeparator() && ShownText(action->text()) == path[depth]) found = action;
            if (!found) {
              for (QAction* action : menu->actions()) seen_ << ShownText(action->text());
              missing_ = true;
              menu->close();
              return true;
            }
            enabled_ = found->isEnabled();
            if (depth + 1 < path.size()) {
              if (!found->menu()) return true;
              menu->setActiveAction(found);
              found->menu()->popup(menu->mapToGlobal(menu->actionGeometry(found).topRight()));
              menu = found->menu();
              continue;
            }
            if (!enabled_) {
              QApplication::activePopupWidget()->close();
              return true;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
          }
          return true;
        }) {}
  bool Chosen() const { return step_.Done() && !missing_ && enabled_; }
  bool Done() const { return step_.Done(); }
  bool Missing() const { return missing_; }
  bool Enabled() const { return enabled_; }
  // The items of the menu that lacked the one asked for.
  const QStringList& Seen() const { return seen_; }

 private:
  QStringList seen_;
  bool missing_ = false;
  bool enabled_ = false;
  UiStep step_;
};

// The papyrel program over a sample client file.
class DesktopFixture : public ::testing::Test {
 public:  // steps of table-driven tests reach them through a reference
  static constexpr int kSampleIssues = 40;
  static constexpr const char* kUser = "mvries";

  void SetUp() override {
    // The program's profile (recent files, colours) is the test's own, for
    // this process and the command lines it runs.
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    platform::SetProfilePaths("", "");
    base = dir.File("acme");
    ASSERT_EQ(Issues({"init", base, "--user", kUser}).status, 0);
    ASSERT_EQ(Issues({"sample", base, "--issues", std::to_string(kSampleIssues), "--user", kUser}).status, 0);
    path_ = std::make_unique<ScopedPath>(mail.Folder() + ":" + OldPath());

    program = std::make_unique<app::desktop::DesktopProgram>(kUser);
    ASSERT_TRUE(program->ScriptingError().empty()) << program->ScriptingError();
    std::string error;
    ASSERT_TRUE(program->Open(QString::fromStdString(base), &error)) << error;
    Window().resize(1200, 700);
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    // Without a window manager activation may not come: keys go to the
    // widget that has the focus, which the steps set themselves.
    Window().activateWindow();
    Window().raise();
  }

  void TearDown() override {
    program.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    path_.reset();
    unsetenv("XDG_CONFIG_HOME");
  }

  static std::string OldPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
  }

  // The real command line, in its own process.
  app_test::ProgramResult Issues(const std::vector<std::string>& args) {
    auto result = app_test::RunProgram(app_test::IssuesProgram(), args, scratch.path().string());
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
  }
  // `papyrel-issues list --format json` under a filter, as mvries.
  Json::Value ListIssues(const std::string& filter) {
    const auto result = Issues({"list", base, "--filter", filter, "--format", "json", "--user", kUser});
    Json::Value rows;
    std::istringstream(result.out) >> rows;
    return rows;
  }
  // The client file's event log, one value per line.
  std::vector<Json::Value> Events() const {
    std::vector<Json::Value> lines;
    std::istringstream in(app_test::ReadWhole(base + "events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      Json::Value value;
      std::istringstream(line) >> value;
      lines.push_back(value);
    }
    return lines;
  }

  app::desktop::MainWindow& Window() const { return *program->Window(); }
  window_ui::TaskGridView& GridView() const {
    window_ui::TaskGridView* view = Window().Issues()->CurrentGridView();
    EXPECT_NE(view, nullptr);
    return *view;
  }
  // Selects the tab of view `id` with a click on it.
  void ClickTab(const std::string& id) {
    QTabBar* tabs = Window().Issues()->Tabs();
    const auto& views = Window().Model().TaskManager()->GetShownViews();
    for (int i = 0; i < static_cast<int>(views.size()); ++i)
      if (views[static_cast<std::size_t>(i)].id == id) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        return;
      }
    ADD_FAILURE() << "no tab of view " << id;
  }
  // The menu bar's menu shown as `title`.
  QMenu* MenuBarMenu(const QString& title) const {
    for (QAction* action : Window().menuBar()->actions())
      if (ShownText(action->text()) == title) return action->menu();
    return nullptr;
  }
  // Opens a menu bar menu with a mouse click on its title; the menu stays open.
  QMenu* ClickMenuBar(const QString& title) {
    QMenuBar* bar = Window().menuBar();
    for (QAction* action : bar->actions())
      if (ShownText(action->text()) == title) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        return action->menu();
      }
    return nullptr;
  }
  // The item shown as `text` in an open menu.
  static QAction* MenuItem(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
      if (!action->isSeparator() && ShownText(action->text()) == text) return action;
    return nullptr;
  }
  // Clicks an item of an open menu with the mouse.
  static void ClickMenuItem(QMenu& menu, const QString& text) {
    QAction* action = MenuItem(menu, text);
    ASSERT_NE(action, nullptr) << text.toStdString();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
  }
  // The grid's body gets the keyboard, as after a click into it.
  // The main window is made active first: a popup or dialog that was open
  // may have left another window active.
  void FocusGrid() {
    if (QApplication::activeWindow() != &Window()) {
      Window().activateWindow();
      QApplication::processEvents();
    }
    // Offscreen, a closed menu can stay the active window; a window manager
    // would give the activation back to the main window.
    if (QApplication::activeWindow() != &Window()) QApplication::setActiveWindow(&Window());
    GridView().setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
  // The centre of row `position` (of the grid) in the view's viewport.
  // It is scrolled into view first.
  QPoint RowPoint(long position, int column = 1) const {
    const QModelIndex index = GridView().Model().IndexOf(position, column);
    GridView().scrollTo(index);
    return GridView().visualRect(index).center();
  }

  TempDir dir;
  TempDir scratch;
  FakeMailProgram mail;
  std::string base;
  std::unique_ptr<app::desktop::DesktopProgram> program;

 private:
  std::unique_ptr<ScopedPath> path_;
};

}  // namespace testing_support
