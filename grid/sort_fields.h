#pragma once
// The sort and grouping strings of a view: pairs of a column key and a
// direction, each followed by ";" ("dueon;1;docid;-1;"). "-1" is descending,
// any other direction ascending; keys are lower-cased and blank ones dropped.
// The grid takes every level the text gives.

#include <string>
#include <string_view>
#include <vector>

namespace grid {

struct SortField {
  std::string key;
  bool descending = false;
  bool operator==(const SortField&) const = default;
};

std::vector<SortField> ParseSortFields(std::string_view text);
// The text form of `fields` ("key;1;key;-1;").
std::string SortFieldsText(const std::vector<SortField>& fields);
// "a;b;c;" -> {"a","b","c"}: the items of a column list, blanks trimmed, empty ones dropped.
std::vector<std::string> ParseColumnList(std::string_view text);

}  // namespace grid
