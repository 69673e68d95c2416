// Acceptance: what a user who keeps papyrel open all day relies on, on the
// real main window over a sample client file: the window's state kept for
// the next run (per file and user, in the test's own configuration folder),
// sorting by a header click and Save View keeping it, columns moved and
// hidden and remembered, the keys between tabs, the question when an editor
// with changes is cancelled, and the look (title, user name, icons).
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop/window_state.h"
#include "edit/task_edit_ids.h"
#include "edit/ui/task_edit_dialog.h"
#include "grid/browse.h"
#include "tests/support/ui/desktop_fixture.h"
#include "window/task_manager.h"

namespace {

using testing_support::MessageBoxAnswer;
using testing_support::PopupMenuChoice;
using testing_support::ShownText;

class EverydayAcceptanceTest : public testing_support::DesktopFixture {
 public:
  // Closes the main window as the user does, then runs the program again
  // on the same file (the window is not resized: it takes its kept state).
  void CloseAndReopen() {
    Window().close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    program.reset();
    program = std::make_unique<app::desktop::DesktopProgram>(kUser);
    std::string error;
    ASSERT_TRUE(program->Open(QString::fromStdString(base), &error)) << error;
    Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    QApplication::processEvents();
  }
  int ColumnOf(const std::string& key) const {
    grid::CBrowse& grid = GridView().Grid();
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      if (grid.GetColumn(c)->GetFieldName() == key) return c;
    return -1;
  }
  void ClickHeader(int column) {
    QHeaderView* header = GridView().header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  std::vector<std::string> Column(const char* key) const {
    std::vector<std::string> values;
    const int column = ColumnOf(key);
    for (long row = 0; row < GridView().Grid().GetRowCount(); ++row)
      values.push_back(GridView().Model().IndexOf(row, column).data().toString().toStdString());
    return values;
  }
  // The issue numbered `number` as papyrel-issues lists it; null when none.
  Json::Value Issue(const QString& number) {
    for (const Json::Value& issue : ListIssues(".t."))
      if (QString::fromStdString(issue["id"].asString()).trimmed() == number) return issue;
    return Json::Value();
  }
  Json::Value History(const QString& number) {
    const auto shown = Issues({"history", base, number.toStdString(), "--format", "json"});
    Json::Value entries;
    std::istringstream(shown.out) >> entries;
    return entries;
  }
  int HistoryEntries(const QString& number) { return static_cast<int>(History(number).size()); }
  // The fields the issue's newest entry names (but the stamps, which tell
  // when), each with its value before and after.
  std::map<std::string, std::pair<std::string, std::string>> LastEntryChanges(const QString& number) {
    const Json::Value entries = History(number);
    std::map<std::string, std::pair<std::string, std::string>> fields;
    if (entries.empty()) return fields;
    for (const Json::Value& change : entries[entries.size() - 1]["changes"]) {
      const std::string field = change["field"].asString();
      if (field != "kxdated" && field != "kxdater" && field != "modifiedon")
        fields[field] = {change["before"].asString(), change["after"].asString()};
    }
    return fields;
  }
  static std::vector<edit_ui::TaskEditDialog*> Editors() {
    std::vector<edit_ui::TaskEditDialog*> shown;
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* editor = qobject_cast<edit_ui::TaskEditDialog*>(widget); editor && editor->isVisible())
        shown.push_back(editor);
    return shown;
  }
};

TEST_F(EverydayAcceptanceTest, WindowStateIsRestoredAfterCloseAndReopen) {
  const auto& views = Window().Model().TaskManager()->GetShownViews();
  ASSERT_GE(views.size(), 2u);
  const std::string second = views[1].id;
  Window().resize(950, 610);
  auto* splitter = Window().findChild<QSplitter*>();
  splitter->setSizes({300, 650});
  const int side = splitter->sizes()[0];
  ClickTab(second);
  QApplication::processEvents();
  Window().DocumentList()->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
  const int subject = ColumnOf("subject");
  ASSERT_GE(subject, 0);
  GridView().header()->resizeSection(subject, 333);  // as a drag of its edge does

  CloseAndReopen();

  EXPECT_TRUE(Window().RestoredGeometry());
  EXPECT_EQ(Window().size(), QSize(950, 610));
  EXPECT_EQ(Window().findChild<QSplitter*>()->sizes()[0], side);
  EXPECT_EQ(Window().Issues()->CurrentViewId(), second);
  EXPECT_EQ(Window().Model().SelectedDocuments(), std::vector<int>{1});
  QApplication::processEvents();
  EXPECT_EQ(GridView().header()->sectionSize(ColumnOf("subject")), 333);
  // Kept in the user's configuration folder, not beside the client file.
  EXPECT_TRUE(app::desktop::WindowState::FilePath().startsWith(QString::fromStdString(dir.File("config"))));
}

TEST_F(EverydayAcceptanceTest, HeaderClickSortsAndSaveViewKeepsIt) {
  ClickTab("all");
  const int subject = ColumnOf("subject");
  ASSERT_GE(subject, 0);
  ClickHeader(subject);
  EXPECT_EQ(GridView().Grid().GetSortFields(), "subject;1;");
  EXPECT_EQ(GridView().header()->sortIndicatorSection(), subject);
  EXPECT_EQ(GridView().header()->sortIndicatorOrder(), Qt::AscendingOrder);
  std::vector<std::string> rows = Column("subject");
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  }));
  ClickHeader(subject);  // again: the other way
  EXPECT_EQ(GridView().Grid().GetSortFields(), "subject;-1;");
  EXPECT_EQ(GridView().header()->sortIndicatorOrder(), Qt::DescendingOrder);

  // Save View from the tab's context menu keeps it in the view.
  PopupMenuChoice save({"Save View"});
  QTabBar* tabs = Window().Issues()->Tabs();
  const QPoint onTab = tabs->tabRect(tabs->currentIndex()).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, tabs->mapTo(Window().Issues(), onTab),
                          tabs->mapToGlobal(onTab));
  QApplication::sendEvent(Window().Issues(), &event);
  ASSERT_TRUE(save.Chosen()) << save.Seen().join(", ").toStdString();

  CloseAndReopen();
  ClickTab("all");
  EXPECT_EQ(GridView().Grid().GetSortFields(), "subject;-1;");
  EXPECT_EQ(GridView().header()->sortIndicatorSection(), ColumnOf("subject"));
}

