#pragma once
// A date (or date and time) picker that may hold no date: a check box in
// front of the picker says whether it holds one.

#include <optional>

#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace edit_ui {

class OptionalDateEdit : public QWidget {
  Q_OBJECT
 public:
  // `withTime`: the picker shows the time as well.
  explicit OptionalDateEdit(bool withTime, QWidget* parent = nullptr);

  // The local OLE day count, or nullopt for no date.
  std::optional<double> Value() const;
  void SetValue(std::optional<double> localOle);

 signals:
  // The user changed the date or the check box.
  void Changed();

 private:
  void UpdateEnabled();

  QCheckBox* has_;
  QDateTimeEdit* edit_;
  bool updating_ = false;
};

// OLE day count <-> QDateTime (local, whole seconds).
QDateTime DateTimeFromOle(double ole);
double OleFromDateTime(const QDateTime& when);

}  // namespace edit_ui
