#pragma once
// A formatted text as the issue editor's rich boxes hold it: paragraphs of
// runs, each run with its bold, italic, underline and colour, and paragraphs
// that are bullet or numbered list items. The RTF reader builds it
// (ReadRichDocument) and the RTF writer writes it (WriteRichText).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RichTextFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<std::uint32_t> color;  // 0xRRGGBB; none for the automatic (window text) colour
  std::string link;                    // a hyperlink's address; empty for text that is no link

  bool IsPlain() const { return !bold && !italic && !underline && !color && link.empty(); }
  bool operator==(const RichTextFormat&) const = default;
};

// Text in UTF-8; '\t' is a tab and '\n' a line break inside the paragraph.
struct RichTextRun {
  std::string text;
  RichTextFormat format;
  bool operator==(const RichTextRun&) const = default;
};

enum class RichListKind { kNone, kBullet, kNumber };

struct RichParagraph {
  std::vector<RichTextRun> runs;
  RichListKind list = RichListKind::kNone;
  int listLevel = 0;  // 0 for the outermost level

  // Appends text in a format, joining it to the last run when that has the
  // same format. Empty text adds nothing.
  void Append(std::string_view text, const RichTextFormat& format);
  std::string Text() const;
  bool operator==(const RichParagraph&) const = default;
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;
  bool operator==(const RichDocument&) const = default;
};

// Plain text as one run per paragraph: a paragraph per line ("\r\n", "\n"
// or "\r" end a line). An empty text gives no paragraphs.
RichDocument RichDocumentFromPlainText(std::string_view text);

// The paragraphs' texts joined by "\n" (list markers are not text).
std::string PlainTextOf(const RichDocument& document);

// True when a run has a format or a paragraph is a list item: the document
// needs rich text to be kept.
bool HasFormatting(const RichDocument& document);

}  // namespace platform
