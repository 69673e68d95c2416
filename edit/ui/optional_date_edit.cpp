/*
 * Converts between OLE day counts and QDateTime through the platform date helpers, and builds a
 * picker that can hold no date. The picker's minimum date-time stands for "no date" and is drawn
 * blank through the special-value text. Ticking the box while the picker is at that minimum moves
 * it to today at midnight. updating_ silences Changed while SetValue or that auto-fill sets
 * values, so only user edits emit it.
 */
#include "edit/ui/optional_date_edit.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <utility>

#include "grid/ui/date_formats.h"
#include "platform/date_time.h"

namespace edit_ui {

QDateTime DateTimeFromOle(double ole) {
  int y, mo, d, h, mi, s;
  platform::YmdHmsFromOle(ole, y, mo, d, h, mi, s);
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

double OleFromDateTime(const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  return platform::OleFromYmdHms(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

OptionalDateEdit::OptionalDateEdit(bool withTime, QWidget* parent)
    : QWidget(parent), has_(new QCheckBox(this)), edit_(new QDateTimeEdit(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(has_);
  row->addWidget(edit_, 1);
  edit_->setCalendarPopup(true);
  // The user's short date, as the grids show it; no date shows blank.
  edit_->setDisplayFormat(withTime ? grid::ui::ShortDateTimeDisplayFormat() : grid::ui::ShortDateDisplayFormat());
  edit_->setMinimumDate(QDate(1900, 1, 1));
  // The special-value text is shown when the value equals the minimum, so an empty picker looks
  // blank.
  edit_->setSpecialValueText(" ");
  edit_->setDateTime(edit_->minimumDateTime());
  connect(has_, &QCheckBox::toggled, this, [this](bool on) {
    // Ticked on an empty picker: it starts from today.
    if (on && edit_->dateTime() == edit_->minimumDateTime()) {
      // The previous flag is restored, not cleared, so a tick made inside SetValue stays silent.
      const bool was = std::exchange(updating_, true);
      edit_->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
      updating_ = was;
    }
    UpdateEnabled();
    if (!updating_) emit Changed();
  });
  connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (!updating_) emit Changed();
  });
  UpdateEnabled();
}

std::optional<double> OptionalDateEdit::Value() const {
  // Unticked gives no date, whatever the picker still holds.
  if (!has_->isChecked()) return std::nullopt;
  return OleFromDateTime(edit_->dateTime());
}

void OptionalDateEdit::SetValue(std::optional<double> localOle) {
  // Both setters below fire signals; the flag keeps them from emitting Changed.
  updating_ = true;
  has_->setChecked(localOle.has_value());
  // No date parks the picker on its minimum, which is drawn blank.
  edit_->setDateTime(localOle ? DateTimeFromOle(*localOle) : edit_->minimumDateTime());
  UpdateEnabled();
  updating_ = false;
}

void OptionalDateEdit::UpdateEnabled() { edit_->setEnabled(has_->isChecked()); }

}  // namespace edit_ui
