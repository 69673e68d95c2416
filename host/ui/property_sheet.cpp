/*
 * Builds a tabbed dialog whose OK and Apply buttons both run Apply(). Apply() asks each page, in
 * tab order, to store its values and stops at the first page that refuses. Pages enable Apply
 * through their modified signal, and a successful Apply click disables it again.
 */
#include "host/ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace host::ui {

CPropertyPage::CPropertyPage(const QString& title, QWidget* parent) : QWidget(parent) { setWindowTitle(title); }

void CPropertyPage::SetModified(bool changed) { emit modified(changed); }

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  apply_ = buttons->button(QDialogButtonBox::Apply);
  // Apply starts disabled until some page reports a change.
  apply_->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] {
    // When a page refused, the button stays enabled so the user can correct the page and retry.
    if (Apply()) apply_->setEnabled(false);
  });
  layout->addWidget(buttons);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  tabs_->addTab(page, page->windowTitle());
  connect(page, &CPropertyPage::modified, this, [this](bool changed) {
    // modified(false) is ignored; only a successful Apply click disables the button again.
    if (changed) apply_->setEnabled(true);
  });
}

int CPropertySheet::GetPageCount() const { return tabs_->count(); }

// Null when the index is out of range or the tab holds a widget that is not a CPropertyPage.
CPropertyPage* CPropertySheet::GetPage(int index) const { return qobject_cast<CPropertyPage*>(tabs_->widget(index)); }

void CPropertySheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

int CPropertySheet::GetActiveIndex() const { return tabs_->currentIndex(); }

bool CPropertySheet::Apply() {
  for (int i = 0; i < GetPageCount(); ++i) {
    // Pages after a refusing page are not asked, so the pages before it may already have stored
    // their values.
    if (!GetPage(i)->OnApply()) {
      SetActivePage(i);
      return false;
    }
  }
  return true;
}

void CPropertySheet::accept() {
  if (Apply()) QDialog::accept();
}

}  // namespace host::ui
