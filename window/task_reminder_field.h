#pragma once
// The reminder column: a date with a calendar button; a reminder that has
// passed is drawn bold and red.

#include <string_view>

#include "grid/browse_field.h"
#include "window/grid_colors.h"

class CKXTaskReminderField : public grid::CBrowseField {
 public:
  // A date-time stored in GMT, shown in local time, with a calendar button.
  explicit CKXTaskReminderField(std::string caption = "Reminder");
  // Bold and red while overdue.
  grid::CellStyle GetCellStyle(grid::CDataSet& data, const grid::CBrowse& grid) const override;

  // Whether the stored (GMT) reminder, converted to local time, is earlier
  // than `nowLocal`. False for a blank or unreadable reminder, and when now
  // is not a valid time.
  static bool IsOverdue(std::string_view stored, double nowLocal);
  // The same against the clock.
  static bool IsOverdue(std::string_view stored);

  static constexpr grid_colors::ColorRef kOverdueColor = grid_colors::kOverdueReminder;
  static constexpr int kOverdueWeight = grid_colors::kBoldWeight;
};
