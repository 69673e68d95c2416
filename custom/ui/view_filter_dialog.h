#pragma once
// The View Filter dialog on screen: the "Simple" tab with one drop-down list
// per condition, and the "Filter" tab with the simple text (read-only) and
// the additional expression. The rules are the model's
// (custom/view_filter_model.h); OK checks the filter against the issue table
// of the given session.

#include <QDialog>
#include <map>

#include "custom/view_filter_model.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace custom_ui {

inline constexpr std::string_view kViewFilterTitle = "View Filter";

class ViewFilterDialog : public QDialog {
  Q_OBJECT
 public:
  // Drives `model` (not owned, already loaded with the stored filter); OK
  // checks the filter with `codeBase` (may be null: stored unchecked).
  ViewFilterDialog(custom::ViewFilterModel& model, CODE4* codeBase, QWidget* parent = nullptr);

  QComboBox* Combo(custom::FilterControl control) const { return combos_.at(control); }
  QLineEdit* TextValue() const { return textValue_; }
  QDateEdit* DateEdit() const { return date_; }
  QPlainTextEdit* SimpleText() const { return simple_; }
  QPlainTextEdit* AdditionalText() const { return additional_; }
  QTabWidget* Tabs() const { return tabs_; }

  void accept() override;

 private:
  QWidget* BuildSimpleTab();
  QWidget* BuildFilterTab();
  void Refresh();

  custom::ViewFilterModel& model_;
  CODE4* codeBase_;
  std::map<custom::FilterControl, QComboBox*> combos_;
  QLineEdit* textValue_ = nullptr;
  QDateEdit* date_ = nullptr;
  QPlainTextEdit* simple_ = nullptr;
  QPlainTextEdit* additional_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace custom_ui
