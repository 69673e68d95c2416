/*
 * Turns a ClipboardTable into two clipboard formats: tab-separated text and an HTML table. Both
 * walk the captions first and then each row, and differ only in how each cell is escaped. TabCell
 * quotes a cell only when it holds a tab, CR, LF or quote. HtmlCell escapes markup characters and
 * turns line breaks into <br>.
 */
#include "grid/clipboard_text.h"

namespace grid {

namespace {

// Text without a tab, CR, LF or quote comes back unchanged; otherwise it is wrapped in quotes with
// each quote doubled, so a"b becomes "a""b".
std::string TabCell(const std::string& text) {
  if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string HtmlCell(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        // A CR followed by LF emits nothing here, so the LF alone gives the single <br>: "a\r\nb"
        // becomes a<br>b, and a lone CR still gives <br>.
        if (i + 1 < text.size() && text[i + 1] == '\n') break;
        out += "<br>";
        break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

void AppendLine(std::string& out, const std::vector<std::string>& cells) {
  // The tab goes before every cell but the first, so no line ends in a tab; an empty cell list
  // still writes a newline.
  for (std::size_t c = 0; c < cells.size(); ++c) out += (c ? "\t" : "") + TabCell(cells[c]);
  out += '\n';
}

void AppendRow(std::string& out, const std::vector<std::string>& cells, const char* tag) {
  out += "<tr>";
  for (const std::string& cell : cells) out += std::string("<") + tag + ">" + HtmlCell(cell) + "</" + tag + ">";
  out += "</tr>\n";
}

}  // namespace

std::string ClipboardPlainText(const ClipboardTable& table) {
  std::string out;
  AppendLine(out, table.captions);
  for (const auto& row : table.rows) AppendLine(out, row);
  return out;
}

std::string ClipboardHtml(const ClipboardTable& table) {
  std::string out = "<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n";
  AppendRow(out, table.captions, "th");
  for (const auto& row : table.rows) AppendRow(out, row, "td");
  return out + "</table>\n</body></html>\n";
}

}  // namespace grid
