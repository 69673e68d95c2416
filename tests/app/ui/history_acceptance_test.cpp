// Acceptance of the history on the desktop: the papyrel program as its main
// builds it, on a sample client file; an issue changed in the editor shows
// on the editor's History page and in the grid's Issue History, and
// `papyrel-issues history` and `verify` agree.

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/client_session.h"
#include "edit/task_edit_ids.h"
#include "edit/ui/task_edit_dialog.h"
#include "grid/browse.h"
#include "app/desktop/desktop_program.h"
#include "tests/support/ui/desktop_fixture.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing::HasSubstr;
using testing_support::PopupMenuChoice;
using testing_support::UiStep;

class HistoryAcceptance : public testing_support::DesktopFixture {
 protected:
  std::string FieldAt(long position, const char* name) const {
    DATA4* issues = Window().Model().Session()->Issues();
    d4go(issues, GridView().Grid().GetRecordAt(position));
    return f4trmstr(d4field(issues, name));
  }
  long RowOf(const std::string& number) const {
    for (long position = 0; position < GridView().Grid().GetRowCount(); ++position)
      if (FieldAt(position, "id") == number) return position;
    return -1;
  }
  void ClickRow(long position) { QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(position)); }
  edit_ui::TaskEditDialog* OpenEditor(long position) {
    ClickRow(position);
    QTest::mouseDClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(position));
    QApplication::processEvents();
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* editor = qobject_cast<edit_ui::TaskEditDialog*>(widget); editor && editor->isVisible()) return editor;
    return nullptr;
  }
  static QString Row(const QTreeWidgetItem* item) {
    return item ? item->text(0) + " | " + item->text(1) + " | " + item->text(2) + " | " + item->text(3) : QString();
  }
};

TEST_F(HistoryAcceptance, AChangeInTheEditorShowsOnItsHistoryPageAndInTheGridsIssueHistory) {
  const std::string number = FieldAt(4, "id");
  const std::string before = FieldAt(4, "subject");
  edit_ui::TaskEditDialog* editor = OpenEditor(4);
  ASSERT_NE(editor, nullptr);
  auto* subject = qobject_cast<QLineEdit*>(editor->ControlWidget(task_edit::kSubject));
  ASSERT_NE(subject, nullptr);
  subject->selectAll();
  QTest::keyClicks(subject, "Changed in the editor");
  QTest::mouseClick(qobject_cast<QAbstractButton*>(editor->ControlWidget(task_edit::IDOK)), Qt::LeftButton);
  QApplication::processEvents();

  // What is stored: the entry, and a history that verifies.
  const app_test::ProgramResult history = Issues({"history", base, number});
  EXPECT_THAT(history.out, HasSubstr(std::string("edit  issue ") + number));
  EXPECT_THAT(history.out, HasSubstr("subject: \"" + before + "\" -> \"Changed in the editor\""));
  const app_test::ProgramResult verify = Issues({"verify", base});
  EXPECT_EQ(verify.status, 0) << verify.out;

  // The editor's History page, newest first.
  const long row = RowOf(number);
  ASSERT_GE(row, 0);
  editor = OpenEditor(row);
  ASSERT_NE(editor, nullptr);
  auto* pages = editor->findChild<QTabWidget*>("editorPages");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(1).toStdString(), "History");
  QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
  auto* page = editor->findChild<QTreeWidget*>("issueHistory");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  const QString newest = Row(page->topLevelItem(0));
  EXPECT_THAT(newest.toStdString(), HasSubstr(std::string(kUser) + " | edit | "));
  EXPECT_THAT(newest.toStdString(), HasSubstr("subject: \"" + before + "\""));
  EXPECT_THAT(newest.toStdString(), HasSubstr("\"Changed in the editor\""));
  EXPECT_THAT(Row(page->topLevelItem(page->topLevelItemCount() - 1)).toStdString(), HasSubstr("| baseline |"))
      << "the oldest entry is last";
  QTest::mouseClick(qobject_cast<QAbstractButton*>(editor->ControlWidget(task_edit::IDCANCEL)), Qt::LeftButton);
  QApplication::processEvents();

  // Issue History in the grid's context menu: the same list, in a window of its own.
  QString title, shown;
  UiStep read([&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != "issueHistoryDialog" || !dialog->isVisible()) return false;
    title = dialog->windowTitle();
    if (auto* list = dialog->findChild<QTreeWidget*>("issueHistory")) shown = Row(list->topLevelItem(0));
    dialog->close();
    return true;
  });
  PopupMenuChoice choice({"Issue History..."});
  const QPoint point = RowPoint(row);
  ClickRow(row);
  QContextMenuEvent event(QContextMenuEvent::Mouse, point, GridView().viewport()->mapToGlobal(point));
  QApplication::sendEvent(GridView().viewport(), &event);
  QApplication::processEvents();
  ASSERT_TRUE(choice.Chosen()) << choice.Seen().join(", ").toStdString();
  ASSERT_TRUE(read.Done());
  EXPECT_EQ(title.toStdString(), "Issue History - " + number);
  EXPECT_EQ(shown, newest);
}

// A history cut short or past opening does not keep papyrel from opening the
// client file or saving a change; the change's entry starts a new segment
// after one that names the break, and verify reports the break.
TEST_F(HistoryAcceptance, ADamagedHistoryKeepsNeitherTheWindowNorTheEditorFromWorking) {
  struct Case {
    const char* name;
    const char* file;  // of the history
    int keep;          // bytes cut off the end; 0: its header overwritten
    const char* found;
  };
  const Case cases[] = {
      {"memo file cut short", "hi.fpt", -100, "the chain broke"},
      {"header overwritten", "hi.dbf", 0, "the history could not be opened"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = FieldAt(4 + round, "id");
    ++round;
    Issues({"edit", base, number, "--user", kUser, "--subject", std::string("Before: ") + c.name});
    program.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string path = base + c.file;
    if (c.keep == 0) {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.write(std::string(32, '\x7f').data(), 32);
    } else {
      std::filesystem::resize_file(path, std::filesystem::file_size(path) + c.keep);
    }

    program = std::make_unique<app::desktop::DesktopProgram>(kUser);
    std::string error;
    ASSERT_TRUE(program->Open(QString::fromStdString(base), &error)) << error;
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    const long row = RowOf(number);
    ASSERT_GE(row, 0);
    edit_ui::TaskEditDialog* editor = OpenEditor(row);
    ASSERT_NE(editor, nullptr);
    auto* subject = qobject_cast<QLineEdit*>(editor->ControlWidget(task_edit::kSubject));
    ASSERT_NE(subject, nullptr);
    subject->selectAll();
    QTest::keyClicks(subject, "After the damage");
    QTest::mouseClick(qobject_cast<QAbstractButton*>(editor->ControlWidget(task_edit::IDOK)), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(FieldAt(RowOf(number), "subject"), "After the damage");
    const app_test::ProgramResult history = Issues({"history", base, number});
    EXPECT_THAT(history.out, HasSubstr("subject: \"Before: " + std::string(c.name) + "\" -> \"After the damage\""));
    const auto verify = app_test::RunProgram(app_test::IssuesProgram(), {"verify", base}, scratch.path().string());
    EXPECT_EQ(verify.status, 1) << verify.out;
    EXPECT_THAT(verify.out, HasSubstr(std::string("starts a new chain segment: ") + c.found));
  }
}

}  // namespace
