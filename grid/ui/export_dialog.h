#pragma once
// Export of a grid's rows from the desktop: asks for a file, then writes it
// with a progress dialog whose Cancel stops the export and removes the file.

#include <string>

class QWidget;

namespace grid {
class CBrowse;
}

namespace grid::ui {

// The title of the progress dialog. The workbook's sheet takes the grid's
// export title.
inline constexpr const char* kExportTitle = "Quorvane Papyrel";
inline constexpr const char* kExportProgressText = "Exporting to Excel...";

// Asks for the file (a save dialog), then exports. False when cancelled or failed
// (a failure is shown in a message box).
bool ExportWithDialog(CBrowse& grid, QWidget* parent, bool workbook);
// Exports to `path` with the progress dialog; the answer of the export.
// `cancelAfter` > 0 presses Cancel after that many rows (for tests).
int ExportToFile(CBrowse& grid, QWidget* parent, const std::string& path, bool workbook, std::string& error,
                 long cancelAfter = 0);

}  // namespace grid::ui
