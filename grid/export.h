#pragma once
// Export of the rows a grid shows (every row of the filter, in display order,
// the shown columns with their captions as the first row) to a CSV file or an
// .xlsx workbook. The file is written next to its final name and renamed at
// the end, so a cancelled or failed export leaves no half-written file.

#include <functional>
#include <string>

namespace grid {

class CBrowse;

// Told after each row; false cancels the export.
using ExportProgress = std::function<bool(long done, long total)>;

enum class ExportResult { Done, Cancelled, Failed };

// Cells hold their whole text: a memo keeps every line.
// CSV: fields separated by commas, quoted when they hold a comma, a quote or
// a line break (quotes doubled), lines ended by CR LF, UTF-8.
ExportResult ExportCsv(CBrowse& grid, const std::string& path, const ExportProgress& progress, std::string& error);
// A workbook with one sheet named `title` (at most 31 characters are kept),
// a bold header row, numbers of number columns as numbers, dates and
// date-times as date serials with a short-date or date-time format (a
// date-time in local time, as shown), multi-line texts wrapped.
ExportResult ExportXlsx(CBrowse& grid, const std::string& path, const std::string& title,
                        const ExportProgress& progress, std::string& error);

}  // namespace grid
