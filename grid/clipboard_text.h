#pragma once
// The copied rows as other programs read them from the clipboard, beside the
// grid's private record formats: plain text (one line per row, cells
// separated by tabs, the shown columns' captions as the first line; a cell
// holding a tab, a line break or a quote is quoted, its quotes doubled) and
// an HTML table (captions as header cells, texts escaped, line breaks kept).

#include <string>
#include <vector>

namespace grid {

struct ClipboardTable {
  std::vector<std::string> captions;
  std::vector<std::vector<std::string>> rows;  // one text per caption
};

std::string ClipboardPlainText(const ClipboardTable& table);
std::string ClipboardHtml(const ClipboardTable& table);

}  // namespace grid
