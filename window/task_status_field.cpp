/*
 * Supplies the status column of the issue grids. It is a combo of five status codes with their
 * texts, built once and shared by every column, plus a cell style: GetCellStyle reads the row's
 * status and the grid's data-set filter and passes both to IsStruckThrough.
 */
#include "window/task_status_field.h"

#include "grid/browse.h"
#include "grid/data_set.h"
#include "store/issue_codes.h"
#include "users/user_text.h"

const std::vector<std::pair<std::string, std::string>>& CKXTaskStatusField::Items() {
  static const std::vector<std::pair<std::string, std::string>> items = [] {
    std::vector<std::pair<std::string, std::string>> list;
    for (const char* code : {"N", "I", "W", "D", "C"}) list.emplace_back(code, GetStatusStringFromStatusCode(code));
    return list;
  }();
  return items;
}

bool CKXTaskStatusField::IsStruckThrough(std::string_view value, std::string_view dataSetFilter) {
  if (user_text::Trim(value) != "C") return false;
  // The filter is searched literally after lower-casing. STATUS='c' keeps the strike off, but
  // status = 'C' with spaces does not. The value must be exactly "C" after trimming, so "c" is not
  // struck.
  return user_text::ToLower(dataSetFilter).find("status='c'") == std::string::npos;
}

CKXTaskStatusField::CKXTaskStatusField(std::string caption, int width)
    : grid::CBrowseField("status", std::move(caption), grid::FieldKind::Combo, grid::kFieldSelectOnly, width) {
  for (const auto& [code, text] : Items()) AddItem({code, text, 0});
}

grid::CellStyle CKXTaskStatusField::GetCellStyle(grid::CDataSet& data, const grid::CBrowse& grid) const {
  grid::CellStyle style = grid::CBrowseField::GetCellStyle(data, grid);
  const grid::CDataSet* shown = grid.GetDataSet();
  // Without a data set the filter is empty, so every completed row is struck.
  style.strikeOut = IsStruckThrough(data.GetFieldString("status"), shown ? shown->GetFilter() : std::string());
  return style;
}
