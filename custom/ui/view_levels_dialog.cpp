/*
 * Shows a ViewLevelsEditor as kLevelCount rows, each pairing a field list with an
 * ascending/descending list, bound to consecutive control ids. A field change goes to the model,
 * and Refresh then rebuilds every row's items, selection and enabled state from the model. An
 * order change only updates the model. OK lets the model build its result and always closes the
 * dialog.
 */
#include "custom/ui/view_levels_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "custom/ui/view_ui_text.h"

namespace custom_ui {

namespace ids = custom::view_levels;

ViewLevelsDialog::ViewLevelsDialog(custom::ViewLevelsEditor& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(Q(model_.Title()));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Q(ids::kFieldsHeading), this), 0, 0);
  grid->addWidget(new QLabel(Q(ids::kOrderHeading), this), 0, 1);
  for (int level = 0; level < ids::kLevelCount; ++level) {
    auto* field = new QComboBox(this);
    // The field list of level n gets id kFirstFieldList + n, and its order list kFirstOrderList +
    // n, so a host or test can find row n by id.
    Bind(field, ids::kFirstFieldList + level);
    field->setMinimumWidth(200);
    auto* order = new QComboBox(this);
    Bind(order, ids::kFirstOrderList + level);
    // Item 0 is ascending and item 1 descending; this matches the index == 1 test below and
    // Refresh's descending ? 1 : 0.
    order->addItems({Q(ids::kAscending), Q(ids::kDescending)});
    grid->addWidget(field, level + 1, 0);
    grid->addWidget(order, level + 1, 1);
    fields_[static_cast<std::size_t>(level)] = field;
    orders_[static_cast<std::size_t>(level)] = order;
    connect(field, &QComboBox::currentIndexChanged, this, [this, level](int index) {
      // Refresh clears and refills the field lists, which fires this signal; the flag keeps those
      // changes from reaching the model.
      if (refreshing_) return;
      model_.SelectField(level, index);
      Refresh();
    });
    connect(order, &QComboBox::currentIndexChanged, this, [this, level](int index) {
      if (!refreshing_) model_.SelectOrder(level, index == 1);
    });
  }
  grid->setColumnStretch(0, 1);
  layout->addLayout(grid);
  layout->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  Refresh();
}

void ViewLevelsDialog::Refresh() {
  refreshing_ = true;
  for (int level = 0; level < ids::kLevelCount; ++level) {
    const custom::ViewLevelsEditor::Level& at = model_.At(level);
    QComboBox* field = fields_[static_cast<std::size_t>(level)];
    // Clearing and refilling fires currentIndexChanged, including -1 after clear; all of these are
    // muted by refreshing_.
    field->clear();
    for (const std::string& name : at.fields) field->addItem(Q(name));
    field->setCurrentIndex(at.field);
    field->setEnabled(at.enabled);
    QComboBox* order = orders_[static_cast<std::size_t>(level)];
    order->setCurrentIndex(at.descending ? 1 : 0);
    order->setEnabled(at.enabled);
  }
  refreshing_ = false;
}

void ViewLevelsDialog::accept() {
  model_.OnOK();
  // The model's OnOK returns no verdict here, so the dialog closes unconditionally.
  QDialog::accept();
}

}  // namespace custom_ui
