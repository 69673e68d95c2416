/*
 * Builds the type editor window over a CKXTaskTypeEdit model, and the model is its only state.
 * Each box and check box writes into the model as the user changes it, and Redraw then reads back
 * from the model which controls are enabled. OK goes to the model's OnOK. The dialog closes only
 * on Closed; otherwise it stays open, and on StayOnId it puts the focus back in the Id box.
 */
#include "custom/ui/type_edit_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "custom/type_dialog_texts.h"

namespace custom_ui {
namespace {

using namespace type_dialog;

// Uses the view's explicit size, so the text need not be null-terminated.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

TypeEditDialog::TypeEditDialog(custom::CKXTaskTypeEdit& editor, custom::TypeLayoutEditor* layoutSheet,
                               QWidget* parent)
    : QDialog(parent),
      editor_(editor),
      layoutSheet_(layoutSheet),
      id_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      layout_(new QPushButton(Q(kLayoutCaption), this)) {
  // The title is read once here and does not follow later changes in the model.
  setWindowTitle(Q(editor.Title()));
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft);
  id_->setMaxLength(kIdMaxLength);
  // Sized to four W characters plus 16 px, not to the maximum id length.
  id_->setMaximumWidth(fontMetrics().horizontalAdvance("WWWW") + 16);
  // Both texts are set before the textChanged connections below, so filling them does not write
  // back into the model.
  id_->setText(Q(editor.GetId()));
  name_->setText(Q(editor.GetName()));
  name_->setMinimumWidth(240);
  form->addRow(Q(kIdLabel), id_);
  form->addRow(Q(kNameLabel), name_);

  // The flags: each Allow Overwrite beside the flag it unlocks.
  auto* flags = new QGridLayout;
  flags->setColumnStretch(2, 1);
  // Each box starts from the model's flag and writes every toggle back under its id. The inner
  // lambda copies the id because addCheck's parameter ends with the call. checks_ lets Redraw and
  // Check find the box by its control id.
  auto addCheck = [&](int id, std::string_view caption, int row, int column) {
    auto* box = new QCheckBox(Q(caption), this);
    box->setChecked(editor.GetCheck(id));
    // A toggle only updates the model; only an Id edit calls Redraw.
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { editor_.SetCheck(id, on); });
    flags->addWidget(box, row, column);
    checks_.emplace_back(id, box);
  };
  addCheck(kRollForwardCheck, kRollForwardCaption, 0, 0);
  addCheck(kAllowRollForwardCheck, kAllowOverwriteCaption, 0, 1);
  addCheck(kRetainCheck, kRetainCaption, 1, 0);
  addCheck(kAllowRetainCheck, kAllowOverwriteCaption, 1, 1);
  // Review Note has no Allow Overwrite partner, so row 2, column 1 stays empty.
  addCheck(kReviewNoteCheck, kReviewNoteCaption, 2, 0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Kept so that Redraw can set OK's enabled state from the model's kOkButton.
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &TypeEditDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TypeEditDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(layout_);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  // Hidden without a layout sheet; the click handler also checks for null.
  layout_->setVisible(layoutSheet_ != nullptr);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(form);
  outer->addSpacing(6);
  outer->addLayout(flags);
  outer->addStretch(1);
  outer->addLayout(bottom);

  // After each id edit, Redraw re-reads the enabled state of every control, OK included.
  connect(id_, &QLineEdit::textChanged, this, [this](const QString& text) {
    editor_.SetId(text.toStdString());
    Redraw();
  });
  connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { editor_.SetName(text.toStdString()); });
  connect(layout_, &QPushButton::clicked, this, [this] {
    if (layoutSheet_) editor_.OnLayout(*layoutSheet_);
  });
  // Must come after every widget exists, because Redraw uses ok_ and layout_.
  Redraw();
}

void TypeEditDialog::Redraw() {
  id_->setEnabled(editor_.IsEnabled(kIdEdit));
  name_->setEnabled(editor_.IsEnabled(kNameEdit));
  for (auto& [id, box] : checks_) box->setEnabled(editor_.IsEnabled(id));
  layout_->setEnabled(editor_.IsEnabled(kLayoutButton));
  ok_->setEnabled(editor_.IsEnabled(kOkButton));
}

// Searches the five recorded boxes in a line; null for any id that is not a check box.
QCheckBox* TypeEditDialog::Check(int controlId) const {
  for (const auto& [id, box] : checks_) {
    if (id == controlId) return box;
  }
  return nullptr;
}

QWidget* TypeEditDialog::Control(int controlId) const {
  switch (controlId) {
    case kIdEdit: return id_;
    case kNameEdit: return name_;
    case kLayoutButton: return layout_;
    case kOkButton: return ok_;
    // Any id that is neither named above nor a check box gives null.
    default: return Check(controlId);
  }
}

void TypeEditDialog::accept() {
  // On Closed the dialog closes. On StayOnId it stays open with the whole id selected for
  // retyping. On Stay it stays open with nothing changed.
  switch (editor_.OnOK()) {
    case custom::CKXTaskTypeEdit::OkResult::Closed:
      QDialog::accept();
      break;
    case custom::CKXTaskTypeEdit::OkResult::StayOnId:
      id_->setFocus();
      id_->selectAll();
      break;
    case custom::CKXTaskTypeEdit::OkResult::Stay:
      break;
  }
}

}  // namespace custom_ui
