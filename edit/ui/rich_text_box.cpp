#include "edit/ui/rich_text_box.h"

#include <algorithm>

#include <QAction>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolBar>

#include "edit/ui/rich_text_document.h"
#include "platform/rtf_reader.h"
#include "platform/rtf_writer.h"

namespace edit_ui {
namespace {

// The formatting shortcuts the box handles itself.
bool IsFormatKey(const QKeyEvent* key) {
  // Matched against the platform's standard key sequences rather than fixed keys.
  return key->matches(QKeySequence::Bold) || key->matches(QKeySequence::Italic) ||
         key->matches(QKeySequence::Underline);
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent), bar_(new QToolBar(this)) {
  setAcceptRichText(true);
  bar_->setObjectName("formatBar");
  bar_->setIconSize(QSize(14, 14));
  // Text only, so the buttons read B, I, U, a bullet, "1." and A.
  bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar_->setFocusPolicy(Qt::NoFocus);
  bold_ = AddAction("bold", "B", tr("Bold (Ctrl+B)"), true);
  italic_ = AddAction("italic", "I", tr("Italic (Ctrl+I)"), true);
  underline_ = AddAction("underline", "U", tr("Underline (Ctrl+U)"), true);
  // One font is reused; each step clears the previous property so each button shows only its own
  // effect.
  QFont font = bar_->font();
  font.setBold(true);
  bold_->setFont(font);
  font.setBold(false);
  font.setItalic(true);
  italic_->setFont(font);
  font.setItalic(false);
  font.setUnderline(true);
  underline_->setFont(font);
  bar_->addSeparator();
  bullets_ = AddAction("bullets", QString(QChar(0x2022)), tr("Bullets"), true);
  numbers_ = AddAction("numbering", "1.", tr("Numbering"), true);
  bar_->addSeparator();
  QAction* color = AddAction("color", "A", tr("Text colour"), false);
  connect(bold_, &QAction::triggered, this, &RichTextBox::ToggleBold);
  connect(italic_, &QAction::triggered, this, &RichTextBox::ToggleItalic);
  connect(underline_, &QAction::triggered, this, &RichTextBox::ToggleUnderline);
  connect(bullets_, &QAction::triggered, this, [this] { ToggleList(QTextListFormat::ListDisc); });
  connect(numbers_, &QAction::triggered, this, [this] { ToggleList(QTextListFormat::ListDecimal); });
  connect(color, &QAction::triggered, this, &RichTextBox::ChooseColor);
  connect(this, &QTextEdit::currentCharFormatChanged, this, &RichTextBox::UpdateBar);
  connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::UpdateBar);
  // The top margin equals the bar's height, so text starts below the bar; resizeEvent lays the bar
  // over that margin.
  setViewportMargins(0, bar_->sizeHint().height(), 0, 0);
}

QAction* RichTextBox::AddAction(const char* name, const QString& text, const QString& tip, bool checkable) {
  QAction* action = bar_->addAction(text);
  action->setObjectName(name);
  action->setToolTip(tip);
  action->setCheckable(checkable);
  return action;
}

void RichTextBox::SetStoredText(const std::string& stored) {
  rich_ = platform::IsRichText(stored);
  // Disabling undo clears its history, so loading cannot be undone back to an empty box.
  document()->setUndoRedoEnabled(false);
  LoadRichDocument(*document(), platform::ReadRichDocument(stored));
  document()->setUndoRedoEnabled(true);
  document()->setModified(false);
  moveCursor(QTextCursor::Start);
  // Typing at the start continues the first character's formatting.
  setCurrentCharFormat(textCursor().charFormat());
  lastStored_ = stored;
  UpdateBar();
}

std::string RichTextBox::StoredText() {
  const platform::RichDocument shown = RichDocumentOf(*document());
  // A document with no paragraphs is stored as an empty string.
  if (shown.paragraphs.empty())
    lastStored_.clear();
  else if (rich_ || platform::HasFormatting(shown))
    lastStored_ = platform::WriteRichText(shown, codePage_);
  else
    lastStored_ = platform::PlainTextOf(shown);
  return lastStored_;
}

void RichTextBox::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  bar_->setEnabled(!readOnly);
}

void RichTextBox::MergeFormat(const QTextCharFormat& format) {
  // All format commands go through here, so read-only blocks every one of them.
  if (isReadOnly()) return;
  mergeCurrentCharFormat(format);
  UpdateBar();
}

