#include "window/task_reminder_field.h"

#include "platform/clock.h"
#include "store/issue_dates.h"

bool CKXTaskReminderField::IsOverdue(std::string_view stored, double nowLocal) {
  const double reminder = StoredTextToLocalDateTime(stored);
  return reminder > 0 && nowLocal > 0 && reminder < nowLocal;
}

bool CKXTaskReminderField::IsOverdue(std::string_view stored) { return IsOverdue(stored, platform::NowLocal()); }
