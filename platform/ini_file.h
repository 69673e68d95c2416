#pragma once
// INI files as the profile and the version settings file use them: lines of
// "[section]" and "key=value". Section and key names compare without regard
// to case (ASCII); names and values are trimmed of blanks, and a value wrapped
// in one pair of double quotes loses them. Lines starting with ';' or '#' are
// comments; any other line without '=' outside a section header is ignored.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ini {

// The value of `key` in `section` of the INI text, or nullopt when absent.
// Where a key repeats, the first one counts.
std::optional<std::string> Lookup(std::string_view text, std::string_view section, std::string_view key);

// The INI text with `key` in `section` set to `value`: an existing line is
// replaced in place, a new key goes after the section's last entry, a new
// section goes at the end. Every other line is kept as it was.
std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// Replaces the file with `text` in one step (a sibling file then a rename),
// creating missing folders. False when it could not be written; the old file
// is then left as it was.
bool WriteFileAtomically(const std::string& path, std::string_view text);

}  // namespace platform::ini
