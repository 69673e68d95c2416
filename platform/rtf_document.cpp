/*
 * Builds and reads RichDocument values. Append keeps a paragraph's neighbouring runs in distinct
 * formats, RichDocumentFromPlainText splits text into one-run paragraphs, and PlainTextOf joins
 * them with "\n". The two therefore round-trip any text, except that "\r\n" and "\r" come back as
 * "\n".
 */
#include "platform/rtf_document.h"

namespace platform {

void RichParagraph::Append(std::string_view text, const RichTextFormat& format) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().format == format)
    runs.back().text += text;
  else
    runs.push_back({std::string(text), format});
}

std::string RichParagraph::Text() const {
  std::string text;
  for (const RichTextRun& run : runs) text += run.text;
  return text;
}

// A trailing line break adds a final paragraph with no runs. "a\r\nb\n" gives "a", "b" and an
// empty paragraph, which PlainTextOf joins back to "a\nb\n".
RichDocument RichDocumentFromPlainText(std::string_view text) {
  RichDocument document;
  if (text.empty()) return document;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n", start);
    RichParagraph paragraph;
    paragraph.Append(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), {});
    document.paragraphs.push_back(std::move(paragraph));
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return document;
}

std::string PlainTextOf(const RichDocument& document) {
  std::string text;
  for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
    if (i > 0) text += '\n';
    text += document.paragraphs[i].Text();
  }
  return text;
}

// listLevel alone is not formatting; only the list kind and the run formats count.
bool HasFormatting(const RichDocument& document) {
  for (const RichParagraph& paragraph : document.paragraphs) {
    if (paragraph.list != RichListKind::kNone) return true;
    for (const RichTextRun& run : paragraph.runs)
      if (!run.format.IsPlain()) return true;
  }
  return false;
}

}  // namespace platform
