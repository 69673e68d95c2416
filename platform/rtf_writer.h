#pragma once
// A formatted document (platform/rtf_document.h) written as RTF, in the form
// rich-edit controls write: font and colour tables, \b \i \ul \cf switches,
// one \par per paragraph, list items with their marker (\pntext) and their
// list definition (\pn). Format notes: docs/rich-text.md.

#include <string>

#include "platform/rtf_document.h"

namespace platform {

// The RTF of a document. Characters are written in the code page
// (`codePage`, a Windows code page such as 1252 or 1250) as \'hh escapes;
// a character the code page cannot hold is written as \uN with '?' as its
// fallback (\uc1). '\t' gives \tab, '\n' inside a paragraph \line; other
// control characters are dropped. The result is ASCII and reads back through
// ReadRichDocument as the same document.
std::string WriteRichText(const RichDocument& document, int codePage = 1252);

}  // namespace platform
