/*
 * Decides whether a reminder has passed, and draws the reminder cell bold in the overdue colour
 * when it has.
 */
#include "window/task_reminder_field.h"

#include "grid/data_set.h"
#include "platform/clock.h"
#include "store/issue_dates.h"

bool CKXTaskReminderField::IsOverdue(std::string_view stored, double nowLocal) {
  const double reminder = StoredTextToLocalDateTime(stored);
  // A zero or negative value on either side is never overdue, nor is a reminder equal to now.
  return reminder > 0 && nowLocal > 0 && reminder < nowLocal;
}

bool CKXTaskReminderField::IsOverdue(std::string_view stored) { return IsOverdue(stored, platform::NowLocal()); }

CKXTaskReminderField::CKXTaskReminderField(std::string caption)
    : grid::CBrowseField("reminder", std::move(caption), grid::FieldKind::DateTime) {}

grid::CellStyle CKXTaskReminderField::GetCellStyle(grid::CDataSet& data, const grid::CBrowse& grid) const {
  grid::CellStyle style = grid::CBrowseField::GetCellStyle(data, grid);
  // Rows without a current record keep the base style.
  if (data.GetCurrentRecord() > 0 && IsOverdue(data.GetFieldString("reminder"))) {
    style.bold = true;
    style.textColor = grid_colors::ToRgb(kOverdueColor);
  }
  return style;
}
