#pragma once
// The status column: a list of the five status codes, and completed issues
// drawn struck through except in views whose filter selects completed issues.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/browse_field.h"

class CKXTaskStatusField : public grid::CBrowseField {
 public:
  explicit CKXTaskStatusField(std::string caption = "Status", int width = 18);
  // Struck through as below, under the grid's data-set filter.
  grid::CellStyle GetCellStyle(grid::CDataSet& data, const grid::CBrowse& grid) const override;

  // (code, text) in list order: N Not Started, I In Progress, W Waiting On
  // Someone, D Deferred, C Completed.
  static const std::vector<std::pair<std::string, std::string>>& Items();
  // Whether a row's cell with this value is drawn struck through under the
  // grid's data-set filter: a completed value ("C", trimmed), unless the
  // filter contains status='C' (any case).
  static bool IsStruckThrough(std::string_view value, std::string_view dataSetFilter);
};
