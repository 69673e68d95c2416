/*
 * Edits a view over a CKXTaskViewEdit model: its name, id, shared flag and four values. The four
 * value rows come from one table. Each row has a button that runs the model with `editors` and a
 * read-only box showing the model's value. Typed name and id go to the model as they are edited,
 * and Refresh pulls everything back from the model. OK asks the model; when it refuses, the dialog
 * stays open, redraws and focuses the control the model names.
 */
#include "custom/ui/view_edit_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "custom/ui/view_ui_text.h"

namespace custom_ui {

namespace ids = custom::view_edit;
using custom::ViewValue;

namespace {

// One value line: which value it is, the button caption, and the control ids for the button and
// its text box.
struct ValueRow {
  ViewValue which;
  std::string_view caption;
  int button;
  int text;
};
constexpr ValueRow kValueRows[] = {
    {ViewValue::Filter, ids::kFilterCaption, ids::kFilterButton, ids::kFilterText},
    {ViewValue::Grouping, ids::kGroupingCaption, ids::kGroupingButton, ids::kGroupingText},
    {ViewValue::Sort, ids::kSortCaption, ids::kSortButton, ids::kSortText},
    {ViewValue::Columns, ids::kColumnsCaption, ids::kColumnsButton, ids::kColumnsText},
};

}  // namespace

ViewEditDialog::ViewEditDialog(custom::CKXTaskViewEdit& model, custom::ViewValueEditors& editors, QWidget* parent)
    : QDialog(parent), model_(model), editors_(editors), name_(new QLineEdit(this)), id_(new QLineEdit(this)),
      shared_(new QCheckBox(Q(ids::kSharedCaption), this)) {
  setWindowTitle(Q(model_.Title()));
  Bind(name_, ids::kNameEdit);
  Bind(id_, ids::kIdEdit);
  Bind(shared_, ids::kSharedCheck);
  // Both boxes are capped at kViewTextLimit, cast because setMaxLength takes an int.
  for (QLineEdit* edit : {name_, id_}) edit->setMaxLength(static_cast<int>(custom::kViewTextLimit));

  auto* grid = new QGridLayout;
  auto* nameLabel = new QLabel(Q(ids::kNameCaption), this);
  nameLabel->setBuddy(name_);
  auto* idLabel = new QLabel(Q(ids::kIdCaption), this);
  idLabel->setBuddy(id_);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(idLabel, 1, 0);
  grid->addWidget(id_, 1, 1);
  grid->addWidget(shared_, 2, 1);
  // Row 3 is an empty 8 px gap, and the value rows start at row 4.
  grid->setRowMinimumHeight(3, 8);
  int row = 4;
  for (const ValueRow& value : kValueRows) {
    auto* button = new QPushButton(Q(value.caption), this);
    Bind(button, value.button);
    button->setAutoDefault(false);
    auto* text = new QLineEdit(this);
    Bind(text, value.text);
    // Read-only: a value changes only through its button, and Refresh writes the box.
    text->setReadOnly(true);
    text->setMinimumWidth(360);
    grid->addWidget(button, row, 0);
    grid->addWidget(text, row, 1);
    ++row;
    // Keyed by ViewValue, so Refresh and accept can find a row by its value.
    values_[value.which] = text;
    buttons_[value.which] = button;
    const ViewValue which = value.which;
    connect(button, &QPushButton::clicked, this, [this, which] {
      // Redraws only when OnValueButton returns true.
      if (model_.OnValueButton(which, editors_)) Refresh();
    });
  }
  grid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Only the user's own edits reach the model: textEdited is not raised by
  // setText, so the automatic id shown below does not end automatic ids.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.OnNameChanged(S(text));
    // Shows the id as the model now holds it after the name change.
    id_->setText(Q(model_.Id()));
  });
  connect(id_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.OnIdChanged(S(text)); });
  // Programmatic setChecked would also raise toggled; Refresh blocks it.
  connect(shared_, &QCheckBox::toggled, this, [this](bool checked) { model_.OnSharedChanged(checked); });
  Refresh();
  // The focus starts in the name box.
  name_->setFocus();
}

void ViewEditDialog::Refresh() {
  // setText does not raise textEdited, so Refresh never calls OnNameChanged or OnIdChanged.
  name_->setText(Q(model_.Name()));
  id_->setText(Q(model_.Id()));
  // Blocks toggled for the rest of Refresh, so restoring the box does not call OnSharedChanged.
  const QSignalBlocker block(shared_);
  shared_->setChecked(model_.Shared());
  for (const auto& [which, text] : values_) {
    text->setText(Q(model_.Value(which)));
    // Moves the cursor to the start, so a long value shows from its beginning.
    text->setCursorPosition(0);
  }
}

void ViewEditDialog::accept() {
  if (model_.OnOK()) {
    QDialog::accept();
    return;
  }
  Refresh();
  // The Id box gets its text selected for retyping, and Columns focuses its button. Every other
  // control id falls back to the name box.
  switch (model_.FocusControl()) {
    case ids::kIdEdit:
      id_->setFocus();
      id_->selectAll();
      break;
    case ids::kSharedCheck: shared_->setFocus(); break;
    case ids::kColumnsButton: buttons_.at(ViewValue::Columns)->setFocus(); break;
    default: name_->setFocus(); break;
  }
}

}  // namespace custom_ui
