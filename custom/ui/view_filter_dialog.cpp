/*
 * Builds the View Filter dialog over a ViewFilterModel: a Simple tab of drop-down lists, a text
 * box and a date, and a Filter tab with the model's simple filter text (read-only) above an
 * editable additional expression. Every user edit goes to the model, and Refresh then copies the
 * model's selections, text, date and enabled states back into the widgets. The refreshing_ flag
 * stops those programmatic changes from echoing back into the model. Showing the Filter tab
 * rebuilds the simple text, and OK stores the additional text before the model checks the filter.
 */
#include "custom/ui/view_filter_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "custom/ui/view_ui_text.h"

namespace custom_ui {

using custom::FilterControl;

namespace {

// Dates travel as OLE day counts: day 0 is 30 December 1899.
const QDate kOleEpoch(1899, 12, 30);
QDate ToQDate(double ole) { return kOleEpoch.addDays(static_cast<qint64>(ole)); }
double FromQDate(const QDate& date) { return static_cast<double>(kOleEpoch.daysTo(date)); }

struct Row {
  FilterControl control;
  const char* label;
};
// Each entry becomes one form row, in this order, between the Text row and the Date row; the
// ampersand marks the row's mnemonic letter.
constexpr Row kRows[] = {
    {FilterControl::Type, "T&ype:"},          {FilterControl::Priority, "&Priority:"},
    {FilterControl::Status, "S&tatus:"},       {FilterControl::Cleared, "C&leared:"},
    {FilterControl::Document, "&Document:"},   {FilterControl::CreatedBy, "Created &By:"},
    {FilterControl::AssignedTo, "&Assigned To:"}, {FilterControl::CompletedBy, "Co&mpleted By:"},
    {FilterControl::ClearedBy, "Clea&red By:"},
};

// A label whose mnemonic focuses `buddy` (rows whose field is a layout).
QLabel* Buddy(const char* text, QWidget* buddy) {
  // The label gets the buddy's parent, so it lives on the same page as the combo its mnemonic
  // focuses.
  auto* label = new QLabel(text, buddy->parentWidget());
  label->setBuddy(buddy);
  return label;
}

}  // namespace

ViewFilterDialog::ViewFilterDialog(custom::ViewFilterModel& model, CODE4* codeBase, QWidget* parent)
    : QDialog(parent), model_(model), codeBase_(codeBase) {
  setWindowTitle(Q(kViewFilterTitle));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(BuildSimpleTab(), "Simple");
  tabs_->addTab(BuildFilterTab(), "Filter");
  // Index 1 is the Filter tab, the second one added; its simple text is rebuilt from the model's
  // current selections each time that tab is shown, so it reflects the latest Simple tab choices.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index != 1) return;
    simple_->setPlainText(Q(model_.BuildSimpleFilter()));
    additional_->setFocus();
  });
  layout->addWidget(tabs_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Fills the widgets from the model, which was loaded with the stored filter before the dialog
  // was made.
  Refresh();
}

QWidget* ViewFilterDialog::BuildSimpleTab() {
  auto* page = new QWidget(tabs_);
  auto* form = new QFormLayout(page);
  // A combo's items are filled from the model only here; Refresh later sets just the selection, so
  // the model's selection index must point into this same item list.
  const auto makeCombo = [this, page](FilterControl control) {
    auto* combo = new QComboBox(page);
    for (const custom::ComboItem& item : model_.Combo(control).items) combo->addItem(Q(item.text));
    combo->setMinimumWidth(220);
    combos_[control] = combo;
    connect(combo, &QComboBox::currentIndexChanged, this, [this, control](int index) {
      // An index below zero comes from an emptied combo; the flag skips the changes that Refresh
      // makes itself.
      if (refreshing_ || index < 0) return;
      // The text and time field choices go through the model's own selectors; the other combos
      // only set their selection. The Refresh after any change shows whatever the model altered,
      // such as the enabled state of the text value or the date.
      if (control == FilterControl::TextField) model_.SelectTextField(index);
      else if (control == FilterControl::TimeField) model_.SelectTimeField(index);
      else model_.Combo(control).selection = index;
      Refresh();
    });
    return combo;
  };

  auto* textRow = new QHBoxLayout;
  textRow->addWidget(makeCombo(FilterControl::TextField));
  textValue_ = new QLineEdit(page);
  // textEdited fires only on user typing, not on Refresh's setText, so this handler needs no
  // refreshing_ check.
  connect(textValue_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetTextValue(S(text)); });
  textRow->addWidget(textValue_, 1);
  form->addRow(Buddy("&Text:", combos_.at(FilterControl::TextField)), textRow);
  for (const Row& row : kRows) form->addRow(row.label, makeCombo(row.control));

  auto* timeRow = new QHBoxLayout;
  timeRow->addWidget(makeCombo(FilterControl::TimeField));
  timeRow->addWidget(makeCombo(FilterControl::TimeOperator));
  date_ = new QDateEdit(page);
  date_->setCalendarPopup(true);
  connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
    // dateChanged also fires on Refresh's setDate, which is why this one checks the flag.
    if (!refreshing_) model_.SetDate(FromQDate(date));
  });
  timeRow->addWidget(date_);
  form->addRow(Buddy("Da&te:", combos_.at(FilterControl::TimeField)), timeRow);
  return page;
}

QWidget* ViewFilterDialog::BuildFilterTab() {
  auto* page = new QWidget(tabs_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Simple filter:", page));
  simple_ = new QPlainTextEdit(page);
  simple_->setReadOnly(true);
  // Both boxes stay small enough that the Simple tab sets the dialog's size.
  simple_->setMaximumHeight(90);
  layout->addWidget(simple_, 1);
  auto* label = new QLabel("&Additional filter:", page);
  additional_ = new QPlainTextEdit(page);
  // The additional expression is set only here and read back only in accept; Refresh never touches
  // it.
  additional_->setPlainText(Q(model_.Additional()));
  additional_->setMaximumHeight(140);
  label->setBuddy(additional_);
  layout->addWidget(label);
  layout->addWidget(additional_, 1);
  return page;
}

void ViewFilterDialog::Refresh() {
  refreshing_ = true;
  for (const auto& [control, combo] : combos_) {
    const custom::ComboState& state = model_.Combo(control);
    combo->setCurrentIndex(state.selection);
  }
  textValue_->setText(Q(model_.TextValue()));
  textValue_->setEnabled(model_.TextValueEnabled());
  // The time operator and the date share the model's date-enabled state.
  combos_.at(FilterControl::TimeOperator)->setEnabled(model_.DateEnabled());
  date_->setDate(ToQDate(model_.Date()));
  date_->setEnabled(model_.DateEnabled());
  refreshing_ = false;
}

void ViewFilterDialog::accept() {
  // Stored first so the model's OK sees the text as typed; if OnOK refuses, the dialog stays open
  // with the user's edits intact.
  model_.SetAdditional(S(additional_->toPlainText()));
  if (model_.OnOK(codeBase_)) QDialog::accept();
}

}  // namespace custom_ui
