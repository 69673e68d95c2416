#pragma once
// The issues of a view as its grid shows them: the view's filter expanded
// for the user and the selected document, the rows in the order of the
// view's grouping then sort, and the view's columns with their display names
// and display texts (status, priority and type names, user names, document
// names, dates in local time, logicals).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DATA4;

namespace app {

class ClientSession;

struct ListRequest {
  std::string viewId = "all";         // the view to list
  std::optional<std::string> filter;  // a filter to use instead of the view's (with all columns)
  std::string document;               // 22-character id of the selected document, or empty
  bool frameDocuments = false;        // keep the host's selected documents (the desktop's), ignore `document`
  std::optional<std::string> columns; // columns to show instead of the view's ("id;subject;")
  // Called on each record the filter lets through, positioned on it; a record
  // it refuses is not listed. The search and the overview narrow a view with it.
  std::function<bool(DATA4*)> accept;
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
  std::vector<long> recnos;               // each row's record number
  std::vector<std::string> groupKeys;     // the view's grouping columns
  std::vector<std::vector<std::string>> groups;  // each row's display texts of them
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
