// The issue editor on real widgets (offscreen): creating an issue, completing
// one, stepping through a list that holds a deleted issue, and a type whose
// layout hides the Description section. Also renders the dialog to a PNG.

#include "edit/ui/task_edit_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include "grid/ui/check_box_combo.h"
#include "tests/edit/editor_fixture.h"

namespace {

using namespace task_edit;
using edit_test::FieldValues;

// Builds the field values for a test issue from defaults keyed by its number, and the given values
// replace or add fields by key. For example, Issue("2", {{"type", "CN"}}) gives id "2", subject
// "Issue 2", status "N", priority "1" and type "CN".
FieldValues Issue(const std::string& number, FieldValues values = {}) {
  FieldValues base{{"id", number}, {"subject", "Issue " + number}, {"createdby", "jdoe"}, {"assignedto", "jdoe"},
                   {"status", "N"}, {"priority", "1"}, {"percent", "0"}, {"roll", "F"}, {"archive", "F"},
                   {"cleared", "F"}, {"desc", "What the client said."}, {"resolution", "What we did."}};
  for (auto& [k, v] : values) base[k] = v;
  return base;
}

// Puts a real dialog on top of the editor fixture. The dialog member holds the single dialog that
// a test inspects, and each Show replaces it.
class EditorDialogTest : public edit_test::EditorTest {
 public:
  // A modeless editor in the registry, with its dialog.
  edit_ui::TaskEditDialog* Show(std::unique_ptr<CKXTaskEdit> editor, const std::string& key) {
    // The raw pointer is taken before the move, because the unique_ptr is empty once the registry
    // owns the editor. The dialog only refers to the model, so the registry entry must outlive it.
    CKXTaskEdit* model = editor.get();
    owner.registry[key] = std::move(editor);
    // Assigning to the unique_ptr destroys any dialog an earlier Show made.
    dialog = std::make_unique<edit_ui::TaskEditDialog>(*model);
    dialog->Refresh();  // the model opened already: draw it
    dialog->show();
    return dialog.get();
  }
  template <typename W>
  W* Widget(int id) {
    // The cast is unchecked, so W must be the real class of the widget behind that control id.
    // Otherwise the call is undefined.
    return static_cast<W*>(dialog->ControlWidget(id));
  }
  // Qt emits activated only for a user's choice and not for setCurrentIndex, so the signal is
  // emitted by hand to reach the dialog's handler.
  void Choose(int id, int index) {
    auto* combo = Widget<QComboBox>(id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  std::unique_ptr<edit_ui::TaskEditDialog> dialog;
};

// With issue 1 stored, Open(-1) with default parameters starts a new issue. The number field is
// expected to propose "2", and the first-issue button is expected to be hidden.
TEST_F(EditorDialogTest, CreateAnIssue) {
  AddIssue(Issue("1"));
  TaskEditParameters p;
  auto editor = Open(-1, std::move(p));
  // The record key is set before Show so that the saved record can be read back with Field under
  // this known key.
  editor->SetTaskID("NEWISSUE00000000000001");
  Show(std::move(editor), "new");
  EXPECT_EQ(dialog->windowTitle(), "Untitled - New Issue");
  EXPECT_EQ(Widget<QLineEdit>(kNumber)->text(), "2");
  EXPECT_FALSE(Widget<QWidget>(kFirstIssue)->isVisible());
  // Typing into the subject updates the window title at once, replacing "Untitled".
  QTest::keyClicks(Widget<QLineEdit>(kSubject), "Confirm the bank balance");
  EXPECT_EQ(dialog->windowTitle(), "Confirm the bank balance - New Issue");
  // Index 2 of the priority combo is stored as "0", as the check on the stored priority shows, so
  // the combo's order does not follow the stored codes.
  Choose(kPriority, 2);
  QTest::mouseClick(Widget<QAbstractButton>(IDOK), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Accepting the dialog removes the editor from the registry.
  EXPECT_TRUE(owner.registry.empty());
  EXPECT_EQ(Field("NEWISSUE00000000000001", "subject"), "Confirm the bank balance");
  EXPECT_EQ(Field("NEWISSUE00000000000001", "priority"), "0");
  EXPECT_EQ(Field("NEWISSUE00000000000001", "id"), "2");
}

TEST_F(EditorDialogTest, CompleteAnIssue) {
  Show(Open(AddIssue(Issue("1"))), "G1");
  // Choosing the completed status sets the percent spin box to 100 before saving. On save the
  // stored status is "C" and completeby is "jdoe".
  Choose(kStatus, kStatusCompleted);
  EXPECT_EQ(Widget<QSpinBox>(kPercent)->value(), 100);
  QTest::mouseClick(Widget<QAbstractButton>(IDOK), Qt::LeftButton);
  EXPECT_EQ(Field("G1", "status"), "C");
  EXPECT_EQ(Field("G1", "percent"), "100");
  EXPECT_EQ(Field("G1", "completeby"), "jdoe");
  EXPECT_TRUE(owner.registry.empty());
}

// Three issues G1 to G3 are stored, and the second record is then deleted. Stepping forward from
// issue 1 is expected to skip it and land on issue 3.
TEST_F(EditorDialogTest, StepThroughAListHoldingADeletedIssue) {
  for (const char* n : {"1", "2", "3"}) AddIssue(Issue(n));
  // d4go selects record 2, d4delete marks it deleted, and d4flush writes the change out before the
  // editor reads the table.
  d4go(issues, 2);
  d4delete(issues);
  d4flush(issues);
  TaskEditParameters p;
  // Position 0 is the first list entry, so the first-issue button is expected to be disabled.
  p.issueList = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"G1", "G2", "G3"});
  p.position = 0;
  Show(Open(1, std::move(p)), "G1");
  EXPECT_FALSE(Widget<QWidget>(kFirstIssue)->isEnabled());
  QTest::mouseClick(Widget<QAbstractButton>(kNextIssue), Qt::LeftButton);
  EXPECT_EQ(Widget<QLineEdit>(kSubject)->text(), "Issue 3");
  EXPECT_EQ(Widget<QLineEdit>(kNumber)->text(), "3");
  EXPECT_EQ(dialog->windowTitle(), "Issue 3 - Edit Issue");
  // G3 is the last list entry, so Next is disabled there.
  EXPECT_FALSE(Widget<QWidget>(kNextIssue)->isEnabled());
  // Stepping back from issue 3 skips deleted G2 as well and reaches issue 1.
  QTest::mouseClick(Widget<QAbstractButton>(kPreviousIssue), Qt::LeftButton);
  EXPECT_EQ(Widget<QLineEdit>(kSubject)->text(), "Issue 1");
  // Cancelling rejects the dialog, yet the editor still leaves the registry.
  QTest::mouseClick(Widget<QAbstractButton>(IDCANCEL), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(owner.registry.empty());
}

// The resolution box is first measured on an "RN" issue, whose layout shows Description. A "CN"
// issue, whose layout hides Description, must give the resolution box more than 50 pixels of extra
// height.
TEST_F(EditorDialogTest, TypeWhoseLayoutHidesTheDescription) {
  Show(Open(AddIssue(Issue("1", {{"type", "RN"}}))), "G1");
  dialog->resize(640, 560);
  // processEvents lets the resize and the layout run before any height is read.
  QApplication::processEvents();
  const int shared = Widget<QTextEdit>(kResolution)->height();
  auto editor = Open(AddIssue(Issue("2", {{"type", "CN"}})));
  dialog->close();
  Show(std::move(editor), "G2");
  dialog->resize(640, 560);
  QApplication::processEvents();
  EXPECT_TRUE(Widget<QWidget>(kDescription)->isHidden());
  EXPECT_TRUE(Widget<QWidget>(kDescriptionLabel)->isHidden());
  EXPECT_GT(Widget<QTextEdit>(kResolution)->height(), shared + 50);  // the description's room

  // Ticking Review Note as well shows the description again at once.
  auto* type = Widget<grid::ui::CCHBComboBox>(kType);
  // Item 0 is Review Note, as the checked text shows. Ticking it beside Coaching Note brings the
  // Description section back without reopening the dialog.
  type->SetCheck(0, true);
  QApplication::processEvents();
  EXPECT_FALSE(Widget<QWidget>(kDescription)->isHidden());
  EXPECT_EQ(type->GetCheckedText(), "Review Note; Coaching Note");
}

TEST_F(EditorDialogTest, ClickOnALinkOpensItThroughTheHostShell) {
  Show(Open(AddIssue(Issue("1", {{"desc", "Letter at https://bank.example/letter today"}}))), "G1");
  dialog->resize(640, 560);
  QApplication::processEvents();
  auto* text = Widget<QTextEdit>(kDescription);
  QTextCursor cursor(text->document());
  // The cursor goes 20 characters in, which is inside the URL, so the click point taken from
  // cursorRect lies on the link.
  cursor.setPosition(QString("Letter at https://ba").size());
  const QPoint at = text->cursorRect(cursor).center();
  QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // Exactly one shell call is expected, carrying the URL without the text that follows it.
  ASSERT_EQ(services.ShellCalls().size(), 1u);
  EXPECT_EQ(services.ShellCalls()[0].text, "https://bank.example/letter");
  // A click at the start of the document falls on plain text and must add no shell call.
  QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, text->cursorRect(QTextCursor(text->document())).center());
  EXPECT_EQ(services.ShellCalls().size(), 1u);  // "Letter" is no link
}

// Renders the editor at its usual size for the documentation.
TEST_F(EditorDialogTest, RenderToPng) {
  // A document record is appended whose kxguid matches the issue's docid, so the image shows a
  // document reference.
  ASSERT_EQ(d4append_start(documents, 0), 0);
  d4blank(documents);
  f4assign(d4field(documents, "kxguid"), "DOCUMENT00000000000001");
  f4assign(d4field(documents, "schedule"), "B-100");
  f4assign(d4field(documents, "sch_desc"), "Bank reconciliation");
  ASSERT_EQ(d4append(documents), 0);
  TaskEditParameters p;
  // Position 1 selects "GJD-4", the middle of three entries.
  p.issueList = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"G0", "GJD-4", "G9"});
  p.position = 1;
  p.option = kOptionShowOnAll;
  Show(Open(AddIssue(Issue("JD-4", {{"subject", "Confirm the bank balance with the bank's letter"},
                                    {"type", "RN"}, {"docid", "DOCUMENT00000000000001"}, {"status", "I"},
                                    {"percent", "40"}, {"priority", "0"}, {"starton", "2026-03-02"},
                                    {"dueon", "2026-03-31"}, {"reminder", "2026-03-25 08:30:00"},
                                    {"desc", "The balance per bank statement differs from the ledger by 1,250.00."},
                                    {"resolution", "Requested the confirmation letter from the bank."}})),
            std::move(p)),
       "GJD-4");
  dialog->resize(640, 560);
  QApplication::processEvents();
  // The image is written under PAPYREL_BINARY_DIR. grab renders the dialog into a pixmap, and a
  // failed save fails the test.
  const QString path = QString(PAPYREL_BINARY_DIR) + "/issue-editor.png";
  ASSERT_TRUE(dialog->grab().save(path));
  // The details box is a separate widget, so it is shown and grabbed on its own.
  auto details = dialog->MakeDetailsBox();
  details->show();
  QApplication::processEvents();
  ASSERT_TRUE(details->grab().save(QString(PAPYREL_BINARY_DIR) + "/issue-editor-details.png"));
}

}  // namespace