TEST_F(EverydayAcceptanceTest, ColumnMovedAndHiddenIsRemembered) {
  ClickTab("all");
  const std::string before = GridView().Grid().GetVisibleColumns();
  ASSERT_GE(ColumnOf("subject"), 1);
  ASSERT_GE(ColumnOf("starton"), 0);
  // The header is dragged: subject goes first.
  GridView().header()->moveSection(ColumnOf("subject"), 0);
  QApplication::processEvents();
  EXPECT_EQ(ColumnOf("subject"), 0);
  // Its context menu lists the columns by their names; Start On is hidden.
  PopupMenuChoice hide({"Start On"});
  QHeaderView* header = GridView().header();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), header->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(header->viewport(), &event);
  ASSERT_TRUE(hide.Chosen()) << hide.Seen().join(", ").toStdString();
  QApplication::processEvents();
  EXPECT_EQ(ColumnOf("starton"), -1);
  const std::string after = GridView().Grid().GetVisibleColumns();
  EXPECT_NE(after, before);

  CloseAndReopen();
  ClickTab("all");
  EXPECT_EQ(GridView().Grid().GetVisibleColumns(), after);
  EXPECT_EQ(ColumnOf("subject"), 0);
  EXPECT_EQ(ColumnOf("starton"), -1);
}

TEST_F(EverydayAcceptanceTest, KeysMoveBetweenTabs) {
  QTabBar* tabs = Window().Issues()->Tabs();
  ASSERT_GE(tabs->count(), 3);
  struct Step {
    QKeyCombination key;
    int expected;  // the tab after the key, from tab 0
  };
  const int last = tabs->count() - 1;
  const Step steps[] = {
      {Qt::CTRL | Qt::Key_Tab, 1},      {Qt::CTRL | Qt::Key_PageDown, 1}, {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, last},
      {Qt::CTRL | Qt::Key_PageUp, last}, {Qt::ALT | Qt::Key_3, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    Window().Issues()->SelectTab(0);
    FocusGrid();
    QTest::keyClick(QApplication::focusWidget(), step.key.key(), step.key.keyboardModifiers());
    QApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), step.expected);
    EXPECT_EQ(Window().Model().TaskManager()->GetCurSel(), step.expected);
  }
}

