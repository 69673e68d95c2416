#pragma once
// The host settings file beside a client file (<base>host.ini): what the
// stand-in host answers for the client file's country, year end, user store,
// rights, options, flagged users, reference-number prefixes, alternate long
// names and the new-issue and customise blocks. Format and example in
// docs/host-settings.md.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class UserStore { Plain, Secured };

struct HostSettings {
  std::string country;                 // [Client] Country; empty when not given
  std::optional<double> yearEnd;       // [Client] YearEnd, "YYYY-MM-DD" (OLE day count)
  UserStore userStore = UserStore::Plain;  // [Users] Store = plain | secured
  bool cloudSecurity = false;          // [Users] CloudSecurity
  bool firmStore = false;              // [Users] FirmStore
  bool publishedForOnlineReview = false;  // [Users] PublishedForOnlineReview
  bool newIssueBlocked = false;        // [Blocks] NewIssue
  bool customizeBlocked = false;       // [Blocks] Customize
  // [Rights] right number = comma-separated user ids, "*" for everyone.
  std::map<int, std::vector<std::string>> rights;
  // [Options] option number = text.
  std::map<int, std::string> options;
  // [Flagged] Users = comma-separated user ids.
  std::vector<std::string> flaggedUsers;
  // [Prefixes] user id = reference-number prefix; "*" for everyone else.
  std::map<std::string, std::string> prefixes;
  // [Alternates] user id = alternate long name (ids kept upper-cased).
  std::map<std::string, std::string> alternates;
  // [Engine] Durability = full | off: whether each commit is on the disk
  // before it returns (full), or left to the system's cache (off: bulk work
  // only; a power cut may then lose or damage recent changes).
  bool durableCommits = true;

  // Whether `userId` (any case) holds `right`.
  bool HasRight(int right, std::string_view userId) const;
  bool IsFlagged(std::string_view userId) const;
  // The prefix for `userId` (any case), else the "*" prefix, else empty.
  std::string PrefixFor(std::string_view userId) const;
};

// <base>host.ini
std::string HostSettingsPath(const std::string& basePath);

// Reads the settings text. nullopt, with a one-line `error`, for a value that
// does not read (a store other than plain/secured, a right or option that is
// not a number, a year end that is not a date, a yes/no that is neither, a
// durability other than full/off).
std::optional<HostSettings> ParseHostSettings(std::string_view text, std::string& error);

// Reads the file; a missing file gives the defaults.
std::optional<HostSettings> LoadHostSettings(const std::string& path, std::string& error);

// The text `init` writes: every section with its defaults and comments, the
// country, and rights 74, 100 and 102 held by `owner` alone (an id without
// commas or line breaks; the caller checks it).
std::string NewHostSettingsText(std::string_view country, std::string_view owner);

// The key/value lines of one section of an INI text, in file order (names
// and values trimmed, one pair of double quotes removed from a value).
std::vector<std::pair<std::string, std::string>> IniSection(std::string_view text, std::string_view section);

}  // namespace app
