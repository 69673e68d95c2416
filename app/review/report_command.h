#pragma once
// papyrel-issues report: the review report of a view, written headlessly
// (Qt's offscreen platform) by the same code as the desktop's menu command.

#include <iosfwd>
#include <string>

namespace app {

struct ReportOptions {
  std::string base;
  std::string view;  // empty: "all"
  std::string user;
  std::string document;
  std::string output;
};
int ReportCommand(const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