TEST_F(EverydayAcceptanceTest, EveryMenuEntryHasAnAcceleratorThatNoOtherInItsMenuHas) {
  std::function<void(QMenu&, const QString&)> check = [&](QMenu& menu, const QString& path) {
    emit menu.aboutToShow();  // the menus that fill themselves when they open
    QMap<QChar, QString> taken;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      const QString text = action->text().section('\t', 0, 0);
      const int at = text.indexOf(QRegularExpression("&[^&]"));
      // A list longer than the alphabet (the columns) cannot give each entry one.
      if (at < 0 && menu.actions().size() > 26) continue;
      ASSERT_GE(at, 0) << (path + " > " + text).toStdString() << " has no accelerator";
      const QChar key = text[at + 1].toLower();
      EXPECT_FALSE(taken.contains(key)) << (path + ": " + text + " and " + taken.value(key)).toStdString();
      taken.insert(key, text);
      if (action->menu()) check(*action->menu(), path + " > " + ShownText(text));
    }
  };
  for (QAction* top : Window().menuBar()->actions())
    if (top->menu()) check(*top->menu(), ShownText(top->text()));
}

TEST_F(EverydayAcceptanceTest, EscapeInAnEditorWithChangesAsks) {
  ClickTab("all");
  GridView().Grid().SetCurrentPosition(2);
  FocusGrid();
  QTest::keyClick(&GridView(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(Editors().size(), 1u);
  edit_ui::TaskEditDialog* editor = Editors()[0];
  auto* subject = qobject_cast<QLineEdit*>(editor->ControlWidget(task_edit::kSubject));
  auto* number = qobject_cast<QLineEdit*>(editor->ControlWidget(task_edit::kNumber));
  const std::string stored = subject->text().toStdString();
  subject->setFocus();
  QTest::keyClick(subject, Qt::Key_End);
  QTest::keyClicks(subject, " (typed)");

  {  // Escape: asked; Cancel keeps the editor and its text
    MessageBoxAnswer answer(QMessageBox::Cancel);
    QTest::keyClick(subject, Qt::Key_Escape);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Text(), QString("Save changes to issue %1?").arg(number->text().trimmed()));
  }
  ASSERT_EQ(Editors().size(), 1u);
  EXPECT_EQ(subject->text().toStdString(), stored + " (typed)");
  {  // the Cancel button asks too; Discard closes without saving
    MessageBoxAnswer answer(QMessageBox::Discard);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(editor->ControlWidget(task_edit::IDCANCEL)), Qt::LeftButton);
    ASSERT_TRUE(answer.Answered());
  }
  QApplication::processEvents();
  EXPECT_TRUE(Editors().empty());
  const Json::Value rows = ListIssues("subject='" + stored + "'");
  EXPECT_GE(rows.size(), 1u) << "the subject as stored";

  // Without changes Escape closes at once.
  GridView().Grid().SetCurrentPosition(2);
  FocusGrid();
  QTest::keyClick(&GridView(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(Editors().size(), 1u);
  QTest::keyClick(Editors()[0], Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(Editors().empty());
}

// Keys go where the keyboard's focus is, as on a desktop.
void Keys(QKeyCombination key) {
  QWidget* target = QApplication::activePopupWidget();
  if (!target) target = QApplication::activeModalWidget();
  if (!target) target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, key.key(), key.keyboardModifiers());
  QApplication::processEvents();
}
void Type(const QString& text) {
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), text);
}

