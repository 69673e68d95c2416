// Acceptance: every change made in an issue grid reaches the client file
// together with its history entries. On the real main window over a sample
// file: Complete on several selected rows, Ctrl+Z, a cell typed over and an
// issue restored from Deleted Issues each leave exactly one new entry for
// each issue they changed, none for the others, and a history that
// `papyrel-issues verify` finds whole and in step with the table.

#include <QContextMenuEvent>
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "grid/browse.h"
#include "tests/support/ui/desktop_fixture.h"

namespace {

class GridCommitAcceptance : public testing_support::DesktopFixture {
 protected:
  int ColumnOf(const std::string& key) const {
    grid::CBrowse& grid = GridView().Grid();
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      if (grid.GetColumn(c)->GetFieldName() == key) return c;
    return -1;
  }
  std::string NumberAt(long position) const {
    return GridView().Model().IndexOf(position, ColumnOf("id")).data().toString().trimmed().toStdString();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
  }
  // Each live issue as `papyrel-issues list` shows it, by number.
  std::map<std::string, std::string> Listed() {
    std::map<std::string, std::string> shown;
    for (const Json::Value& issue : ListIssues(".t."))
      shown[QString::fromStdString(issue["id"].asString()).trimmed().toStdString()] = issue.toStyledString();
    return shown;
  }
  // How many history entries each issue has.
  std::map<std::string, int> EntriesPerIssue() {
    const auto shown = Issues({"history", base, "--format", "json"});
    Json::Value entries;
    std::istringstream(shown.out) >> entries;
    std::map<std::string, int> count;
    for (const Json::Value& entry : entries) ++count[entry["number"].asString()];
    return count;
  }

  // Runs `change` and checks what it left: one new entry for each issue
  // whose listed values changed (or that came back), none for the others,
  // and a history that verifies.
  void ExpectOneEntryPerChangedIssue(const char* what, const std::function<void()>& change, int expectChanged) {
    SCOPED_TRACE(what);
    const auto issuesBefore = Listed();
    const auto entriesBefore = EntriesPerIssue();
    change();
    const auto issuesAfter = Listed();
    const auto entriesAfter = EntriesPerIssue();
    int changed = 0;
    for (const auto& [number, shown] : issuesAfter) {
      const auto was = issuesBefore.find(number);
      const bool differs = was == issuesBefore.end() || was->second != shown;
      changed += differs ? 1 : 0;
      const auto before = entriesBefore.find(number);
      const auto after = entriesAfter.find(number);
      const int added = (after == entriesAfter.end() ? 0 : after->second) -
                        (before == entriesBefore.end() ? 0 : before->second);
      EXPECT_EQ(added, differs ? 1 : 0) << "issue " << number;
    }
    EXPECT_EQ(changed, expectChanged);
    const auto verify = app_test::RunProgram(app_test::IssuesProgram(), {"verify", base}, scratch.path().string());
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  }
};

TEST_F(GridCommitAcceptance, EachGridChangeLeavesOneEntryPerChangedIssueAndAHistoryThatVerifies) {
  ClickTab("all");
  // Three rows none of which is completed: Complete completes them all.
  long first = -1;
  for (long position = 0; position + 2 < GridView().Grid().GetRowCount() && first < 0; ++position) {
    bool open = true;
    for (long row = position; row < position + 3; ++row)
      open = open && GridView().Model().IndexOf(row, ColumnOf("status")).data().toString() != "Completed";
    if (open) first = position;
  }
  ASSERT_GE(first, 0) << "three open issues in a row";
  // The history's opening picture comes with the file's first change: made
  // beforehand, so that each step below adds only its own entries.
  ASSERT_EQ(Issues({"edit", base, NumberAt(0), "--user", kUser, "--subject", "The first change"}).status,
            0);
  FocusGrid();
  Key(Qt::Key_F5);

  ExpectOneEntryPerChangedIssue("Complete on three selected rows", [&] {
    QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(first));
    FocusGrid();
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    QMenu* edit = ClickMenuBar("Edit");
    ASSERT_NE(edit, nullptr);
    ClickMenuItem(*edit, "Complete");
    QApplication::processEvents();
  }, 3);

  ExpectOneEntryPerChangedIssue("Ctrl+Z after Complete", [&] {
    FocusGrid();
    Key(Qt::Key_Z, Qt::ControlModifier);
  }, 3);

  const long typed = first + 3 < GridView().Grid().GetRowCount() ? first + 3 : 0;
  ExpectOneEntryPerChangedIssue("a cell typed over", [&] {
    QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(typed, ColumnOf("subject")));
    FocusGrid();
    Key(Qt::Key_F2);
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Typed in the grid");
    Key(Qt::Key_Return);
  }, 1);

  const std::string deleted = NumberAt(typed);
  ASSERT_EQ(Issues({"delete", base, deleted, "--yes", "--user", kUser}).status, 0);
  FocusGrid();
  Key(Qt::Key_F5);
  ExpectOneEntryPerChangedIssue("an issue restored from Deleted Issues", [&] {
    testing_support::UiStep restore([&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != "deletedIssuesDialog" || !dialog->isVisible()) return false;
      auto* list = dialog->findChild<QTreeWidget*>("deletedIssuesList");
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).toStdString() == deleted) list->setCurrentItem(list->topLevelItem(i));
      QTest::mouseClick(dialog->findChild<QPushButton*>("restoreButton"), Qt::LeftButton);
      dialog->reject();
      return true;
    });
    testing_support::PopupMenuChoice choice({"Deleted Issues..."});
    const QPoint point = RowPoint(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, GridView().viewport()->mapToGlobal(point));
    QApplication::sendEvent(GridView().viewport(), &event);
    ASSERT_TRUE(choice.Chosen());
    ASSERT_TRUE(restore.Done());
  }, 1);
}

}  // namespace
