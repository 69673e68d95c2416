#pragma once
// The review words of papyrel-issues that need no display: search. (The
// report, which draws charts and pages, is app/review/report_command.h.)

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct SearchOptions {
  std::string base;
  std::vector<std::string> words;  // joined by blanks, as if typed in the search box
  std::string view;                // empty: "all"
  std::string user;
  std::string document;
  std::string format = "table";
};
// The issues of the view that hold every word, as `list` shows the view.
int SearchCommand(const SearchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
