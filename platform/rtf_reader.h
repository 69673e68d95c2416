#pragma once
// Rich text (RTF, as rich-edit controls and word processors write it) to plain
// text. Format notes: docs/rich-text.md.

#include <string>
#include <string_view>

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

}  // namespace platform
