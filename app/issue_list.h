#pragma once
// The issues of a view as its grid shows them: the view's filter expanded
// for the user and the selected document, the rows in the order of the
// view's grouping then sort, and the view's columns with their display names
// and display texts (status, priority and type names, user names, document
// names, dates in local time, logicals).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

class ClientSession;

struct ListRequest {
  std::string viewId = "all";         // the view to list
  std::optional<std::string> filter;  // a filter to use instead of the view's (with all columns)
  std::string document;               // 22-character id of the selected document, or empty
};

struct ListCell {
  enum class Kind { Text, Logical, Number };
  Kind kind = Kind::Text;
  std::string text;  // what the grid shows
  bool logical = false;
  double number = 0;
};

struct IssueListing {
  std::string viewId;
  std::string viewName;
  std::string filter;                // as handed to the engine (expanded)
  std::vector<std::string> keys;     // column keys, in order
  std::vector<std::string> titles;   // their display names
  std::vector<std::vector<ListCell>> rows;
};

// Lists the issues. nullopt, with a one-line `error`, for an unknown view, a
// document id that is not a 22-character id, a filter the engine refuses
// ("Invalid Filter: ..."), or a block that does not read. Deleted records
// are never listed.
std::optional<IssueListing> ListIssues(ClientSession& session, const ListRequest& request, std::string& error);

// "key;1;key;-1;" -> (key, +1 / -1) pairs; a direction other than "-1" is
// ascending; empty keys are dropped.
std::vector<std::pair<std::string, int>> ParseSortString(std::string_view text);
// "a;b;c;" -> {"a","b","c"}; empty entries dropped.
std::vector<std::string> ParseColumnList(std::string_view text);

}  // namespace app
