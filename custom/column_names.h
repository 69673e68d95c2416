#pragma once
// Column keys (the issue table's field names, as views store them) and the
// display names the dialogs show for them, both read from the one table of the
// issue table's columns (store/issue_columns.h).

#include <string>
#include <string_view>
#include <vector>

namespace custom {

// The display name of the first column whose key equals `key`, ignoring
// case; empty when no column has that key.
std::string GetColumnDisplayStringFromColumnString(std::string_view key);

// The key (lower case, as the table writes it) of the first column whose
// display name equals `display`, ignoring case; empty when none matches.
std::string GetColumnStringFromColumnDisplayString(std::string_view display);

// The 25 display names a view can show, in the order the view dialogs list
// them. The identity and object columns convert but are never offered.
const std::vector<std::string>& OfferedColumnDisplayNames();

// Every column key in the standard order: the column list of the "All Issues"
// view and of a grid that has no other list.
inline constexpr std::string_view kFullColumnList =
    "cleared;priority;id;subject;type;assignedto;docid;starton;dueon;archive;roll;desc;status;"
    "percent;reminder;resolution;createdby;createdon;completeby;completeon;clearedby;clearedon;"
    "modifiedon;";

}  // namespace custom
