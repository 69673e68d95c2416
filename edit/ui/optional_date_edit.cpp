#include "edit/ui/optional_date_edit.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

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
  edit_->setDisplayFormat(withTime ? "dd/MM/yyyy HH:mm" : "dd/MM/yyyy");
  edit_->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
  connect(has_, &QCheckBox::toggled, this, [this] {
    UpdateEnabled();
    if (!updating_) emit Changed();
  });
  connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (!updating_) emit Changed();
  });
  UpdateEnabled();
}

std::optional<double> OptionalDateEdit::Value() const {
  if (!has_->isChecked()) return std::nullopt;
  return OleFromDateTime(edit_->dateTime());
}

void OptionalDateEdit::SetValue(std::optional<double> localOle) {
  updating_ = true;
  has_->setChecked(localOle.has_value());
  if (localOle) edit_->setDateTime(DateTimeFromOle(*localOle));
  UpdateEnabled();
  updating_ = false;
}

void OptionalDateEdit::UpdateEnabled() { edit_->setEnabled(has_->isChecked()); }

}  // namespace edit_ui
