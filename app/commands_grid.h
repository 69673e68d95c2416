#pragma once
// The words of papyrel-issues that do what an issue grid's commands do,
// without the grid: complete, clear and delete the issues named by their
// reference numbers, through the same rules and rights (window/task_row_commands.h,
// edit/task_callback.h). Each prints one line per issue; refusals go to
// `err` and give exit status 1 after the other issues are done.

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct RowWordOptions {
  std::string base;
  std::vector<std::string> numbers;  // reference numbers, any case
  std::string user;                  // the signed-in user; empty: login name
  bool yes = false;                  // delete: answer Yes to the confirmation
};

// Complete (or reopen, when every eligible issue is completed) the issues.
int CompleteCommand(const RowWordOptions& options, std::ostream& out, std::ostream& err);
// Clear (or unclear, when every eligible issue is cleared) the issues.
int ClearCommand(const RowWordOptions& options, std::ostream& out, std::ostream& err);
// With `yes`: deletes the issues the user may delete, each raising event 38.
// Without: lists what it would delete and what it would keep, changing nothing.
int DeleteCommand(const RowWordOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
