// What the desktop host writes to the client file's event log, next to what
// the command line writes: an issue saved in the editor logs the same event
// as `papyrel-issues edit` logs for the same change; a cell edited in the
// grid logs nothing, as Complete and Clear (and the command line's complete
// and clear) log nothing.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/client_session.h"
#include "app/desktop/main_window.h"
#include "edit/task_edit_ids.h"
#include "edit/ui/task_edit_dialog.h"
#include "tests/app/run_program.h"
#include "tests/app/sample_client_test.h"
#include "tests/support/recording_services.h"
#include "tests/support/suite_scripting.h"
#include "window/task_manager.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"
#include "xbase/codebase/codebase.h"

namespace {

class DesktopEventsTest : public app_test::SampleClientTest {
 protected:
  static void SetUpTestSuite() { testing_support::LoadSuiteScripting(); }
  static void TearDownTestSuite() { testing_support::ForgetSuiteClientFile(); }

  // The client file's files copied as they are now into `folder`.
  std::string CopyOfTheFile(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path into = dir.File(folder);
    fs::create_directory(into);
    const std::string name = fs::path(base).filename().string();
    for (const auto& entry : fs::directory_iterator(fs::path(base).parent_path())) {
      const std::string file = entry.path().filename().string();
      if (entry.is_regular_file() && file.rfind(name, 0) == 0) fs::copy_file(entry.path(), into / file);
    }
    return (into / name).string();
  }
  static std::vector<Json::Value> Events(const std::string& basePath) {
    std::vector<Json::Value> lines;
    std::istringstream in(app_test::ReadWhole(basePath + "events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      Json::Value value;
      std::istringstream(line) >> value;
      lines.push_back(value);
    }
    return lines;
  }
  // An event without what depends on the moment it was raised.
  static Json::Value Timeless(Json::Value event) {
    event.removeMember("time");
    for (const char* stamp : {"modifiedon", "kxdated", "kxdater"}) event["issue"].removeMember(stamp);
    return event;
  }

  testing_support::ScopedRecordingServices services;
};

TEST_F(DesktopEventsTest, TheEditorLogsWhatTheCommandLineLogsAndACellEditLogsNothing) {
  const std::string copy = CopyOfTheFile("copy");
  app::MainWindowModel model("mvries");
  // As the papyrel program does at start.
  model.SetFileOpenedHandler([](const std::string& opened) { testing_support::SuiteScripting()->SetClientFile(opened); });
  app::desktop::MainWindow window(model);
  std::string error;
  ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // An issue of the first tab that mvries created, and so may change the subject of.
  window_ui::TaskGridView* view = window.Issues()->CurrentGridView();
  ASSERT_NE(view, nullptr);
  grid::CBrowse& grid = view->Grid();
  DATA4* issues = model.Session()->Issues();
  long record = 0;
  for (long position = 0; position < grid.GetRowCount() && !record; ++position) {
    d4go(issues, grid.GetRecordAt(position));
    if (std::string(f4trmstr(d4field(issues, "createdby"))) == "mvries") record = grid.GetRecordAt(position);
  }
  ASSERT_GT(record, 0);
  d4go(issues, record);
  const std::string number = f4trmstr(d4field(issues, "id"));

  CKXTaskManager& manager = *model.TaskManager();
  manager.EditTask(manager.GetClientName(), record, {}, -1);
  auto* dialog = window.findChild<edit_ui::TaskEditDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* subject = qobject_cast<QLineEdit*>(dialog->ControlWidget(task_edit::kSubject));
  ASSERT_NE(subject, nullptr);
  subject->selectAll();
  QTest::keyClicks(subject, "Confirm the bank balances");
  QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->ControlWidget(task_edit::IDOK)), Qt::LeftButton);
  QApplication::processEvents();

  const std::vector<Json::Value> desktop = Events(base);
  ASSERT_EQ(desktop.size(), 1u);
  EXPECT_EQ(desktop[0]["event"].asInt(), 37);
  EXPECT_EQ(desktop[0]["issue"]["subject"].asString(), "Confirm the bank balances");

  testing_support::TempDir scratch;
  const app_test::ProgramResult edit = app_test::RunProgram(
      app_test::IssuesProgram(), {"edit", copy, number, "--user", "mvries", "--subject", "Confirm the bank balances"},
      scratch.path());
  ASSERT_EQ(edit.status, 0) << edit.err;
  const std::vector<Json::Value> commandLine = Events(copy);
  ASSERT_EQ(commandLine.size(), 1u);
  EXPECT_EQ(Timeless(desktop[0]), Timeless(commandLine[0]));

  // A cell of the grid: stored, and no event.
  int column = -1;
  for (int c = 0; c < grid.GetColumnCount(); ++c)
    if (grid.GetColumn(c)->GetFieldName() == "subject") column = c;
  ASSERT_GE(column, 0);
  const long position = grid.PositionOf(record);
  ASSERT_NE(position, grid::kNoRow);
  ASSERT_TRUE(grid.SetCellText(position, column, "Confirm every bank balance"));
  d4go(issues, record);
  EXPECT_EQ(std::string(f4trmstr(d4field(issues, "subject"))), "Confirm every bank balance");
  EXPECT_EQ(Events(base).size(), 1u);
}

}  // namespace
