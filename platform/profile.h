#pragma once
// The application profile: an INI file in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config, then papyrel/papyrel.ini). Defaults for
// profile values come from the host's version settings file, another INI file
// ($PAPYREL_VERSION_FILE, else papyrel-version.ini next to the profile).
//
// Sections are named like "Settings\Issue". Section and key names compare
// without regard to case. Lines that are neither "[section]", "key=value",
// blank nor a comment (';' or '#') are ignored. A missing or unreadable file
// reads as empty. Format: docs/profile.md.

#include <string>
#include <string_view>

namespace platform {

// The profile's value, else the version file's value, else `def`. A value
// that is not a whole number (decimal, or hexadecimal after "0x"; blanks
// around it allowed) counts as missing.
int GetProfileInt(std::string_view section, std::string_view key, int def);
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view def);

// Sets the value in the profile, creating the file, its folder, the section
// and the key as needed, and keeping every other line as it was. The file is
// replaced in one step (written beside it, then renamed), so a failed write
// leaves the old profile intact. Returns false when it could not be written.
// Line breaks in section, key or value are replaced with spaces so that one
// value can never add lines to the file.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

// WriteProfileString of the decimal text of `value`.
bool WriteProfileInt(std::string_view section, std::string_view key, int value);

// The version settings file's value, else `def`.
std::string QVGetIniVerfile(std::string_view section, std::string_view key, std::string_view def);

// Points the profile and the version file at these paths (an empty string
// goes back to the default location). For tests and the host.
void SetProfilePaths(std::string profileIni, std::string versionIni);

// The paths in use now.
std::string ProfilePath();
std::string VersionFilePath();

}  // namespace platform