void RichTextBox::ToggleBold() {
  QTextCharFormat format;
  // Any weight above Normal counts as bold, so a demi-bold selection toggles to Normal.
  format.setFontWeight(currentCharFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
  MergeFormat(format);
}

void RichTextBox::ToggleItalic() {
  QTextCharFormat format;
  format.setFontItalic(!currentCharFormat().fontItalic());
  MergeFormat(format);
}

void RichTextBox::ToggleUnderline() {
  QTextCharFormat format;
  format.setFontUnderline(!currentCharFormat().fontUnderline());
  MergeFormat(format);
}

void RichTextBox::SetTextColor(const QColor& color) {
  // A cancelled colour dialog returns an invalid colour, which changes nothing.
  if (!color.isValid()) return;
  QTextCharFormat format;
  format.setForeground(color);
  MergeFormat(format);
}

void RichTextBox::ChooseColor() {
  if (isReadOnly()) return;
  SetTextColor(QColorDialog::getColor(currentCharFormat().foreground().color(), this, tr("Text colour")));
}

// The paragraphs of the selection become items of a list of the style, or
// stop being list items when the first of them is one of that style already.
void RichTextBox::ToggleList(QTextListFormat::Style style) {
  if (isReadOnly()) return;
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  QTextList* current = cursor.currentList();
  // The first paragraph already in a list of this style means the command removes the list.
  if (current && current->format().style() == style) {
    QTextCursor walk(document());
    // The cursor's position may be either end of the selection, so the span runs from the smaller
    // end to the larger one.
    const int end = std::max(cursor.selectionEnd(), cursor.position());
    walk.setPosition(std::min(cursor.selectionStart(), cursor.position()));
    // Each block touching the span leaves its list, and its indent is reset so it returns to the
    // margin.
    for (QTextBlock block = walk.block(); block.isValid() && block.position() <= end; block = block.next()) {
      if (QTextList* list = block.textList()) list->remove(block);
      QTextCursor at(block);
      QTextBlockFormat format = block.blockFormat();
      format.setIndent(0);
      at.setBlockFormat(format);
    }
  } else if (current) {
    // A list of another style is restyled as a whole, including items outside the selection.
    QTextListFormat format = current->format();
    format.setStyle(style);
    current->setFormat(format);
  } else {
    QTextListFormat format;
    format.setStyle(style);
    // Indent 1 is list level 0 in the stored form, since RichDocumentOf subtracts one.
    format.setIndent(1);
    cursor.createList(format);
  }
  cursor.endEditBlock();
  UpdateBar();
}

void RichTextBox::UpdateBar() {
  const QTextCharFormat format = currentCharFormat();
  bold_->setChecked(format.fontWeight() > QFont::Normal);
  italic_->setChecked(format.fontItalic());
  underline_->setChecked(format.fontUnderline());
  const QTextList* list = textCursor().currentList();
  const QTextListFormat::Style style = list ? list->format().style() : QTextListFormat::ListStyleUndefined;
  // Any disc, circle or square list lights the bullets button; every other list style lights
  // numbering.
  bullets_->setChecked(style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                       style == QTextListFormat::ListSquare);
  numbers_->setChecked(list && !bullets_->isChecked());
}

bool RichTextBox::event(QEvent* event) {
  // The formatting keys belong to the box, not to a shortcut elsewhere.
  if (event->type() == QEvent::ShortcutOverride && IsFormatKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QTextEdit::event(event);
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Bold)) {
    ToggleBold();
  } else if (event->matches(QKeySequence::Italic)) {
    ToggleItalic();
  } else if (event->matches(QKeySequence::Underline)) {
    ToggleUnderline();
  } else {
    // Only printable input leaves a link; arrows and deletions keep the link format.
    if (!event->text().isEmpty() && event->text().front().isPrint()) LeaveLinkEnd();
    QTextEdit::keyPressEvent(event);
    return;
  }
  event->accept();
}

// Text typed at the end of a link is no part of it and does not look like it.
void RichTextBox::LeaveLinkEnd() {
  QTextCursor cursor = textCursor();
  const QTextCharFormat format = cursor.charFormat();
  if (cursor.hasSelection() || !format.isAnchor()) return;
  if (!cursor.atBlockEnd()) {
    QTextCursor next = cursor;
    next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // The next character is in the same link, so the cursor is inside the link and typing extends
    // it.
    if (next.charFormat().isAnchor() && next.charFormat().anchorHref() == format.anchorHref()) return;
  }
  QTextCharFormat plain = format;
  // Clearing these properties drops both the link and its underline and colour, so typed text
  // looks plain.
  for (int property : {QTextFormat::IsAnchor, QTextFormat::AnchorHref, QTextFormat::TextUnderlineStyle,
                       QTextFormat::ForegroundBrush})
    plain.clearProperty(property);
  cursor.setCharFormat(plain);
  // Setting the cursor back makes the following insertion use the plain format.
  setTextCursor(cursor);
}

void RichTextBox::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  const QRect inside = contentsRect();
  // The bar spans the full inner width at the top, over the viewport margin set in the
  // constructor.
  bar_->setGeometry(inside.left(), inside.top(), inside.width(), bar_->sizeHint().height());
}

// Pasted rich text keeps what the box can store, and nothing else, so that
// what is shown is what is saved.
void RichTextBox::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  if (source->hasHtml()) {
    // The HTML is parsed, reduced to a RichDocument, and loaded again, so unsupported formatting
    // is lost before insertion.
    QTextDocument pasted;
    pasted.setHtml(source->html());
    QTextDocument kept;
    LoadRichDocument(kept, RichDocumentOf(pasted));
    textCursor().insertFragment(QTextDocumentFragment(&kept));
    ensureCursorVisible();
    return;
  }
  if (source->hasText()) {
    // Plain text takes the cursor's current character format.
    textCursor().insertText(source->text());
    ensureCursorVisible();
  }
}

}  // namespace edit_ui
