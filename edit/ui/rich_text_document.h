#pragma once
// The issue editor's rich boxes hold a QTextDocument; the stored text is RTF
// read by our reader into a platform::RichDocument and written from one by
// our writer. These two functions carry a document across: paragraphs, runs
// with bold, italic, underline and colour, bullet and numbered list items,
// line breaks inside a paragraph. Anything else a QTextDocument may hold
// (fonts, sizes, images, tables) is not carried.

#include <QTextDocument>

#include "platform/rtf_document.h"

namespace edit_ui {

// Replaces the content of `target` by `document`.
void LoadRichDocument(QTextDocument& target, const platform::RichDocument& document);

// The document that `source` holds; no paragraphs when it holds no text.
platform::RichDocument RichDocumentOf(const QTextDocument& source);

}  // namespace edit_ui
