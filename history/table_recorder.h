#pragma once
// The history of an operation that changes many issues of a table at once
// (copy, sync, a type renamed or removed): every issue as it was before, and
// afterwards one entry for each issue that changed, was added or went away.
// Sync and copy also carry the other file's own entries into this file's
// history, each marked with the file it came from.

#include <map>
#include <string>

#include "history/issue_snapshot.h"

struct CODE4;
struct DATA4;

namespace history {

// The login name of the process's user ($USER, else the account's name).
std::string LoginUser();

class TableRecorder {
 public:
  // Takes every issue of the issue table at `issueTable` as it is now, on a
  // handle of its own in `code` (a missing table has none).
  TableRecorder(CODE4* code, const std::string& issueTable);
  // The same on the table `issues` stands for.
  explicit TableRecorder(DATA4* issues);
  ~TableRecorder();
  TableRecorder(const TableRecorder&) = delete;
  TableRecorder& operator=(const TableRecorder&) = delete;

  // Appends the entries of what changed since (`action`, by `user`; the
  // login name when empty), then, with `carryFrom` (another issue table),
  // that file's own entries this history does not hold yet. "" or what failed.
  std::string Finish(const std::string& action, const std::string& user = {}, const std::string& carryFrom = {});

 private:
  CODE4* code_ = nullptr;
  DATA4* issues_ = nullptr;
  bool owned_ = false;
  std::map<std::string, IssueFields> before_;  // by kxguid
};

// Appends the entries of the history beside `fromIssueTable` that were made
// there (not carried there from elsewhere, and not baselines) and that the
// history of `to` does not hold yet, in their order, each marked with the
// file it came from. "" or what failed.
std::string CarryEntries(CODE4* code, const std::string& fromIssueTable, DATA4* to, const std::string& user);

}  // namespace history
