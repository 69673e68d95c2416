/*
 * Writes the grid's shown columns and rows to a CSV file or an xlsx workbook. Both ask the grid
 * for each caption and cell row by row, write to path plus ".part" and call progress after each
 * row. Finish then renames the temporary file over the final path or removes it. CSV writes each
 * cell's whole text; xlsx picks, by column kind, a date serial, a number or a string.
 */
#include "grid/export.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <xlsxwriter.h>

#include "grid/browse.h"
#include "grid/browse_field.h"
#include "platform/csv_text.h"
#include "platform/date_time.h"

namespace grid {

namespace {

// For example, "out.csv" is written as "out.csv.part".
std::string TempName(const std::string& path) { return path + ".part"; }

// The day count of a date or date-time cell (a date-time in local time, as
// the grid shows it); 0 for a blank or unreadable one. Day counts from
// 1900-03-01 on are the workbook's own date serials.
double CellDay(CBrowse& grid, long row, int column, FieldKind kind) {
  const std::string text = grid.GetCellEditText(row, column);
  if (text.empty()) return 0;
  const double day = platform::StringToDateTimeA(text, kind == FieldKind::Date ? 1 : 0);
  // Results of 60 or less count as unreadable, and the cell is then written as text.
  return day > 60 ? day : 0;
}

// A cancel gives Cancelled with no error set; a failure keeps any message the caller already set,
// otherwise "cannot write <path>"; both remove the temporary file.
ExportResult Finish(bool ok, bool cancelled, const std::string& path, std::string& error) {
  std::string temp = TempName(path);
  if (cancelled || !ok) {
    std::remove(temp.c_str());
    if (!cancelled && error.empty()) error = "cannot write " + path;
    return cancelled ? ExportResult::Cancelled : ExportResult::Failed;
  }
  // A failed rename also removes the temporary file, so no partial output stays behind.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    error = "cannot write " + path;
    return ExportResult::Failed;
  }
  return ExportResult::Done;
}

}  // namespace

ExportResult ExportCsv(CBrowse& grid, const std::string& path, const ExportProgress& progress, std::string& error) {
  // Binary mode writes "\r\n" exactly as given, without text-mode translation.
  std::ofstream out(TempName(path), std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + path;
    return ExportResult::Failed;
  }
  for (int c = 0; c < grid.GetColumnCount(); ++c)
    out << (c ? "," : "") << platform::CsvCell(grid.GetColumn(c)->GetCaption());
  out << "\r\n";
  long rows = grid.GetRowCount();
  bool cancelled = false;
  for (long r = 0; r < rows && !cancelled; ++r) {
    for (int c = 0; c < grid.GetColumnCount(); ++c)
      out << (c ? "," : "") << platform::CsvCell(grid.GetCellWholeText(r, c));
    out << "\r\n";
    // After the third of ten rows, progress gets (3, 10); returning false ends the loop, and
    // Finish then removes the file.
    if (progress && !progress(r + 1, rows)) cancelled = true;
  }
  out.close();
  // The stream's state after close reflects any failed write or close.
  return Finish(static_cast<bool>(out), cancelled, path, error);
}

ExportResult ExportXlsx(CBrowse& grid, const std::string& path, const std::string& title,
                        const ExportProgress& progress, std::string& error) {
  std::string temp = TempName(path);
  lxw_workbook* book = workbook_new(temp.c_str());
  if (!book) {
    error = "cannot write " + path;
    return ExportResult::Failed;
  }
  // Sheet names may not hold []:*?/\ and have at most 31 characters.
  std::string sheetName;
  // Forbidden characters are dropped, then the name stops at 31 characters: "Orders [open]"
  // becomes "Orders open"; an empty result passes null, and the library names the sheet itself.
  for (char c : title)
    if (std::string("[]:*?/\\").find(c) == std::string::npos && sheetName.size() < 31) sheetName += c;
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.empty() ? nullptr : sheetName.c_str());
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  // Dates and date-times carry the workbook's built-in short-date (14) and
  // date-time (22) formats, which the spreadsheet shows in the reader's locale.
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format_index(dateFormat, 14);
  lxw_format* dateTimeFormat = workbook_add_format(book);
  format_set_num_format_index(dateTimeFormat, 22);
  // Multi-line texts wrap in their cells.
  lxw_format* wrapFormat = workbook_add_format(book);
  format_set_text_wrap(wrapFormat);
  for (int c = 0; c < grid.GetColumnCount(); ++c) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), grid.GetColumn(c)->GetCaption().c_str(), bold);
    int width = grid.GetColumn(c)->GetWidth();
    // A width of 0 or less becomes 16 and widths are capped at 60, so 80 becomes 60.
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width > 0 ? std::min(width, 60) : 16,
                         nullptr);
  }
  long rows = grid.GetRowCount();
  bool cancelled = false;
  for (long r = 0; r < rows && !cancelled; ++r) {
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      const FieldKind kind = grid.GetColumn(c)->GetKind();
      // Data rows start at sheet row 1, because row 0 holds the captions.
      auto row = static_cast<lxw_row_t>(r + 1);
      auto col = static_cast<lxw_col_t>(c);
      if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
        const double day = CellDay(grid, r, c, kind);
        // A date that does not parse falls through and is written as text.
        if (day > 0) {
          worksheet_write_number(sheet, row, col, day, kind == FieldKind::Date ? dateFormat : dateTimeFormat);
          continue;
        }
      }
      std::string text = grid.GetCellWholeText(r, c);
      char* end = nullptr;
      const double number = kind == FieldKind::Number ? std::strtod(text.c_str(), &end) : 0;
      // A number cell is written as a number only when strtod consumes the whole text: "12.5" is a
      // number, "12.5 kg" a string; empty text leaves the cell blank.
      if (kind == FieldKind::Number && !text.empty() && end && *end == '\0')
        worksheet_write_number(sheet, row, col, number, nullptr);
      else if (!text.empty())
        worksheet_write_string(sheet, row, col, text.c_str(),
                               text.find('\n') != std::string::npos ? wrapFormat : nullptr);
    }
    if (progress && !progress(r + 1, rows)) cancelled = true;
  }
  lxw_error result = workbook_close(book);
  // The error is set only when not cancelled; a cancelled export still closes the workbook, and
  // Finish then removes it.
  if (result != LXW_NO_ERROR && !cancelled) error = "cannot write " + path + ": " + lxw_strerror(result);
  return Finish(result == LXW_NO_ERROR, cancelled, path, error);
}

}  // namespace grid
