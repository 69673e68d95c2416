#include "grid/ui/find_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "grid/browse.h"

namespace grid::ui {

FindDialog::FindDialog(CBrowse& grid, QWidget* parent) : QDialog(parent), grid_(grid) {
  setWindowTitle(tr("Find"));
  text_ = new QLineEdit(this);
  up_ = new QRadioButton(tr("&Up"), this);
  down_ = new QRadioButton(tr("&Down"), this);
  down_->setChecked(true);
  auto* direction = new QGroupBox(tr("Direction"), this);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(up_);
  directionLayout->addWidget(down_);
  status_ = new QLabel(this);

  auto* buttons = new QDialogButtonBox(this);
  next_ = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
  next_->setDefault(true);
  next_->setEnabled(false);
  buttons->addButton(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(next_, &QPushButton::clicked, this, &FindDialog::FindNext);
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
    next_->setEnabled(!text.isEmpty());
    status_->clear();
  });

  auto* form = new QFormLayout;
  form->addRow(tr("Fi&nd what:"), text_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(direction);
  layout->addWidget(status_);
  layout->addWidget(buttons);
}

QString FindDialog::Status() const { return status_->text(); }

bool FindDialog::FindNext() {
  const QString text = text_->text();
  if (text.isEmpty()) return false;
  if (grid_.FindNext(text.toStdString(), !up_->isChecked()) == kNoRow) {
    status_->setText(tr("Cannot find \"%1\".").arg(text));
    return false;
  }
  status_->clear();
  return true;
}

}  // namespace grid::ui
