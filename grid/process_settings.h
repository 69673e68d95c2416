#pragma once
// The grid's process as the host names it: its name and URL, the title an
// export gives the workbook's sheet, and the process whose event subroutines
// the grid runs (grid/process.h; not owned).

#include <string>

namespace grid {

class CProcess;

struct ProcessSettings {
  std::string name;
  std::string url;
  std::string exportTitle;  // "" for the spreadsheet's own sheet name
  CProcess* process = nullptr;
};

}  // namespace grid
