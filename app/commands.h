#pragma once
// The words of the papyrel-issues command line, each a function that runs in
// the calling process (so tests run them in-process) and returns the exit
// status: 0 done, 1 an error (one line on `err`, starting "papyrel-issues: "),
// 2 bad usage. Nothing is changed on disk when a command fails: copy and sync
// change the files only when they complete.

#include <iosfwd>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* kProgramName = "papyrel-issues";

struct InitOptions {
  std::string base;
  std::string country;
  std::string user;  // whose personal views block receives the default views; empty: login name
};
int InitCommand(const InitOptions& options, std::ostream& out, std::ostream& err);

struct SampleCommandOptions {
  std::string base;
  int issues = 0;
  unsigned long long seed = 1;
  std::string user;
};
int SampleCommand(const SampleCommandOptions& options, std::ostream& out, std::ostream& err);

struct ListOptions {
  std::string base;
  std::string view;                   // empty: "all"
  std::optional<std::string> filter;  // instead of a view
  std::string user;
  std::string document;
  std::string format = "table";
};
int ListCommand(const ListOptions& options, std::ostream& out, std::ostream& err);

struct ShowOptions {
  std::string base;
  std::string user;
};
int ViewsCommand(const ShowOptions& options, std::ostream& out, std::ostream& err);
int TypesCommand(const ShowOptions& options, std::ostream& out, std::ostream& err);

// How long copy and sync wait, by default, for tables that other users hold.
inline constexpr int kDefaultWaitSeconds = 60;

struct CopyOptions {
  std::string source;
  std::string destination;
  std::string user;  // for the default per-user record "U:<USER>"
  bool issues = false, overwrite = false, onlyNewer = false, completed = false, cleared = false;
  bool types = false, overwriteTypes = false, replaceTypes = false;
  bool views = false, overwriteViews = false, replaceViews = false;
  std::string rollForward;        // "", "T" or "F"
  std::optional<std::string> annotations;
  std::string documentMap;        // CSV file, or empty
  std::string objectMap;          // CSV file, or empty
  std::string userRecord;         // "TYPE:NUMBER", or empty for "U:<USER>"
  int waitSeconds = kDefaultWaitSeconds;  // for tables other users hold
};
int CopyCommand(const CopyOptions& options, std::ostream& out, std::ostream& err);

struct SyncOptions {
  std::string copy;
  std::string master;
  std::string lastSync;  // ISO 8601 UTC
  std::string user;      // precheck: who reads the report (names, types); empty: login name
  int waitSeconds = kDefaultWaitSeconds;  // sync: for tables other users hold
};
int PrecheckCommand(const SyncOptions& options, std::ostream& out, std::ostream& err);
int SyncCommand(const SyncOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
