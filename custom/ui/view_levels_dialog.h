#pragma once
// The View Sort and View Grouping dialogs on screen: four rows of a field
// list and an order list under the headings "Fields:" and "Order:". The
// rules are the model's (custom/view_edit_levels.h).

#include <QDialog>
#include <array>

#include "custom/view_edit_levels.h"

class QComboBox;

namespace custom_ui {

class ViewLevelsDialog : public QDialog {
  Q_OBJECT
 public:
  // Drives `model` (not owned); on OK the model holds the new text.
  explicit ViewLevelsDialog(custom::ViewLevelsEditor& model, QWidget* parent = nullptr);

  QComboBox* FieldList(int level) const { return fields_.at(static_cast<std::size_t>(level)); }
  QComboBox* OrderList(int level) const { return orders_.at(static_cast<std::size_t>(level)); }

  void accept() override;

 private:
  void Refresh();

  custom::ViewLevelsEditor& model_;
  std::array<QComboBox*, custom::view_levels::kLevelCount> fields_{};
  std::array<QComboBox*, custom::view_levels::kLevelCount> orders_{};
  bool refreshing_ = false;
};

}  // namespace custom_ui
