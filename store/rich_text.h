#pragma once
// Plain text of the rich texts that `desc` and `resolution` may hold.

#include <string>

// When `text` begins with "{\rtf" (any case) it is replaced by its plain
// text; any other text is left as it is.
void RtfToPlainText(std::string& text);
