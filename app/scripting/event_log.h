#pragma once
// The event log of a client file: one JSON text per line, appended.

#include <string>

namespace scripting {

// Appends `line` and a line break to the file at `path`, creating it when
// missing, in one write so that lines from several writers never mix.
// Returns an empty text on success, else what went wrong.
std::string AppendLogLine(const std::string& path, const std::string& line);

}  // namespace scripting
