// Acceptance: the papyrel program as its main builds it, on a sample client
// file on disk, driven as a user drives it (menus by click and by Alt+letter,
// the toolbar, context menus, shortcuts, double-click, Enter, answers to the
// message boxes). Each step checks what the user sees and what is stored:
// the tables through `papyrel-issues list` and `show`, the event log, and the
// arguments the mail program was started with.
//
// CTest runs it offscreen and again on a real X server (Xvfb, xcb).
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <fstream>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/client_session.h"
#include "edit/task_edit_ids.h"
#include "edit/ui/task_edit_dialog.h"
#include "grid/browse.h"
#include "tests/support/ui/desktop_fixture.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing::HasSubstr;
using testing_support::MessageBoxAnswer;
using testing_support::PopupMenuChoice;
using testing_support::ShownText;

class Acceptance : public testing_support::DesktopFixture {
 public:  // the table-driven steps reach them through a reference
  // A field of the issue at `record`, trimmed, as the table holds it.
  std::string Field(long record, const char* name) const {
    DATA4* issues = Window().Model().Session()->Issues();
    d4go(issues, record);
    return f4trmstr(d4field(issues, name));
  }
  std::string FieldAt(long position, const char* name) const {
    return Field(GridView().Grid().GetRecordAt(position), name);
  }
  // The issue's rows as `papyrel-issues list` finds them by kxguid.
  Json::Value Stored(const std::string& kxguid) { return ListIssues("kxguid='" + kxguid + "'"); }

  // The visible issue editors.
  static std::vector<edit_ui::TaskEditDialog*> Editors() {
    std::vector<edit_ui::TaskEditDialog*> shown;
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* editor = qobject_cast<edit_ui::TaskEditDialog*>(widget); editor && editor->isVisible())
        shown.push_back(editor);
    return shown;
  }
  static void CancelEditor(edit_ui::TaskEditDialog& editor) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(editor.ControlWidget(task_edit::IDCANCEL)), Qt::LeftButton);
    QApplication::processEvents();
  }

  void ClickRow(long position) { QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(position)); }
  // A right-click on a row: it becomes current, and the context menu pops up
  // (its choice is made by a PopupMenuChoice made before).
  void RightClickRow(long position) {
    const QPoint point = RowPoint(position);
    QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, GridView().viewport()->mapToGlobal(point));
    QApplication::sendEvent(GridView().viewport(), &event);
  }
  // Chooses an item of a menu bar menu with two mouse clicks.
  void ChooseFromMenuBar(const QString& menu, const QString& item) {
    QMenu* open = ClickMenuBar(menu);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isVisible()) << menu.toStdString();
    ClickMenuItem(*open, item);
    QApplication::processEvents();
  }
  // The first row of the current grid whose issue has a document.
  long RowWithDocument() const {
    for (long position = 0; position < GridView().Grid().GetRowCount(); ++position)
      if (!FieldAt(position, "docid").empty()) return position;
    return -1;
  }
};

