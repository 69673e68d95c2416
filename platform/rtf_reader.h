#pragma once
// Rich text (RTF, as rich-edit controls and word processors write it) to plain
// text. Format notes: docs/rich-text.md.

#include <string>
#include <string_view>

#include "platform/rtf_document.h"

namespace platform {

// True when the text begins with "{\rtf" (any case), as its first five characters.
bool IsRichText(std::string_view text);

// The plain text of a rich text, in UTF-8. Paragraphs and line breaks end in
// "\n"; \tab gives '\t'. Text in skipped destinations (font and colour tables,
// stylesheet, info, pictures, field instructions, "\*" destinations ...) is
// dropped; a hyperlink field gives its shown text. Malformed or truncated input
// gives what text can be read; it never fails. Reading stops where the
// outermost group closes. A text that is not rich text is returned as it is.
std::string ReadRichText(std::string_view rtf);

// The formatted document of a rich text: the same text as ReadRichText, in
// paragraphs (\par, \sect, \page, a table row) of runs with their bold
// (\b), italic (\i), underline (\ul ...) and colour (\cf, from the colour
// table). A paragraph with a list marker (\pntext or \listtext) is a list
// item, numbered when its marker holds a digit or ends in '.' or ')', else a
// bullet; the marker is not text. \line stays a '\n' inside the paragraph;
// table cells end with '\t'. A text that is not rich text gives one plain
// paragraph per line. Malformed input gives what can be read.
RichDocument ReadRichDocument(std::string_view rtf);

}  // namespace platform
