#pragma once
// How a grid reaches the clipboard: the host hands in a writer and a reader
// (grid/record_clipboard.h has the record format, grid/clipboard_text.h the
// text and HTML forms for other programs). Without them the grid cannot copy
// or paste.

#include <functional>
#include <string>

namespace grid {

// What a copy puts on the clipboard: whole records, and the same rows as text
// and HTML for other programs.
struct ClipboardContent {
  std::string records;      // "KX_DBRECORDS"
  std::string lineNumbers;  // "DB_LINENUMBERS"
  std::string text;         // plain text: tab-separated, captions first
  std::string html;         // an HTML table
};
using ClipboardWriter = std::function<void(const ClipboardContent& content)>;
using ClipboardReader = std::function<std::string()>;  // the "KX_DBRECORDS" data, or empty

struct ClipboardAccess {
  ClipboardWriter writer;
  ClipboardReader reader;
};

}  // namespace grid
