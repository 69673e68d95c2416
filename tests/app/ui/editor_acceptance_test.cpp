// The issue editor in a user's hands: the main window built as papyrel
// builds it over a sample client file on disk, driven with mouse and keys,
// and what it stored read back through papyrel-issues in its own process.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/desktop/main_window.h"
#include "edit/task_edit_ids.h"
#include "edit/ui/task_edit_dialog.h"
#include "grid/ui/check_box_combo.h"
#include "grid/ui/grid_item_model.h"
#include "platform/date_time.h"
#include "tests/app/run_program.h"
#include "tests/app/sample_client_test.h"
#include "tests/support/recording_services.h"
#include "tests/support/ui/desktop_fixture.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace {

using namespace task_edit;

class EditorAcceptanceTest : public app_test::SampleClientTest {
 protected:
  void SetUp() override {
    SampleClientTest::SetUp();
    std::string error;
    ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
    window.resize(1200, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid = window.Issues()->CurrentGridView();
    ASSERT_NE(grid, nullptr);
  }

  // The editors on screen.
  std::vector<edit_ui::TaskEditDialog*> Editors() const {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    std::vector<edit_ui::TaskEditDialog*> shown;
    for (auto* dialog : window.findChildren<edit_ui::TaskEditDialog*>())
      if (dialog->isVisible()) shown.push_back(dialog);
    return shown;
  }
  edit_ui::TaskEditDialog* TheEditor() const {
    const auto shown = Editors();
    return shown.size() == 1 ? shown.front() : nullptr;
  }
  template <typename W>
  static W* In(edit_ui::TaskEditDialog* editor, int id) {
    return qobject_cast<W*>(editor->ControlWidget(id));
  }
  static void Click(edit_ui::TaskEditDialog* editor, int button) {
    QTest::mouseClick(In<QAbstractButton>(editor, button), Qt::LeftButton);
  }

  int Column(const std::string& field) const {
    for (int c = 0; c < grid->Grid().GetColumnCount(); ++c)
      if (grid->Grid().GetColumn(c)->GetFieldName() == field) return c;
    return -1;
  }
  // The grid's rows that show an issue, as their reference numbers.
  std::vector<std::pair<long, std::string>> IssueRows() const {
    std::vector<std::pair<long, std::string>> rows;
    const int id = Column("id");
    for (long p = 0; p < grid->Grid().GetRowCount(); ++p) {
      const std::string number = grid->Grid().GetCellText(p, id);
      if (!number.empty()) rows.emplace_back(p, number);
    }
    return rows;
  }
  void DoubleClickRow(long position) {
    const QRect cell = grid->visualRect(grid->Model().IndexOf(position, Column("subject")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Chooses an entry of a drop-down list as a user does: opens it with a
  // click, goes down to the entry with the arrow key and takes it with Enter.
  static void Choose(QComboBox* combo, const QString& text) {
    const int row = combo->findText(text);
    ASSERT_GT(row, combo->currentIndex()) << text.toStdString();
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    for (int i = combo->currentIndex(); i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
  }

  // `papyrel-issues WORD BASE ARGS... --user mvries` in its own process.
  app_test::ProgramResult Issues(const std::string& word, std::vector<std::string> args) {
    args.insert(args.begin(), {word, base});
    return app_test::RunIssuesAs("mvries", std::move(args), dir.path().string());
  }
  // The issue's text as papyrel-issues shows it.
  std::string Shown(const std::string& number) {
    const auto shown = Issues("show", {number});
    EXPECT_EQ(shown.status, 0) << shown.err;
    return shown.out;
  }

  testing_support::ScopedRecordingServices services;
  app::MainWindowModel model{"mvries"};
  app::desktop::MainWindow window{model};
  window_ui::TaskGridView* grid = nullptr;
};

TEST_F(EditorAcceptanceTest, NewIssueOpensAnEditorAtOnceAndACancelledOneKeepsNoNumber) {
  QToolButton* toolbarButton = nullptr;
  for (auto* bar : window.findChildren<QToolBar*>())
    for (QAction* action : bar->actions())
      if (action->text() == "&New Issue...") toolbarButton = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  ASSERT_NE(toolbarButton, nullptr);
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"toolbar", [&] { QTest::mouseClick(toolbarButton, Qt::LeftButton); }},
      {"Ctrl+N", [&] {
         window.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
         QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
       }},
  };
  std::string proposed;
  for (const auto& [way, request] : ways) {
    request();
    edit_ui::TaskEditDialog* editor = TheEditor();
    ASSERT_NE(editor, nullptr) << way << ": one editor, shown on the first request";
    EXPECT_EQ(editor->windowTitle(), "Untitled - New Issue") << way;
    const std::string number = In<QLineEdit>(editor, kNumber)->text().toStdString();
    EXPECT_FALSE(number.empty()) << way;
    if (proposed.empty()) proposed = number;
    EXPECT_EQ(number, proposed) << way << ": a cancelled editor used up no number";
    Click(editor, IDCANCEL);
    EXPECT_TRUE(Editors().empty()) << way;
  }
  // The main window has the keyboard again: Ctrl+N at once opens the next.
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  ASSERT_NE(TheEditor(), nullptr);
  EXPECT_EQ(In<QLineEdit>(TheEditor(), kNumber)->text().toStdString(), proposed);
  QTest::keyClick(TheEditor(), Qt::Key_Escape);
  EXPECT_TRUE(Editors().empty());

  // The next request saves: the subject typed, OK.
  QTest::mouseClick(toolbarButton, Qt::LeftButton);
  edit_ui::TaskEditDialog* editor = TheEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(In<QLineEdit>(editor, kSubject), "Printer jams on page two");
  EXPECT_EQ(editor->windowTitle(), "Printer jams on page two - New Issue");
  Click(editor, IDOK);
  EXPECT_TRUE(Editors().empty());
  const std::string shown = Shown(proposed);
  EXPECT_NE(shown.find("Subject: Printer jams on page two\n"), std::string::npos) << shown;

  // And the number after it is the next one.
  QTest::mouseClick(toolbarButton, Qt::LeftButton);
  ASSERT_NE(TheEditor(), nullptr);
  EXPECT_EQ(In<QLineEdit>(TheEditor(), kNumber)->text().toStdString(), std::to_string(std::stoi(proposed) + 1));
  Click(TheEditor(), IDCANCEL);
}

TEST_F(EditorAcceptanceTest, OneDoubleClickOpensTheIssueAndTypingFlowsIntoPercentComplete) {
  const auto rows = IssueRows();
  ASSERT_FALSE(rows.empty());
  const auto [position, number] = rows.front();
  DoubleClickRow(position);
  edit_ui::TaskEditDialog* editor = TheEditor();
  ASSERT_NE(editor, nullptr) << "one double-click opens the editor, shown";
  EXPECT_EQ(In<QLineEdit>(editor, kNumber)->text().toStdString(), number);
  EXPECT_EQ(In<QLineEdit>(editor, kSubject)->text().toStdString(),
            grid->Grid().GetCellText(position, Column("subject")));

  // A status chosen, then 45 typed into % Complete: every key lands there.
  auto* status = In<QComboBox>(editor, kStatus);
  auto* percent = In<QSpinBox>(editor, kPercent);
  Choose(status, "Waiting On Someone");
  ASSERT_EQ(status->currentText(), "Waiting On Someone");
  QTest::mouseClick(percent, Qt::LeftButton);
  QTest::keyClick(percent, Qt::Key_A, Qt::ControlModifier);
  for (const char key : std::string("45")) {
    QTest::keyClicks(editor->focusWidget(), QString(QChar::fromLatin1(key)));
    ASSERT_TRUE(editor->focusWidget() == percent || percent->isAncestorOf(editor->focusWidget()))
        << "the focus left % Complete after '" << key << "'";
  }
  EXPECT_EQ(percent->value(), 45);
  EXPECT_EQ(status->currentText(), "Waiting On Someone");
  Click(editor, IDOK);
  EXPECT_TRUE(Editors().empty());
  const std::string shown = Shown(number);
  EXPECT_NE(shown.find("Status: Waiting On Someone\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Percent Complete: 45\n"), std::string::npos) << shown;
}

TEST_F(EditorAcceptanceTest, AnEditorShowsTheIssueAsStoredAndOKKeepsWhatOthersSavedSince) {
  const auto rows = IssueRows();
  ASSERT_GE(rows.size(), 2u);
  const auto [first, firstNumber] = rows[0];
  const auto [second, secondNumber] = rows[1];

  // Open, then someone else completes the issue; asked for again, the
  // editor shows it completed, and OK keeps it so.
  DoubleClickRow(first);
  ASSERT_NE(TheEditor(), nullptr);
  ASSERT_NE(In<QComboBox>(TheEditor(), kStatus)->currentText(), "Completed");
  ASSERT_EQ(Issues("complete", {firstNumber}).status, 0);
  DoubleClickRow(first);
  edit_ui::TaskEditDialog* editor = TheEditor();
  ASSERT_NE(editor, nullptr) << "still one editor for the issue";
  EXPECT_EQ(In<QComboBox>(editor, kStatus)->currentText(), "Completed");
  EXPECT_EQ(In<QSpinBox>(editor, kPercent)->value(), 100);
  Click(editor, IDOK);
  std::string shown = Shown(firstNumber);
  EXPECT_NE(shown.find("Status: Completed\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Percent Complete: 100\n"), std::string::npos) << shown;

  // Edited here while someone else completes it: OK writes the subject
  // typed here and leaves the completion alone.
  DoubleClickRow(second);
  editor = TheEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(In<QComboBox>(editor, kStatus)->currentText(), "Completed");
  auto* subject = In<QLineEdit>(editor, kSubject);
  subject->setFocus();
  QTest::keyClick(subject, Qt::Key_End);
  QTest::keyClicks(subject, " (checked)");
  const std::string typed = subject->text().toStdString();
  ASSERT_EQ(Issues("complete", {secondNumber}).status, 0);
  Click(editor, IDOK);
  EXPECT_TRUE(Editors().empty());
  shown = Shown(secondNumber);
  EXPECT_NE(shown.find("Subject: " + typed + "\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Status: Completed\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Percent Complete: 100\n"), std::string::npos) << shown;
}

TEST_F(EditorAcceptanceTest, OpeningTheTypeListChangesNothingAndHelpShowsTheEditorsTopic) {
  const auto rows = IssueRows();
  ASSERT_FALSE(rows.empty());
  DoubleClickRow(rows.front().first);
  edit_ui::TaskEditDialog* editor = TheEditor();
  ASSERT_NE(editor, nullptr);
  auto* type = In<grid::ui::CCHBComboBox>(editor, kType);
  const QString before = type->GetCheckedText();

  // The press opens the list; its release lands on whatever entry opened
  // under the pointer.
  QTest::mousePress(type, Qt::LeftButton);
  QAbstractItemView* list = type->view();
  ASSERT_TRUE(list->isVisible());
  const QPoint under = list->viewport()->mapFromGlobal(type->mapToGlobal(type->rect().center()));
  const QModelIndex entry = list->indexAt(under).isValid() ? list->indexAt(under) : list->model()->index(0, 0);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
  EXPECT_EQ(type->GetCheckedText(), before) << "opening the list ticked or unticked a type";
  // A click of its own on an entry does tick it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
  EXPECT_NE(type->GetCheckedText(), before);
  type->hidePopup();

  Click(editor, kHelp);
  QTest::keyClick(In<QLineEdit>(editor, kSubject), Qt::Key_F1);
  ASSERT_EQ(services.HelpShown().size(), 2u);
  for (const auto& help : services.HelpShown()) EXPECT_EQ(help.text, "Edit Issue");
  // A type was ticked: Cancel asks whether to save it; Discard closes.
  testing_support::MessageBoxAnswer discard(QMessageBox::Discard);
  Click(editor, IDCANCEL);
  EXPECT_TRUE(discard.Answered());
}

TEST_F(EditorAcceptanceTest, DatesLookAsTheGridShowsThemAndNoDateShowsBlank) {
  const auto rows = IssueRows();
  ASSERT_FALSE(rows.empty());
  const auto [position, number] = rows.front();
  ASSERT_EQ(Issues("edit", {number, "--due", "2026-03-04", "--status", "I"}).status, 0);
  window.Issues()->Refresh();
  DoubleClickRow(position);
  edit_ui::TaskEditDialog* editor = TheEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(In<QLineEdit>(editor, kNumber)->text().toStdString(), number);

  // The host's short date, as the grids write it (month-first in en_US,
  // day-first in en_GB ...).
  const std::string due = platform::KXFormatDateTime(platform::OleFromYmdHms(2026, 3, 4, 0, 0, 0), 2);
  auto* dueBox = editor->ControlWidget(kDue)->findChild<QDateTimeEdit*>();
  ASSERT_NE(dueBox, nullptr);
  EXPECT_EQ(dueBox->text().toStdString(), due);
  if (const int column = Column("dueon"); column >= 0) {
    EXPECT_EQ(grid->Grid().GetCellText(position, column), due);
  }
  // An empty start date and the issue's empty completion date show nothing.
  auto* startBox = editor->ControlWidget(kStart)->findChild<QDateTimeEdit*>();
  EXPECT_EQ(startBox->text().trimmed(), "");
  const auto details = editor->MakeDetailsBox();
  for (auto* field : details->findChildren<QLineEdit*>()) {
    const int id = field->property("controlId").toInt();
    if (id == kDetailsCompletedOn || id == kDetailsClearedOn) EXPECT_EQ(field->text(), "") << id;
    EXPECT_EQ(field->text().toStdString().find(platform::KXGetShortDatePicture()), std::string::npos);
  }
  Click(editor, IDCANCEL);
}

}  // namespace
