#include "app/commands_review.h"

#include <ostream>

#include "app/client_session.h"
#include "app/commands.h"
#include "app/issue_search.h"
#include "app/list_format.h"

namespace app {
namespace {

int Fail(std::ostream& err, std::string line, int status = 1) {
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  err << kProgramName << ": " << line << '\n';
  return status;
}

}  // namespace

int SearchCommand(const SearchOptions& options, std::ostream& out, std::ostream& err) {
  const auto format = ParseListFormat(options.format);
  if (!format) return Fail(err, "--format must be table, csv or json, not '" + options.format + "'", 2);
  SearchRequest request;
  for (const std::string& word : options.words) request.words += (request.words.empty() ? "" : " ") + word;
  if (ParseSearchQuery(request.words).Empty()) return Fail(err, "nothing to search for: give words that hold a letter or digit", 2);
  std::string error;
  auto session = ClientSession::Open(options.base, options.user, error);
  if (!session) return Fail(err, error);
  if (!options.view.empty()) request.list.viewId = options.view;
  request.list.document = options.document;
  const auto listing = SearchIssues(*session, request, error);
  if (!listing) return Fail(err, error);
  WriteListing(*listing, *format, out);
  return 0;
}

}  // namespace app
