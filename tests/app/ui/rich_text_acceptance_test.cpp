// A rich-text description edited in the desktop host's issue editor: the real
// main window on a sample client file, the editor opened through the task
// manager's registry, keys typed into the description box, OK clicked; the
// issue table then holds the box's RTF with the formatting it showed, and the
// command line's text of the issue is plain text. A plain description stays
// plain.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

#include "app/client_session.h"
#include "app/desktop/main_window.h"
#include "app/main_window_model.h"
#include "edit/task_edit_ids.h"
#include "edit/ui/rich_text_box.h"
#include "edit/ui/task_edit_dialog.h"
#include "platform/ini_file.h"
#include "platform/rtf_reader.h"
#include "store/issue_record.h"
#include "tests/app/run_program.h"
#include "tests/app/sample_client_test.h"
#include "tests/platform/rtf_test_text.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace {

class RichTextAcceptanceTest : public app_test::SampleClientTest {
 protected:
  // The reference numbers of the first issues that mvries created (mvries
  // may change their descriptions).
  std::vector<std::string> IssuesOfMvries(std::size_t count) {
    CODE4 code;
    DATA4* issues = d4open(&code, (base + "ts.dbf").c_str());
    std::vector<std::string> numbers;
    if (!issues) return numbers;
    for (int rc = d4top(issues); rc == r4success && numbers.size() < count; rc = d4skip(issues, 1))
      if (GetIssueFieldText(issues, "createdby") == "mvries") numbers.push_back(GetIssueFieldText(issues, "id"));
    d4close(issues);
    return numbers;
  }

  // The record of an issue in the window's session.
  static long RecordOf(DATA4* issues, const std::string& number) {
    for (int rc = d4top(issues); rc == r4success; rc = d4skip(issues, 1))
      if (GetIssueFieldText(issues, "id") == number) return d4recno(issues);
    return 0;
  }

  // The format of the first fragment of the box that holds `text`.
  static QTextCharFormat FormatOf(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().text().contains(text)) return it.fragment().charFormat();
    ADD_FAILURE() << "not shown: " << text.toStdString();
    return {};
  }

  testing_support::ScopedRecordingServices services;
};

TEST_F(RichTextAcceptanceTest, TheEditorKeepsTheDescriptionsFormattingAndPlainTextStaysPlain) {
  struct Case {
    std::string stored;      // the description before
    bool rich;               // shown with formatting
    std::string describedAfter;  // the stored description after, as Describe gives it (rich)
    std::string plainAfter;      // ... or as it is (plain)
  } cases[] = {
      {rtf_test::Fixture("bold-description.rtf"), true,
       "[|Check the ][b|bank confirmations][| before ][i|sign-off][|.]\n"
       "* 0 [|Ask ][#c00000|Zo\u00EB][| for the letter. Seen by ][b|Anna][|.]\n",
       ""},
      {"Count the petty cash", false, "", "Count the petty cash. Seen by Anna."},
  };
  const std::vector<std::string> numbers = IssuesOfMvries(std::size(cases));
  ASSERT_EQ(numbers.size(), std::size(cases));
  testing_support::TempDir scratch;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const app_test::ProgramResult set = app_test::RunProgram(
        app_test::IssuesProgram(),
        {"edit", base, numbers[i], "--user", "mvries", "--description", cases[i].stored}, scratch.path());
    ASSERT_EQ(set.status, 0) << set.err;
  }

  // The main window as the papyrel program builds it.
  app::MainWindowModel model("mvries");
  app::desktop::MainWindow window(model);
  std::string error;
  ASSERT_TRUE(window.OpenClientFile(QString::fromStdString(base), &error)) << error;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CKXTaskManager& manager = *model.TaskManager();
  DATA4* issues = model.Session()->Issues();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(numbers[i]);
    const long record = RecordOf(issues, numbers[i]);
    ASSERT_GT(record, 0);
    manager.EditTask(manager.GetClientName(), record, {}, -1);
    QPointer<edit_ui::TaskEditDialog> dialog = window.findChild<edit_ui::TaskEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    // An editor made on the first request may stay hidden until the next
    // request for the same issue brings it up, as a second double-click does.
    if (!dialog->isVisible()) manager.EditTask(manager.GetClientName(), record, {}, -1);
    auto* box = qobject_cast<edit_ui::RichTextBox*>(dialog->ControlWidget(task_edit::kDescription));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    // What the box shows.
    const QTextDocument& shown = *box->document();
    if (c.rich) {
      EXPECT_EQ(FormatOf(shown, "bank confirmations").fontWeight(), QFont::Bold);
      EXPECT_NE(FormatOf(shown, "Check the").fontWeight(), QFont::Bold);
      EXPECT_TRUE(FormatOf(shown, "sign-off").fontItalic());
      EXPECT_EQ(FormatOf(shown, "Zo").foreground().color(), QColor(192, 0, 0));
      ASSERT_NE(shown.begin().next().textList(), nullptr);
      EXPECT_EQ(shown.begin().next().textList()->format().style(), QTextListFormat::ListDisc);
      EXPECT_EQ(shown.toPlainText(), "Check the bank confirmations before sign-off.\nAsk Zo\u00EB for the letter");
    } else {
      EXPECT_EQ(shown.toPlainText().toStdString(), c.stored);
    }

    // Typed at the end: plain words, then bold ones with Ctrl+B.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box, ". Seen by ");
    QTest::keyClick(box, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(box, "Anna");
    QTest::keyClick(box, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(box, ".");
    if (!c.rich) {  // a plain text with formatting becomes rich text; without, it stays plain
      const std::string withBold = box->StoredText();
      EXPECT_TRUE(platform::IsRichText(withBold)) << withBold;
      QTextCursor all(box->document());
      all.select(QTextCursor::Document);
      QTextCharFormat normal;
      normal.setFontWeight(QFont::Normal);
      all.mergeCharFormat(normal);
    }
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog->ControlWidget(task_edit::IDOK)), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());

    // The issue table holds the box's text.
    ASSERT_EQ(d4go(issues, record), r4success);
    const std::string stored = GetIssueFieldText(issues, "desc", false);
    if (c.rich) {
      ASSERT_TRUE(platform::IsRichText(stored)) << stored;
      EXPECT_EQ(rtf_test::Describe(platform::ReadRichDocument(stored)), c.describedAfter) << stored;
    } else {
      EXPECT_EQ(stored, c.plainAfter);
    }

    // The issue's text, as the command line shows it, is plain text.
    const app_test::ProgramResult show =
        app_test::RunProgram(app_test::IssuesProgram(), {"show", base, numbers[i], "--user", "mvries"}, scratch.path());
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out.find("\\rtf"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("Seen by Anna."), std::string::npos) << show.out;
  }
}

}  // namespace