TEST_F(EverydayAcceptanceTest, AKeyboardOnlySessionCreatesEditsCompletesFindsAndDeletesAnIssue) {
  // To the "All Issues" tab by its Alt+number.
  const auto& views = Window().Model().TaskManager()->GetShownViews();
  int all = -1;
  for (int i = 0; i < static_cast<int>(views.size()); ++i)
    if (views[static_cast<std::size_t>(i)].id == "all") all = i;
  ASSERT_GE(all, 0);
  ASSERT_LT(all, 9);
  FocusGrid();
  Keys(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + all));
  ASSERT_EQ(Window().Issues()->CurrentViewId(), "all");
  FocusGrid();

  // Create: Ctrl+N, the subject, Enter.
  Keys(Qt::CTRL | Qt::Key_N);
  ASSERT_EQ(Editors().size(), 1u);
  ASSERT_EQ(QApplication::focusWidget(), Editors()[0]->ControlWidget(task_edit::kSubject));
  Type("Typed without a mouse");
  Keys(Qt::Key_Return);
  ASSERT_TRUE(Editors().empty());
  Json::Value made = ListIssues("subject='Typed without a mouse'");
  ASSERT_EQ(made.size(), 1u);
  const std::string edited = "subject='Typed without a mouse, edited'";

  // Find: Ctrl+F, the text, Enter; Escape closes the Find dialog.
  FocusGrid();
  Keys(Qt::CTRL | Qt::Key_F);
  ASSERT_NE(GridView().Finder(), nullptr);
  Type("without a mouse");
  Keys(Qt::Key_Return);
  Keys(Qt::Key_Escape);
  const long found = GridView().Grid().GetCurrentRecord();
  ASSERT_EQ(GridView().Model().IndexOf(GridView().Grid().GetCurrentPosition(), ColumnOf("subject")).data().toString(),
            "Typed without a mouse");

  // Edit: Enter opens it; End, more text, Enter saves.
  FocusGrid();
  Keys(Qt::Key_Return);
  ASSERT_EQ(Editors().size(), 1u);
  Keys(Qt::Key_End);
  Type(", edited");
  Keys(Qt::Key_Return);
  ASSERT_TRUE(Editors().empty());
  EXPECT_EQ(ListIssues(edited).size(), 1u);

  // Complete: Alt+E opens the Edit menu, Complete's letter runs it.
  FocusGrid();
  EXPECT_EQ(GridView().Grid().GetCurrentRecord(), found);
  Keys(Qt::ALT | Qt::Key_E);
  QMenu* edit = MenuBarMenu("Edit");
  ASSERT_TRUE(edit && edit->isVisible());
  QAction* complete = MenuItem(*edit, "Complete");
  ASSERT_NE(complete, nullptr);
  const QString text = complete->text();
  const QChar letter = text[text.indexOf('&') + 1].toUpper();
  Keys(static_cast<Qt::Key>(letter.unicode()));
  EXPECT_EQ(ListIssues(edited + "&status='C'").size(), 1u);

  // Delete: Ctrl+D, and Y answers the question.
  FocusGrid();
  testing_support::UiStep yes([] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return false;
    QTest::keyClick(box, Qt::Key_Y);
    return true;
  });
  Keys(Qt::CTRL | Qt::Key_D);
  EXPECT_TRUE(yes.Done());
  EXPECT_EQ(ListIssues(edited).size(), 0u);
}

TEST_F(EverydayAcceptanceTest, CtrlZBringsADeletedIssueBackWithItsNumber) {
  ClickTab("all");
  GridView().Grid().SetCurrentPosition(4);
  const QString subject = GridView().Model().IndexOf(4, ColumnOf("subject")).data().toString();
  const QString number = GridView().Model().IndexOf(4, ColumnOf("id")).data().toString().trimmed();
  const std::string filter = "subject='" + subject.toStdString() + "'";
  const Json::Value before = ListIssues(filter);
  ASSERT_GE(before.size(), 1u);
  FocusGrid();
  testing_support::UiStep yes([] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return false;
    QTest::keyClick(box, Qt::Key_Y);
    return true;
  });
  Keys(Qt::CTRL | Qt::Key_D);
  ASSERT_TRUE(yes.Done());
  ASSERT_EQ(ListIssues(filter).size(), before.size() - 1);

  FocusGrid();
  Keys(Qt::CTRL | Qt::Key_Z);
  const Json::Value after = ListIssues(filter);
  ASSERT_EQ(after.size(), before.size());
  bool found = false;
  for (const Json::Value& issue : after) found = found || QString::fromStdString(issue["id"].asString()).trimmed() == number;
  EXPECT_TRUE(found) << "issue " << number.toStdString() << " is back with its number";
  const auto check = app_test::RunProgram(std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf",
                                          {"check", base + "ts.dbf"}, scratch.path().string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The event log says it is back.
  bool logged = false;
  for (const Json::Value& line : Events())
    logged = logged || (line["name"].asString() == "issue-restored" && line["number"].asString() == number.toStdString());
  EXPECT_TRUE(logged) << "an issue-restored line for " << number.toStdString();
  // The issue's history says both.
  const Json::Value entries = History(number);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[entries.size() - 2]["action"].asString(), "delete");
  EXPECT_EQ(entries[entries.size() - 1]["action"].asString(), "restore");
  EXPECT_EQ(Issues({"verify", base}).status, 0);
  // Nothing more to bring back.
  EXPECT_FALSE(GridView().Undo());
}

