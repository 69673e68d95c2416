#include "custom/column_names.h"

#include <array>

#include "custom/text_compare.h"

namespace custom {
namespace {

struct Column {
  std::string_view key;
  std::string_view display;
};

// Both conversions test the rows in this order; the first match wins.
constexpr std::array<Column, 30> kColumns{{
    {"kxguid", "Id"},
    {"fileid", "File Id"},
    {"docid", "Document"},
    {"objectid", "Object Id"},
    {"objecttype", "Object Type"},
    {"field", "Object Extra"},
    {"type", "Type"},
    {"id", "Number"},
    {"subject", "Subject"},
    {"desc", "Description"},
    {"resolution", "Resolution"},
    {"priority", "Priority"},
    {"createdby", "Created By"},
    {"assignedto", "Assigned To"},
    {"createdon", "Created On"},
    {"modifiedon", "Modified On"},
    {"kxdated", "Description Modified On"},
    {"kxdater", "Resolution Modified On"},
    {"starton", "Start On"},
    {"dueon", "Due On"},
    {"reminder", "Reminder"},
    {"completeon", "Completed On"},
    {"clearedon", "Cleared On"},
    {"roll", "Roll Forward"},
    {"archive", "Retain on Cleanup"},
    {"status", "Status"},
    {"percent", "Percent Complete"},
    {"cleared", "Cleared"},
    {"clearedby", "Cleared By"},
    {"completeby", "Completed By"},
}};

}  // namespace

std::string GetColumnDisplayStringFromColumnString(std::string_view key) {
  for (const Column& c : kColumns) {
    if (EqualsNoCase(c.key, key)) return std::string(c.display);
  }
  return {};
}

std::string GetColumnStringFromColumnDisplayString(std::string_view display) {
  for (const Column& c : kColumns) {
    if (EqualsNoCase(c.display, display)) return std::string(c.key);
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
