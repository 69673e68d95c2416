// The editor's rich box on real widgets: stored texts shown and given back,
// the formatting bar and shortcuts, pasting, and plain text staying plain.
#include "edit/ui/rich_text_box.h"

#include <QAction>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "platform/rtf_reader.h"
#include "tests/platform/rtf_test_text.h"

namespace {

using edit_ui::RichTextBox;
using rtf_test::Describe;

// Compares stored texts by their parsed description rather than their bytes, since the box
// re-encodes what it stores.
std::string DescribeStored(const std::string& stored) { return Describe(platform::ReadRichDocument(stored)); }

// The action is found by its object name on the bar. A failed ASSERT in this void helper leaves
// only the helper, not the test.
void Trigger(RichTextBox& box, const char* action) {
  QAction* a = box.FormatBar()->findChild<QAction*>(action);
  ASSERT_NE(a, nullptr) << action;
  a->trigger();
}

// Selects the first occurrence of `text`.
void Select(RichTextBox& box, const QString& text) {
  // QTextDocument::find returns a cursor selecting the first match, or a null cursor when the text
  // is absent.
  QTextCursor found = box.document()->find(text);
  ASSERT_FALSE(found.isNull()) << text.toStdString();
  box.setTextCursor(found);
}

// For each fixture and each code page: LastStoredText first echoes the input, StoredText
// re-encodes it as rich text declaring the box's code page with the same content, and
// LastStoredText then follows the new output.
TEST(RichTextBox, StoredTextsComeBackAsTheyWere) {
  for (const char* name : {"richedit-formatted.rtf", "richedit-link.rtf", "richedit-unicode.rtf",
                           "wordprocessor-memo.rtf", "bold-description.rtf", "broken-unclosed.rtf"}) {
    const std::string stored = rtf_test::Fixture(name);
    for (int codePage : {1252, 1250}) {
      RichTextBox box;
      box.SetCodePage(codePage);
      box.SetStoredText(stored);
      EXPECT_EQ(box.LastStoredText(), stored);
      const std::string back = box.StoredText();
      EXPECT_TRUE(platform::IsRichText(back)) << name;
      EXPECT_NE(back.find("\\ansicpg" + std::to_string(codePage)), std::string::npos) << name;
      EXPECT_EQ(DescribeStored(back), DescribeStored(stored)) << name;
      EXPECT_EQ(box.LastStoredText(), back);
    }
  }
  // Plain input comes back byte for byte, tabs and no-break spaces included.
  for (const char* plain : {"one line", "two\nlines\n", "tab\tand\u00A0no-break"}) {
    RichTextBox box;
    box.SetStoredText(plain);
    EXPECT_EQ(box.StoredText(), plain);
  }
  RichTextBox box;
  // A rich text with only an empty bold group holds no characters, so nothing is stored.
  box.SetStoredText("{\\rtf1 {\\b}}");
  EXPECT_EQ(box.StoredText(), "");  // nothing in the box: nothing stored
}

// Every case starts from a fresh box with "two" selected. A null expectation means the action
// undoes itself, and the box must then store plain text again. Bullets and numbering apply to the
// whole paragraph, not just the selection.
TEST(RichTextBox, TheBarAndTheShortcutsFormatTheSelection) {
  struct Case {
    const char* what;
    std::function<void(RichTextBox&)> act;
    const char* after;
  } cases[] = {
      {"bold button", [](RichTextBox& b) { Trigger(b, "bold"); }, "[|one ][b|two][| three]\n"},
      {"italic button", [](RichTextBox& b) { Trigger(b, "italic"); }, "[|one ][i|two][| three]\n"},
      {"underline button", [](RichTextBox& b) { Trigger(b, "underline"); }, "[|one ][u|two][| three]\n"},
      {"Ctrl+B", [](RichTextBox& b) { QTest::keyClick(&b, Qt::Key_B, Qt::ControlModifier); }, "[|one ][b|two][| three]\n"},
      {"Ctrl+I", [](RichTextBox& b) { QTest::keyClick(&b, Qt::Key_I, Qt::ControlModifier); }, "[|one ][i|two][| three]\n"},
      {"Ctrl+U", [](RichTextBox& b) { QTest::keyClick(&b, Qt::Key_U, Qt::ControlModifier); }, "[|one ][u|two][| three]\n"},
      {"bold twice", [](RichTextBox& b) { Trigger(b, "bold"); Trigger(b, "bold"); }, nullptr},
      {"colour", [](RichTextBox& b) { b.SetTextColor(QColor(0, 128, 0)); }, "[|one ][#008000|two][| three]\n"},
      {"bullets", [](RichTextBox& b) { Trigger(b, "bullets"); }, "* 0 [|one two three]\n"},
      {"numbering", [](RichTextBox& b) { Trigger(b, "numbering"); }, "# 0 [|one two three]\n"},
      {"bullets off", [](RichTextBox& b) { Trigger(b, "bullets"); Trigger(b, "bullets"); }, nullptr},
      {"bullets to numbering", [](RichTextBox& b) { Trigger(b, "bullets"); Trigger(b, "numbering"); },
       "# 0 [|one two three]\n"},
  };
  for (const Case& c : cases) {
    RichTextBox box;
    box.SetStoredText("one two three");
    box.show();
    Select(box, "two");
    c.act(box);
    const std::string stored = box.StoredText();
    if (c.after) {
      EXPECT_EQ(DescribeStored(stored), c.after) << c.what << "\n" << stored;
    } else {
      EXPECT_EQ(stored, "one two three") << c.what;  // no formatting left: plain text again
    }
  }
}

// With the cursor at the end of bold text, Ctrl+B turns bold off for the next typing and the bar's
// check follows. After Return, the new paragraph is plain until Ctrl+B is pressed again.
TEST(RichTextBox, TypingAfterCtrlBTypesBoldAndTheBarFollows) {
  RichTextBox box;
  box.SetStoredText("{\\rtf1 plain \\b bold\\b0\\par}");
  box.show();
  QAction* bold = box.FormatBar()->findChild<QAction*>("bold");
  Select(box, "bold");
  EXPECT_TRUE(bold->isChecked());
  QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(bold->isChecked());
  QTest::keyClicks(&box, " more");
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClick(&box, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(&box, "next");
  EXPECT_EQ(DescribeStored(box.StoredText()), "[|plain ][b|bold][| more]\n[b|next]\n");
}

// While read-only, the bar is disabled and ToggleBold leaves the stored text unchanged.
TEST(RichTextBox, ReadOnlyLocksTheBar) {
  RichTextBox box;
  box.SetStoredText("text");
  box.SetReadOnly(true);
  EXPECT_FALSE(box.FormatBar()->isEnabled());
  Select(box, "text");
  box.ToggleBold();
  EXPECT_EQ(box.StoredText(), "text");
  box.SetReadOnly(false);
  EXPECT_TRUE(box.FormatBar()->isEnabled());
}

// A box that pastes as the editor's paste command does.
class PastingBox : public RichTextBox {
 public:
  // insertFromMimeData is protected in QTextEdit, so this subclass exposes it.
  void Paste(const QMimeData& data) { insertFromMimeData(&data); }
};

// Pasted HTML keeps bold and colour but loses the font size and the image. The list item becomes a
// bullet, and the table cell a plain paragraph.
TEST(RichTextBox, PastedRichTextKeepsOnlyWhatIsStored) {
  PastingBox box;
  box.SetStoredText("");
  QMimeData data;
  data.setHtml("<p>a <b>b</b> <span style='font-size:30pt;color:#ff0000'>c</span><img src='x.png'></p>"
               "<ul><li>d</li></ul><table><tr><td>e</td></tr></table>");
  box.Paste(data);
  // The table's cell is a paragraph, and an empty one follows the table.
  EXPECT_EQ(DescribeStored(box.StoredText()), "[|a ][b|b][| ][#ff0000|c]\n* 0 [|d]\n[|e]\n\n");
  RichTextBox check;
  check.SetStoredText(box.StoredText());
  EXPECT_EQ(check.document()->toPlainText(), "a b c\nd\ne\n");
}

}  // namespace

namespace {

// A hyperlink field keeps its address and underlined text. Text typed after it at the end is
// stored outside the link.
TEST(RichTextBox, ALinkKeepsItsAddressAndTextTypedAfterItIsNoLink) {
  RichTextBox box;
  box.SetStoredText("{\\rtf1 See {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a\" }}{\\fldrslt{\\ul the policy}}}\\par}");
  box.show();
  QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&box, " now");
  EXPECT_EQ(DescribeStored(box.StoredText()), "[|See ][u@https://example.com/a|the policy][| now]\n");
}

}  // namespace
