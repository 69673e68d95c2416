/*
 * Shows the deleted issues of a client file in a two-column list and restores the selected ones.
 * Fill rebuilds the list from ListDeletedIssues and stores each issue's record number under
 * kRecordRole. RestoreSelected hands those record numbers to RestoreDeletedIssue and counts
 * successes in restored_. It then refills the list and reports any outcome texts in one message
 * box.
 */
#include "window/ui/deleted_issues_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "host/host_services.h"
#include "window/issue_restore.h"

namespace window_ui {
namespace {
// The record number rides in column 0 under this role, so restoring does not depend on the shown
// number or the row order.
constexpr int kRecordRole = Qt::UserRole + 1;
}

DeletedIssuesDialog::DeletedIssuesDialog(DATA4* issues, QWidget* parent) : QDialog(parent), issues_(issues) {
  setWindowTitle("Deleted Issues");
  setObjectName("deletedIssuesDialog");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Deleted issues that you may restore:", this));
  list_ = new QTreeWidget(this);
  list_->setObjectName("deletedIssuesList");
  list_->setHeaderLabels({"Number", "Subject"});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->header()->setStretchLastSection(true);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  restore_ = buttons->addButton("&Restore", QDialogButtonBox::ActionRole);
  restore_->setObjectName("restoreButton");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(restore_, &QPushButton::clicked, this, &DeletedIssuesDialog::RestoreSelected);
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this] { restore_->setEnabled(!list_->selectedItems().isEmpty()); });
  // Activating an item restores the whole selection, not only that item.
  connect(list_, &QTreeWidget::itemActivated, this, &DeletedIssuesDialog::RestoreSelected);
  resize(520, 360);
  Fill();
}

void DeletedIssuesDialog::Fill() {
  list_->clear();
  for (const issue_restore::DeletedIssue& issue : issue_restore::ListDeletedIssues(issues_)) {
    auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(issue.number), QString::fromStdString(issue.subject)});
    item->setData(0, kRecordRole, static_cast<qlonglong>(issue.record));
  }
  list_->resizeColumnToContents(0);
  // Making the first row current selects it, so Restore starts enabled whenever there is something
  // to restore.
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  restore_->setEnabled(!list_->selectedItems().isEmpty());
}

void DeletedIssuesDialog::RestoreSelected() {
  QString refusals;
  for (QTreeWidgetItem* item : list_->selectedItems()) {
    const long record = static_cast<long>(item->data(0, kRecordRole).toLongLong());
    const std::string outcome = issue_restore::RestoreDeletedIssue(issues_, record);
    // An empty outcome, or one starting with "restored", counts as restored. Any non-empty text,
    // even a "restored" note, is also listed in the message.
    if (outcome.empty() || outcome.rfind("restored", 0) == 0) ++restored_;
    if (!outcome.empty()) refusals += "\n" + item->text(0) + ": " + QString::fromStdString(outcome);
  }
  // The list is refilled before the message, so it already shows the file as it is after the
  // restores.
  Fill();
  if (!refusals.isEmpty())
    host::KXMessageBox(("Not every issue was restored:" + refusals).toStdString(), host::MB_OK | host::MB_ICONEXCLAMATION);
}

}  // namespace window_ui
