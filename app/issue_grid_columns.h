#pragma once
// The issue columns of the desktop host's grid, until the Issues window
// brings its own: every field of the issue table with its caption and kind,
// status and priority lists, the issue types of the file, user names for user
// ids and document names for document ids.

#include <map>
#include <string>
#include <vector>

namespace grid {
class CBrowse;
}

namespace app {

struct IssueColumnContext {
  std::vector<std::pair<std::string, std::string>> types;  // id, name in catalogue order
  std::map<std::string, std::string> documents;             // kxguid -> shown text
};

void AddIssueColumns(grid::CBrowse& grid, const IssueColumnContext& context);

}  // namespace app
