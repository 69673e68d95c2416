/*
 * Converts between platform::RichDocument and QTextDocument in both directions. LoadRichDocument
 * writes each paragraph as a block and rebuilds lists with an array holding the open list at each
 * level. RichDocumentOf reads blocks back into paragraphs, mapping the list style to bullet or
 * number and the indent to a level. Bold, italic, underline, colour and link are mapped both ways.
 * A line separator inside a block stands for "\n" inside a paragraph.
 */
#include "edit/ui/rich_text_document.h"

#include <algorithm>
#include <array>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

namespace edit_ui {
namespace {

using platform::RichListKind;

// List levels run from 0 to 8; deeper levels are clamped to 8.
constexpr int kLevels = 9;

bool IsBulletStyle(QTextListFormat::Style style) {
  return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
         style == QTextListFormat::ListSquare;
}

QTextCharFormat CharFormat(const platform::RichTextFormat& format) {
  QTextCharFormat f;
  if (format.bold) f.setFontWeight(QFont::Bold);
  if (format.italic) f.setFontItalic(true);
  if (format.underline) f.setFontUnderline(true);
  // QColor::fromRgb with a QRgb ignores alpha, so the colour is opaque.
  if (format.color) f.setForeground(QColor::fromRgb(static_cast<QRgb>(*format.color)));
  if (!format.link.empty()) {
    f.setAnchor(true);
    f.setAnchorHref(QString::fromStdString(format.link));
  }
  return f;
}

platform::RichTextFormat RichFormat(const QTextCharFormat& f) {
  platform::RichTextFormat format;
  format.bold = f.fontWeight() > QFont::Normal;
  format.italic = f.fontItalic();
  format.underline = f.fontUnderline();
  // Only an explicitly set brush counts, so text in the default colour stores no colour.
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    format.color = static_cast<std::uint32_t>(f.foreground().color().rgb() & 0xFFFFFFu);
  if (f.isAnchor()) format.link = f.anchorHref().toStdString();
  return format;
}

}  // namespace

void LoadRichDocument(QTextDocument& target, const platform::RichDocument& document) {
  target.clear();
  QTextCursor cursor(&target);
  cursor.beginEditBlock();
  // The list open at each level while list items follow one another.
  std::array<QTextList*, kLevels> lists{};
  bool first = true;
  for (const platform::RichParagraph& paragraph : document.paragraphs) {
    // The first paragraph reuses the empty block left by clear, so no blank first line appears.
    if (first)
      cursor.setBlockFormat(QTextBlockFormat());
    else
      cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    first = false;
    if (paragraph.list == RichListKind::kNone) {
      // A plain paragraph closes every open list, so a later item starts a fresh list.
      lists.fill(nullptr);
    } else {
      const int level = std::clamp(paragraph.listLevel, 0, kLevels - 1);
      // Returning to a level closes all deeper lists. With levels 0, 1, 0, 1, the second level-1
      // item starts a new list.
      for (int deeper = level + 1; deeper < kLevels; ++deeper) lists[deeper] = nullptr;
      const bool bullet = paragraph.list == RichListKind::kBullet;
      QTextList*& list = lists[level];
      // An item joins the open list only if it is the same kind; a bullet after a numbered item at
      // one level starts a new list.
      if (list && IsBulletStyle(list->format().style()) == bullet) {
        list->add(cursor.block());
      } else {
        QTextListFormat format;
        format.setStyle(bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        // The indent is the level plus one, which RichDocumentOf reverses.
        format.setIndent(level + 1);
        list = cursor.createList(format);
      }
    }
    for (const platform::RichTextRun& run : paragraph.runs) {
      QString text = QString::fromStdString(run.text);
      // An in-paragraph newline becomes a line separator, so it does not split the block.
      text.replace(QChar('\n'), QChar(QChar::LineSeparator));
      cursor.insertText(text, CharFormat(run.format));
    }
  }
  cursor.endEditBlock();
}

platform::RichDocument RichDocumentOf(const QTextDocument& source) {
  platform::RichDocument document;
  // An empty document gives no paragraphs, which StoredText stores as an empty string.
  if (source.isEmpty()) return document;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    platform::RichParagraph paragraph;
    if (QTextList* list = block.textList()) {
      paragraph.list = IsBulletStyle(list->format().style()) ? RichListKind::kBullet : RichListKind::kNumber;
      // The indent minus one gives the level, clamped to the nine supported levels.
      paragraph.listLevel = std::clamp(list->format().indent() - 1, 0, kLevels - 1);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString text = fragment.text();
      text.replace(QChar(QChar::LineSeparator), QChar('\n'));
      text.remove(QChar(QChar::ObjectReplacementCharacter));  // images and other objects are not kept
      paragraph.Append(text.toStdString(), RichFormat(fragment.charFormat()));
    }
    document.paragraphs.push_back(std::move(paragraph));
  }
  return document;
}

}  // namespace edit_ui
