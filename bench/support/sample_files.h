#pragma once
// The files that the desktop, Issues window and grid programs measure,
// written once per program in its temporary folder: the sample client file
// as `papyrel-issues init` and `sample` write it, and the SQLite peer's
// issues. Header only: the programs that use it link the app layer, which
// bench_support does not.

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"

namespace bench {

// The program's temporary folder, removed when the program ends.
inline TempFolder& ProgramFolder() {
  static TempFolder folder;
  return folder;
}

// A sample client file of `issues` issues made for `user` (whose views it
// then holds), written on first use as ProgramFolder()/`name`.
inline const std::string& SampleClientFile(const std::string& name, int issues, const std::string& user) {
  static std::map<std::string, std::string> made;
  std::string& base = made[name];
  if (base.empty()) {
    const std::string path = ProgramFolder().File(name);
    std::ostringstream out, err;
    if (app::InitCommand({path, "", user}, out, err) != 0 || app::SampleCommand({path, issues, 1, user}, out, err) != 0)
      throw std::runtime_error("cannot write the sample client file: " + err.str());
    base = path;
  }
  return base;
}

// The SQLite peer's table of `issues` generated issues, written on first use
// as ProgramFolder()/`name`.
inline const std::string& SqliteIssuesFile(const std::string& name, int issues) {
  static std::map<std::string, std::string> made;
  std::string& path = made[name];
  if (path.empty()) {
    const std::string p = ProgramFolder().File(name);
    SqliteIssues(p).Fill(issues);
    path = p;
  }
  return path;
}

}  // namespace bench
