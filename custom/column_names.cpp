#include "custom/column_names.h"

#include "custom/text_compare.h"
#include "store/issue_columns.h"

namespace custom {
namespace {

// The keys and display names are the issue table's columns (store/issue_columns.h),
// tested in that table's order; keys and display names are each unique there,
// so the order never decides between two rows. The two history memos are the
// issue's own record of its changes and never a view's column: views neither
// name nor show them, and they convert to nothing.
bool Converts(const IssueColumn& column) { return column.field != "historycre" && column.field != "historycom"; }

}  // namespace

std::string GetColumnDisplayStringFromColumnString(std::string_view key) {
  for (const IssueColumn& c : kIssueColumns) {
    if (Converts(c) && EqualsNoCase(c.field, key)) return std::string(c.caption);
  }
  return {};
}

std::string GetColumnStringFromColumnDisplayString(std::string_view display) {
  for (const IssueColumn& c : kIssueColumns) {
    if (Converts(c) && EqualsNoCase(c.caption, display)) return std::string(c.field);
  }
  return {};
}

const std::vector<std::string>& OfferedColumnDisplayNames() {
  static const std::vector<std::string> names{
      "Document",     "Type",         "Number",       "Subject",           "Description",
      "Resolution",   "Priority",     "Created By",   "Assigned To",       "Created On",
      "Modified On",  "Start On",     "Due On",       "Reminder",          "Completed By",
      "Completed On", "Cleared By",   "Cleared On",   "Roll Forward",      "Retain on Cleanup",
      "Status",       "Percent Complete", "Cleared",  "Resolution Modified On",
      "Description Modified On"};
  return names;
}

}  // namespace custom