TEST_F(Acceptance, TheEditMenuOpensByClickAndByAltE) {
  ClickRow(2);
  QStringList first;
  for (int opening = 0; opening < 2; ++opening) {  // filled anew each time, the same each time
    QMenu* edit = ClickMenuBar("Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    QStringList items;
    for (QAction* action : edit->actions())
      if (!action->isSeparator()) items << ShownText(action->text());
    EXPECT_EQ(items.mid(0, 7).join(QChar(0x7c)).toStdString(),
                "New Issue|Edit Issue|Delete Issue|Drill Down|Send As Email...|Complete|Clear");
    for (const QString& item : items) EXPECT_EQ(items.count(item), 1) << item.toStdString() << " shown once";
    if (opening == 0) first = items;
    EXPECT_EQ(items, first);
    edit->close();
  }
}

TEST_F(Acceptance, AltEOpensTheEditMenu) {
  // Qt's offscreen platform delivers no menu-bar mnemonics; CTest runs this
  // suite on Xvfb too, where it does.
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "menu mnemonics need a display (Xvfb)";
  ClickRow(2);
  FocusGrid();
  QTest::keyClick(&GridView(), Qt::Key_E, Qt::AltModifier);
  QMenu* edit = MenuBarMenu("Edit");
  ASSERT_TRUE(edit->isVisible()) << "Alt+E opens the Edit menu";
  EXPECT_NE(MenuItem(*edit, "Edit Issue"), nullptr);
  edit->close();
}

TEST_F(Acceptance, NewIssueOpensAnEditorOnTheFirstRequestFromEveryPlace) {
  struct Way {
    const char* name;
    std::function<void(Acceptance&)> act;
  };
  const std::vector<Way> ways = {
      {"toolbar", [](Acceptance& t) {
         auto* toolbar = t.Window().findChild<QToolBar*>("issuesToolBar");
         QAction* action = t.Window().findChild<QAction*>("newIssueAction");
         QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
       }},
      {"Ctrl+I", [](Acceptance& t) {
         t.FocusGrid();
         QTest::keyClick(&t.GridView(), Qt::Key_I, Qt::ControlModifier);
       }},
      {"Ctrl+N", [](Acceptance& t) {
         t.FocusGrid();
         QTest::keyClick(&t.GridView(), Qt::Key_N, Qt::ControlModifier);
       }},
      {"Issues menu", [](Acceptance& t) { t.ChooseFromMenuBar("Issues", "New Issue..."); }},
      {"Edit menu", [](Acceptance& t) { t.ChooseFromMenuBar("Edit", "New Issue"); }},
      {"context menu", [](Acceptance& t) {
         PopupMenuChoice choice({"New Issue"});
         t.RightClickRow(0);
         EXPECT_TRUE(choice.Chosen());
       }},
      {"insert row double-click", [](Acceptance& t) {
         const QModelIndex insert = t.GridView().Model().IndexOf(grid::kInsertRow, 1);
         QTest::mouseClick(t.GridView().viewport(), Qt::LeftButton, {}, t.GridView().visualRect(insert).center());
         QTest::mouseDClick(t.GridView().viewport(), Qt::LeftButton, {}, t.GridView().visualRect(insert).center());
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.act(*this);
    QApplication::processEvents();
    const auto editors = Editors();
    ASSERT_EQ(editors.size(), 1u) << "one editor, shown at once";
    CancelEditor(*editors[0]);
    EXPECT_TRUE(Editors().empty());
  }
  // Cancelled editors stored nothing.
  EXPECT_EQ(ListIssues(".T.").size(), static_cast<unsigned>(kSampleIssues));
}

TEST_F(Acceptance, OpenIssueByDoubleClickEnterOrEditIssueShowsThatIssue) {
  struct Way {
    const char* name;
    std::function<void(Acceptance&, long)> act;
  };
  const std::vector<Way> ways = {
      {"double-click", [](Acceptance& t, long row) {
         // A double-click is a click and then the double-click event, as the
         // window system delivers it (QTest's double-click sends no first press).
         t.ClickRow(row);
         QTest::mouseDClick(t.GridView().viewport(), Qt::LeftButton, {}, t.RowPoint(row));
       }},
      {"Enter", [](Acceptance& t, long row) {
         t.ClickRow(row);
         t.FocusGrid();
         QTest::keyClick(&t.GridView(), Qt::Key_Return);
       }},
      {"Edit menu", [](Acceptance& t, long row) {
         t.ClickRow(row);
         t.ChooseFromMenuBar("Edit", "Edit Issue");
       }},
  };
  long row = 5;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string expected = FieldAt(row, "subject") + " / " + FieldAt(row, "id");
    way.act(*this, row);
    QApplication::processEvents();
    const auto editors = Editors();
    ASSERT_EQ(editors.size(), 1u) << "the editor shows on the first request";
    auto* subject = qobject_cast<QLineEdit*>(editors[0]->ControlWidget(task_edit::kSubject));
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->text().toStdString() + " / " + Field(GridView().Grid().GetCurrentRecord(), "id"), expected);
    CancelEditor(*editors[0]);
    row += 2;
  }
}

TEST_F(Acceptance, DeleteRemovesTheIssueUnderTheCursorAndTheQuestionNamesIt) {
  ClickRow(7);
  const std::string clicked = FieldAt(7, "kxguid");
  FocusGrid();
  QTest::keyClick(&GridView(), Qt::Key_End, Qt::ControlModifier);
  const long last = GridView().Grid().GetRowCount() - 1;
  ASSERT_EQ(GridView().Grid().GetCurrentPosition(), last);
  const std::string kxguid = FieldAt(last, "kxguid");
  const std::string number = FieldAt(last, "id");

  MessageBoxAnswer yes(QMessageBox::Yes);
  QTest::keyClick(&GridView(), Qt::Key_Delete);
  ASSERT_TRUE(yes.Answered());
  EXPECT_THAT(yes.Text().toStdString(), HasSubstr(number));

  EXPECT_EQ(Stored(kxguid).size(), 0u) << "the issue under the cursor is deleted";
  EXPECT_EQ(Stored(clicked).size(), 1u) << "the row clicked before stays";
  const std::vector<Json::Value> events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"].asInt(), 38);
  EXPECT_EQ(GridView().Grid().GetRowCount(), last);

  // Ctrl+D, as the menus show it, asks the same; No keeps the issue.
  ClickRow(3);
  const std::string kept = FieldAt(3, "kxguid");
  FocusGrid();
  MessageBoxAnswer no(QMessageBox::No);
  QTest::keyClick(&GridView(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_TRUE(no.Answered());
  EXPECT_THAT(no.Text().toStdString(), HasSubstr(FieldAt(3, "id")));
  EXPECT_EQ(Stored(kept).size(), 1u);
}

TEST_F(Acceptance, SendAsEmailHandsTheIssueTextToTheMailProgram) {
  struct Way {
    const char* name;
    std::function<void(Acceptance&, long)> act;
  };
  const std::vector<Way> ways = {
      {"Edit menu", [](Acceptance& t, long row) {
         t.ClickRow(row);
         t.ChooseFromMenuBar("Edit", "Send As Email...");
       }},
      {"context menu", [](Acceptance& t, long row) {
         PopupMenuChoice choice({"Send As Email..."});
         t.RightClickRow(row);
         EXPECT_TRUE(choice.Chosen());
       }},
  };
  long row = 4;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.act(*this, row);
    const std::string number = FieldAt(row, "id");
    const auto arguments = mail.Arguments();
    ASSERT_TRUE(arguments.has_value()) << "the mail program ran";
    ASSERT_EQ(arguments->size(), 5u);
    EXPECT_EQ((*arguments)[0], "--utf8");
    EXPECT_EQ((*arguments)[1], "--subject");
    EXPECT_EQ((*arguments)[2], "Quorvane Issue");
    EXPECT_EQ((*arguments)[3], "--body");
    // The body is the text `papyrel-issues show` gives for the issue.
    std::string body = std::regex_replace((*arguments)[4], std::regex("\r\n"), "\n");
    const std::string shown = Issues({"show", base, number, "--user", kUser}).out;
    EXPECT_EQ(body, shown.substr(0, shown.rfind("Link: ")));
    EXPECT_THAT(body, HasSubstr("Issue Number: " + number));
    row += 3;
  }
}

TEST_F(Acceptance, DrillDownAndADocumentLinkSelectTheIssuesDocument) {
  const long row = RowWithDocument();
  ASSERT_GE(row, 0);
  const std::string docid = FieldAt(row, "docid");
  const int document = Window().Model().DocumentForLink("kx:" + docid);
  ASSERT_GE(document, 0);

  ClickRow(row);
  {
    QMenu* edit = ClickMenuBar("Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(MenuItem(*edit, "Drill Down")->isEnabled()) << "row " << row << " has document " << docid;
    ClickMenuItem(*edit, "Drill Down");
  }
  QApplication::processEvents();  // the host selects the document once the grid is done
  ASSERT_EQ(Window().DocumentList()->selectedItems().size(), 1);
  EXPECT_EQ(Window().DocumentList()->currentRow(), document);

  // A click on the row's document link does the same.
  Window().DocumentList()->clearSelection();
  int linkColumn = -1;
  for (int column = 0; column < GridView().Model().columnCount() && linkColumn < 0; ++column)
    if (!GridView().isColumnHidden(column) && GridView().Model().IndexOf(row, column).data(grid::ui::LinkRole).toBool())
      linkColumn = column;
  ASSERT_GE(linkColumn, 0) << "the Document column shows a link";
  QTest::mouseClick(GridView().viewport(), Qt::LeftButton, {}, RowPoint(row, linkColumn));
  QApplication::processEvents();
  ASSERT_EQ(Window().DocumentList()->selectedItems().size(), 1);
  EXPECT_EQ(Window().DocumentList()->currentRow(), document);

  // The context menu's Drill Down does the same after another document was chosen.
  Window().DocumentList()->clearSelection();
  PopupMenuChoice choice({"Drill Down"});
  RightClickRow(row);
  EXPECT_TRUE(choice.Chosen());
  QApplication::processEvents();
  ASSERT_EQ(Window().DocumentList()->selectedItems().size(), 1);
  EXPECT_EQ(Window().DocumentList()->currentRow(), document);
}

TEST_F(Acceptance, AChosenDocumentShowsItsIssuesEachTime) {
  ClickTab("document");
  QListWidget& documents = *Window().DocumentList();
  int checked = 0;
  for (int row : {1, 3, 2}) {
    SCOPED_TRACE(row);
    QTest::mouseClick(documents.viewport(), Qt::LeftButton, {}, documents.visualItemRect(documents.item(row)).center());
    const std::string id = Window().Model().Documents()[static_cast<std::size_t>(row)].id;
    const auto listed = Issues({"list", base, "--view", "document", "--document", id, "--format", "json",
                                "--user", kUser});
    Json::Value rows;
    std::istringstream(listed.out) >> rows;
    EXPECT_EQ(GridView().Grid().GetRowCount(), static_cast<long>(rows.size()));
    for (long position = 0; position < GridView().Grid().GetRowCount(); ++position)
      EXPECT_EQ(FieldAt(position, "docid"), id);
    checked += rows.size() > 0 ? 1 : 0;
  }
  EXPECT_GT(checked, 0) << "some chosen document has issues";
}

TEST_F(Acceptance, AFilterSetThroughTheGridStaysWhenAnotherDocumentIsChosen) {
  ClickTab("document");
  QListWidget& documents = *Window().DocumentList();
  auto choose = [&](int row) {
    QTest::mouseClick(documents.viewport(), Qt::LeftButton, {}, documents.visualItemRect(documents.item(row)).center());
    return Window().Model().Documents()[static_cast<std::size_t>(row)].id;
  };
  choose(1);
  // Edit > Settings > Set Filter...: the additional filter keeps completed issues only.
  testing_support::UiStep filter([] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return false;
    for (auto* box : dialog->findChildren<QPlainTextEdit*>())
      if (!box->isReadOnly()) box->setPlainText("status='C'");
    dialog->accept();
    return true;
  });
  QMenu* edit = ClickMenuBar("Edit");
  ASSERT_NE(edit, nullptr);
  QMenu* settings = MenuItem(*edit, "Settings")->menu();
  edit->close();
  MenuItem(*settings, "Set Filter...")->trigger();
  ASSERT_TRUE(filter.Done());

  for (int row : {3, 2}) {
    SCOPED_TRACE(row);
    const std::string id = choose(row);
    const Json::Value completed = ListIssues("docid='" + id + "'&status='C'");
    EXPECT_EQ(GridView().Grid().GetRowCount(), static_cast<long>(completed.size()));
    for (long position = 0; position < GridView().Grid().GetRowCount(); ++position) {
      EXPECT_EQ(FieldAt(position, "docid"), id);
      EXPECT_EQ(FieldAt(position, "status"), "C");
    }
  }
}

TEST_F(Acceptance, F1ShowsTheHelpOfThisWindow) {
  FocusGrid();
  MessageBoxAnswer ok(QMessageBox::Ok);
  QTest::keyClick(&GridView(), Qt::Key_F1);
  ASSERT_TRUE(ok.Answered());
  EXPECT_EQ(ok.Text(), "Issues");
  // It names only what the window has.
  for (const char* named : {"Edit menu", "Issues menu", "Settings", "Documents", "Ctrl+I", "Ctrl+D"})
    EXPECT_THAT(ok.InformativeText().toStdString(), HasSubstr(named));
}

TEST_F(Acceptance, AFileThatBlocksCustomisingDisablesWhatItBlocks) {
  // The host's settings of the file say so; the file is opened again.
  const std::string settings = base + "host.ini";
  std::string text = app_test::ReadWhole(settings);
  ASSERT_NE(text.find("[Blocks]"), std::string::npos);
  text = std::regex_replace(text, std::regex("Customize *= *\\w+"), "Customize=yes");
  std::ofstream(settings, std::ios::binary) << text;
  std::string error;
  ASSERT_TRUE(program->Open(QString::fromStdString(base), &error)) << error;
  QApplication::processEvents();  // the new Issues window is laid out

  QMenu* issues = ClickMenuBar("Issues");
  ASSERT_TRUE(issues->isVisible());
  EXPECT_FALSE(MenuItem(*issues, "Customize Views...")->isEnabled());
  EXPECT_FALSE(MenuItem(*issues, "Customize Types...")->isEnabled());
  EXPECT_TRUE(MenuItem(*issues, "New Issue...")->isEnabled());
  issues->close();

  // The tab's context menu.
  for (const char* item : {"Edit View...", "Delete View", "Copy View"}) {
    SCOPED_TRACE(item);
    QTabBar* tabs = Window().Issues()->Tabs();
    PopupMenuChoice choice({item});
    const QPoint at = tabs->tabRect(0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, tabs->mapTo(Window().Issues(), at), tabs->mapToGlobal(at));
    QApplication::sendEvent(Window().Issues(), &event);
    EXPECT_TRUE(choice.Done());
    EXPECT_FALSE(choice.Missing()) << choice.Seen().join(", ").toStdString();
    EXPECT_FALSE(choice.Enabled());
  }
}

}  // namespace