// Ctrl+Z after Complete, Clear (both from the Edit menu) and a cell typed in:
// the issue's earlier value is stored again, as an edit of the cell stores
// it, with an entry of its own in the issue's history.
TEST_F(EverydayAcceptanceTest, CtrlZUndoesAGridEditCompleteAndClear) {
  struct Case {
    const char* what;
    const char* field;  // as papyrel-issues list shows it
    std::vector<std::string> alsoSet;  // stored fields the change sets beside it
  };
  const Case cases[] = {{"Complete", "status", {"completeby", "completeon"}},
                        {"Clear", "cleared", {"clearedby", "clearedon"}},
                        {"cell", "subject", {}}};
  ClickTab("all");
  long position = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++position;
    const QString number = GridView().Model().IndexOf(position, ColumnOf("id")).data().toString().trimmed();
    const Json::Value before = Issue(number);
    if (std::string(c.what) == "cell") {
      QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(position, ColumnOf("subject")));
      FocusGrid();
      Keys(Qt::Key_F2);
      Keys(Qt::CTRL | Qt::Key_A);
      Type("Typed over by the test");
      Keys(Qt::Key_Return);
    } else {
      QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(position));
      QMenu* edit = ClickMenuBar("Edit");
      ASSERT_NE(edit, nullptr);
      ClickMenuItem(*edit, c.what);
    }
    QApplication::processEvents();
    ASSERT_NE(Issue(number)[c.field], before[c.field]) << "the change was made";
    const int entries = HistoryEntries(number);
    const auto made = LastEntryChanges(number);
    ASSERT_FALSE(made.empty());
    for (const std::string& field : c.alsoSet) EXPECT_EQ(made.count(field), 1u) << field << " is not in the change's entry";

    FocusGrid();
    Keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Issue(number)[c.field], before[c.field]) << "the undo wrote the earlier value back";
    EXPECT_EQ(HistoryEntries(number), entries + 1) << "the undo has an entry of its own";
    // Its entry names every field the change set (Complete: the completer
    // and the completion date too), each going back to what it held before.
    const auto undone = LastEntryChanges(number);
    for (const auto& [field, values] : made) {
      const auto found = undone.find(field);
      if (found == undone.end()) {
        ADD_FAILURE() << field << " is not in the undo's entry";
      } else {
        EXPECT_EQ(found->second, std::make_pair(values.second, values.first)) << field;
      }
    }
    for (const auto& [field, values] : undone) EXPECT_EQ(made.count(field), 1u) << field << " changed by the undo alone";
  }
  EXPECT_FALSE(GridView().Undo()) << "each change was undone once";
}

