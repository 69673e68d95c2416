/*
 * Reads and writes profile values through the INI helpers, reopening and parsing the file on every
 * call with no cache. The two paths live in one process-wide Paths guarded by its mutex, which is
 * held only while the paths are copied and never during file work. Reads fall back from the
 * profile to the version file to the caller's default. Writes touch only the profile: they read
 * the whole text, change one line and replace the file.
 */
#include "platform/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/ini_file.h"

namespace platform {
namespace {

struct Paths {
  std::mutex mutex;
  std::string profile;  // empty: the default location
  std::string version;
};

Paths& State() {
  static Paths paths;
  return paths;
}

// XDG_CONFIG_HOME counts only when it is absolute. After it come HOME, then the password database,
// and last a ".config" relative to the working folder.
std::string ConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return std::string(pw->pw_dir) + "/.config";
  return ".config";
}

std::string DefaultProfilePath() { return ConfigHome() + "/papyrel/papyrel.ini"; }

// An unreadable file yields nullopt just as a missing key does, so callers move on to the next
// source.
std::optional<std::string> Lookup(const std::string& path, std::string_view section, std::string_view key) {
  const auto text = ini::ReadFile(path);
  if (!text) return std::nullopt;
  return ini::Lookup(*text, section, key);
}

// A whole number in decimal, or in hexadecimal after "0x"; nullopt otherwise.
std::optional<int> ParseInt(const std::string& text) {
  // Blanks are trimmed, and "0x" is looked for after any sign. " 42 " gives 42 and "0xFFFFFFFF"
  // gives -1 through the unsigned cast, while "12abc" and decimal "3000000000" give nullopt.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  const std::string s = text.substr(start, text.find_last_not_of(" \t") - start + 1);
  int base = 10;
  std::size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (s.size() > digits + 2 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X'))
    base = 16;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, base);
  if (errno != 0 || end != s.c_str() + s.size() || end == s.c_str()) return std::nullopt;
  if (base == 16 && v >= 0 && v <= 0xFFFFFFFFLL)  // colours and flags written as unsigned hex
    return static_cast<int>(static_cast<unsigned int>(v));
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// One line per value: a line break in a name or value would add lines.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

std::string ProfilePath() {
  std::lock_guard lock(State().mutex);
  return State().profile.empty() ? DefaultProfilePath() : State().profile;
}

// The lock is released before ProfilePath is called, because ProfilePath takes the same
// non-recursive mutex again.
std::string VersionFilePath() {
  {
    std::lock_guard lock(State().mutex);
    if (!State().version.empty()) return State().version;
  }
  if (const char* env = std::getenv("PAPYREL_VERSION_FILE"); env && *env) return env;
  return (std::filesystem::path(ProfilePath()).parent_path() / "papyrel-version.ini").string();
}

void SetProfilePaths(std::string profileIni, std::string versionIni) {
  std::lock_guard lock(State().mutex);
  State().profile = std::move(profileIni);
  State().version = std::move(versionIni);
}

std::string QVGetIniVerfile(std::string_view section, std::string_view key, std::string_view def) {
  return Lookup(VersionFilePath(), section, key).value_or(std::string(def));
}

// A key present in the profile with an empty value wins and returns empty text.
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def) {
  if (auto v = Lookup(ProfilePath(), section, key)) return *v;
  return QVGetIniVerfile(section, key, def);
}

// Unlike the string lookup, a profile value that does not parse falls through to the version file.
int GetProfileInt(std::string_view section, std::string_view key, int def) {
  if (auto v = Lookup(ProfilePath(), section, key))
    if (auto n = ParseInt(*v)) return *n;
  if (auto v = Lookup(VersionFilePath(), section, key))
    if (auto n = ParseInt(*v)) return *n;
  return def;
}

// A missing profile reads as empty text, so the first write creates the file with one section.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string path = ProfilePath();
  const auto text = ini::ReadFile(path);
  // An existing profile that cannot be read is not overwritten with one value.
  if (!text && std::filesystem::exists(path)) return false;
  const std::string updated =
      ini::WithValue(text.value_or(std::string()), OneLine(section), OneLine(key), OneLine(value));
  return ini::WriteFileAtomically(path, updated);
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return WriteProfileString(section, key, std::to_string(value));
}

}  // namespace platform
