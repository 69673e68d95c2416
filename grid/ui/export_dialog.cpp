#include "grid/ui/export_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include "grid/browse.h"
#include "grid/export.h"

namespace grid::ui {

int ExportToFile(CBrowse& grid, QWidget* parent, const std::string& path, bool workbook, std::string& error,
                 long cancelAfter) {
  QProgressDialog progress(QString::fromUtf8(kExportProgressText), "Cancel", 0,
                           static_cast<int>(std::max(1L, grid.GetRowCount())), parent);
  progress.setWindowTitle(kExportTitle);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  auto step = [&](long done, long) {
    if (cancelAfter > 0 && done >= cancelAfter) progress.cancel();
    if (done % 200 == 0 || done == grid.GetRowCount()) {
      progress.setValue(static_cast<int>(done));
      QApplication::processEvents();
    }
    return !progress.wasCanceled();
  };
  ExportResult result = workbook ? ExportXlsx(grid, path, grid.GetExportTitle(), step, error) : ExportCsv(grid, path, step, error);
  progress.reset();
  return static_cast<int>(result);
}

bool ExportWithDialog(CBrowse& grid, QWidget* parent, bool workbook) {
  QString filter = workbook ? "Excel Workbook (*.xlsx)" : "CSV (Comma delimited) (*.csv)";
  QString path = QFileDialog::getSaveFileName(parent, "Export", QString(), filter);
  if (path.isEmpty()) return false;
  QString suffix = workbook ? ".xlsx" : ".csv";
  if (!path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
  std::string error;
  int result = ExportToFile(grid, parent, path.toStdString(), workbook, error);
  if (result == static_cast<int>(ExportResult::Failed)) {
    QMessageBox::warning(parent, kExportTitle, QString::fromStdString(error));
    return false;
  }
  return result == static_cast<int>(ExportResult::Done);
}

}  // namespace grid::ui
