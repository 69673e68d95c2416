#include "history/ui/issue_history_view.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include "history/history_table.h"

namespace history_ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Shown(std::string text) {
  constexpr std::size_t kShown = 80;
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  QString shown = Q(text);
  if (shown.size() > static_cast<int>(kShown)) shown = shown.left(kShown) + QString::fromUtf8("\u2026");
  return "\"" + shown + "\"";
}

QString When(const std::string& at) {
  QString text = Q(at);
  text.replace('T', ' ');
  if (text.endsWith('Z')) text = text.left(text.size() - 1) + " UTC";
  return text;
}

}  // namespace

IssueHistoryView::IssueHistoryView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("issueHistory");
  setColumnCount(4);
  setHeaderLabels({"When", "Who", "What", "Changes"});
  setRootIsDecorated(false);
  setAlternatingRowColors(true);
  setWordWrap(true);
  header()->setStretchLastSection(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void IssueHistoryView::ShowIssue(DATA4* issues, const std::string& kxguid) {
  clear();
  for (const history::Entry& entry : history::IssueEntries(issues, kxguid)) {
    QStringList changes;
    for (const history::FieldChange& change : entry.changes)
      changes << Q(change.field) + ": " + Shown(change.before) + QString::fromUtf8(" \u2192 ") + Shown(change.after);
    QString what = Q(entry.action);
    if (!entry.origin.empty()) what += " (from " + Q(entry.origin) + ")";
    auto* item = new QTreeWidgetItem(this, {When(entry.at), Q(entry.user), what, changes.join('\n')});
    item->setToolTip(3, changes.join('\n'));
  }
  if (topLevelItemCount() == 0) new QTreeWidgetItem(this, {QString(), QString(), "no history yet", QString()});
  for (int column = 0; column < 3; ++column) resizeColumnToContents(column);
}

std::unique_ptr<QDialog> MakeIssueHistoryDialog(DATA4* issues, const std::string& kxguid, const std::string& number,
                                                QWidget* parent) {
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setObjectName("issueHistoryDialog");
  dialog->setWindowTitle("Issue History - " + Q(number));
  auto* layout = new QVBoxLayout(dialog.get());
  auto* view = new IssueHistoryView(dialog.get());
  view->ShowIssue(issues, kxguid);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog.get());
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  layout->addWidget(buttons);
  dialog->resize(720, 420);
  return dialog;
}

}  // namespace history_ui
