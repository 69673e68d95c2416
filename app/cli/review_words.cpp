// search and report: finding issues by their words, and the review report.

#include "app/cli/word_registry.h"
#include "app/commands_review.h"
#include "app/review/report_command.h"

namespace app {

void AddReviewWords(WordRegistry& words) {
  auto& search = words.Keep<SearchOptions>();
  auto* searchCmd = words.Add("search", "the issues of a view that hold every word (\"a phrase\" in quotes)",
                              [&search](std::ostream& out, std::ostream& err) {
                                return SearchCommand(search, out, err);
                              }, [&search] { return search.base; });
  searchCmd->add_option("BASE", search.base, "folder and file name without extension")->required();
  searchCmd->add_option("WORDS", search.words, "the words to find")->required();
  searchCmd->add_option("--view", search.view, "view id (default: all)");
  searchCmd->add_option("--user", search.user, "the current user (default: login name)");
  searchCmd->add_option("--document", search.document, "id of the selected document");
  searchCmd->add_option("--format", search.format, "table, csv or json")->check(CLI::IsMember({"table", "csv", "json"}));

  auto& report = words.Keep<ReportOptions>();
  auto* reportCmd = words.Add("report", "write the review report of a view as a PDF",
                              [&report](std::ostream& out, std::ostream& err) {
                                return ReportCommand(report, out, err);
                              }, [&report] { return report.base; });
  reportCmd->add_option("BASE", report.base, "folder and file name without extension")->required();
  reportCmd->add_option("--view", report.view, "view id (default: all)");
  reportCmd->add_option("--user", report.user, "the current user (default: login name)");
  reportCmd->add_option("--document", report.document, "id of the selected document");
  reportCmd->add_option("--output", report.output, "the PDF file to write")->required();
}

}  // namespace app