// Deleted Issues (the row's context menu) lists the deleted issues and
// Restore brings the chosen one back with its number; the tables stay sound.
TEST_F(EverydayAcceptanceTest, DeletedIssuesRestoresAnIssueWithItsNumber) {
  ClickTab("all");
  const QString number = GridView().Model().IndexOf(5, ColumnOf("id")).data().toString().trimmed();
  ASSERT_EQ(Issues({"delete", base, number.toStdString(), "--yes", "--user", kUser}).status, 0);
  FocusGrid();
  Keys(Qt::Key_F5);
  EXPECT_TRUE(Issue(number).isNull());

  int listed = -1;
  testing_support::UiStep restore([&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != "deletedIssuesDialog" || !dialog->isVisible()) return false;
    auto* list = dialog->findChild<QTreeWidget*>("deletedIssuesList");
    listed = list->topLevelItemCount();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == number) list->setCurrentItem(list->topLevelItem(i));
    QTest::mouseClick(dialog->findChild<QPushButton*>("restoreButton"), Qt::LeftButton);
    dialog->reject();
    return true;
  });
  PopupMenuChoice choice({"Deleted Issues..."});
  const QPoint point = RowPoint(1);
  QContextMenuEvent event(QContextMenuEvent::Mouse, point, GridView().viewport()->mapToGlobal(point));
  QApplication::sendEvent(GridView().viewport(), &event);
  ASSERT_TRUE(choice.Chosen());
  ASSERT_TRUE(restore.Done());
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(Issue(number)["id"].asString(), number.toStdString()) << "back with its number";
  EXPECT_EQ(Issues({"deleted", base, "--user", kUser}).out, "") << "nothing left to restore";
  const auto* status = Window().findChild<QLabel*>("statusLabel");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), QString("%1 issues").arg(GridView().Grid().GetRowCount())) << "the status bar counts the restored issue";
  const auto check = app_test::RunProgram(std::string(PAPYREL_BINARY_DIR) + "/xbase/cli/papyrel-dbf",
                                          {"check", base + "ts.dbf"}, scratch.path().string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// A header click's sort is the user's own across restarts until Save View
// stores it in the view; after Switch User what is kept goes to the new user.
TEST_F(EverydayAcceptanceTest, HeaderSortIsKeptAcrossRestartsAndLayoutsFollowSwitchUser) {
  ClickTab("all");
  const std::string viewSort = GridView().Grid().GetSortFields();
  ClickHeader(ColumnOf("subject"));
  const std::string sort = GridView().Grid().GetSortFields();
  ASSERT_NE(sort, viewSort);
  CloseAndReopen();
  ClickTab("all");
  EXPECT_EQ(GridView().Grid().GetSortFields(), sort) << "kept as the user's own";
  EXPECT_EQ(GridView().header()->sortIndicatorSection(), ColumnOf("subject"));
  QMenu* view = ClickMenuBar("View");
  ASSERT_NE(view, nullptr);
  ClickMenuItem(*view, "Save View");
  EXPECT_EQ(app::desktop::WindowState(base, kUser).LoadLayout("all").value_or(window_ui::TabLayout{}).sort, "")
      << "the view holds it now";

  ASSERT_TRUE(Window().SwitchUser("jdoe"));
  const std::string id = Window().Issues()->CurrentViewId();
  ASSERT_FALSE(id.empty());
  ClickHeader(ColumnOf("id"));
  const std::string jdoes = GridView().Grid().GetSortFields();
  EXPECT_EQ(app::desktop::WindowState(base, "jdoe").LoadLayout(id).value_or(window_ui::TabLayout{}).sort, jdoes);
  EXPECT_NE(app::desktop::WindowState(base, kUser).LoadLayout(id).value_or(window_ui::TabLayout{}).sort, jdoes);
}

TEST_F(EverydayAcceptanceTest, TitleUserNameAndToolbarIcons) {
  EXPECT_EQ(Window().windowTitle(), QString::fromUtf8("acme \u2014 Papyrel"));
  const QString user = Window().findChild<QLabel*>("userLabel")->text();
  EXPECT_EQ(user, "User: Mary-Ann de Vries") << "the name, not the id";
  QToolBar* bar = Window().findChild<QToolBar*>("issuesToolBar");
  ASSERT_NE(bar, nullptr);
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    EXPECT_FALSE(action->icon().isNull()) << ShownText(action->text()).toStdString();
  }
  // A second window opens beside the first, not on top of it.
  app::desktop::MainWindow* second = Window().NewWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->pos(), Window().pos());
  EXPECT_EQ(second->windowTitle(), QString::fromUtf8("acme:2 \u2014 Papyrel"));
  second->close();
}

}  // namespace
