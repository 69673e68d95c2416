/*
 * Shows a CKXTaskViews model as a check list of views with side buttons, a context menu, and OK
 * and Cancel. Each button, menu command and double-click calls the model, beeps when the model
 * returns false, and then Refresh rebuilds the whole list from the model's lines and selection.
 * User selection and check changes go to Select and SetChecked, and the refreshing_ flag keeps
 * Refresh's own rebuild from feeding back into them. Double-clicks and context menus are caught by
 * an event filter on the list's viewport.
 */
#include "custom/ui/views_dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "custom/ui/view_ui_text.h"

namespace custom_ui {

namespace ids = custom::views_dialog;
using custom::CKXTaskViews;

IssueViewsDialog::IssueViewsDialog(CKXTaskViews& model, QWidget* parent)
    : QDialog(parent), model_(model), list_(new QListWidget(this)) {
  setWindowTitle(Q(ids::kTitle));
  Bind(list_, ids::kViewList);
  list_->setMinimumSize(280, 240);
  list_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Mouse and context-menu events arrive at the viewport rather than the list widget itself, so
  // the viewport is the object the filter watches.
  list_->viewport()->installEventFilter(this);

  auto* side = new QVBoxLayout;
  struct ButtonRow {
    std::string_view caption;
    int id;
    bool (CKXTaskViews::*action)();
  };
  const ButtonRow rows[] = {{ids::kNewCaption, ids::kNewButton, &CKXTaskViews::OnNew},
                            {ids::kEditCaption, ids::kEditButton, &CKXTaskViews::OnEdit},
                            {ids::kCopyCaption, ids::kCopyButton, &CKXTaskViews::OnCopy},
                            {ids::kDeleteCaption, ids::kDeleteButton, &CKXTaskViews::OnDelete},
                            {ids::kDefaultsCaption, ids::kDefaultsButton, &CKXTaskViews::OnDefaults}};
  for (const ButtonRow& row : rows) {
    auto* button = new QPushButton(Q(row.caption), this);
    Bind(button, row.id);
    // Keeps Enter on the dialog's OK button instead of whichever side button last had focus.
    button->setAutoDefault(false);
    side->addWidget(button);
    // The member pointer is captured by value; e.g. Delete calls OnDelete through Run and then
    // refreshes.
    const auto action = row.action;
    connect(button, &QPushButton::clicked, this, [this, action] { Run(action); });
  }
  side->addStretch(1);
  auto* body = new QHBoxLayout;
  body->addWidget(list_, 1);
  body->addLayout(side);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!refreshing_) model_.Select(row);
  });
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // The row is taken from the item because clicking a check box need not change the current row.
    if (!refreshing_) model_.SetChecked(list_->row(item), item->checkState() == Qt::Checked);
  });
  Refresh();
}

void IssueViewsDialog::Run(bool (CKXTaskViews::*action)()) {
  // A false result means the model refused the action; the user only hears a beep, and Refresh
  // runs either way.
  if (!(model_.*action)()) QApplication::beep();
  Refresh();
}

void IssueViewsDialog::Refresh() {
  refreshing_ = true;
  // The list is rebuilt rather than patched, so the rows always follow the model's order; each
  // item keeps its line's data under UserRole as an unsigned 64-bit value.
  list_->clear();
  for (const CKXTaskViews::Line& line : model_.Lines()) {
    auto* item = new QListWidgetItem(Q(line.text), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, static_cast<qulonglong>(line.data));
  }
  list_->setCurrentRow(model_.Selection());
  // Row -1 means no selection; clearing the selection removes any highlight left from the rebuild.
  if (model_.Selection() < 0) list_->clearSelection();
  refreshing_ = false;
}

std::unique_ptr<QMenu> IssueViewsDialog::MakeContextMenu(const QPoint& position) {
  QListWidgetItem* item = list_->itemAt(position);
  // A click outside any item passes -1. The model may change its selection, so Refresh runs before
  // the menu is built.
  const CKXTaskViews::ContextMenu context = model_.OnContextMenu(item ? list_->row(item) : -1);
  Refresh();
  auto menu = std::make_unique<QMenu>(this);
  menu->setProperty("controlId", ids::kContextMenu);
  struct Entry {
    std::string_view caption;
    int command;
    bool forLine;
  };
  const Entry entries[] = {{ids::kMenuNewCaption, ids::kNewCommand, false},
                           {ids::kMenuEditCaption, ids::kEditCommand, true},
                           {ids::kMenuCopyCaption, ids::kCopyCommand, true},
                           {ids::kMenuDeleteCaption, ids::kDeleteCommand, true},
                           {ids::kMenuDefaultsCaption, ids::kDefaultsCommand, false}};
  for (const Entry& entry : entries) {
    const int command = entry.command;
    QAction* action = menu->addAction(Q(entry.caption), this, [this, command] {
      if (!model_.OnCommand(command)) QApplication::beep();
      Refresh();
    });
    action->setData(command);
    // Edit, Copy and Delete act on a line and follow the model's lineCommandsEnabled; New and
    // Defaults are always enabled.
    action->setEnabled(!entry.forLine || context.lineCommandsEnabled);
    // The model's default command becomes the menu's default action.
    if (command == context.defaultCommand) menu->setDefaultAction(action);
  }
  return menu;
}

bool IssueViewsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      QListWidgetItem* item = list_->itemAt(at);
      if (!model_.OnDoubleClick(item ? list_->row(item) : -1)) QApplication::beep();
      Refresh();
      // Returning true consumes the event, so the list does not also handle the double-click.
      return true;
    }
    if (event->type() == QEvent::ContextMenu) {
      auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      std::unique_ptr<QMenu> menu = MakeContextMenu(menuEvent->pos());
      // The menu runs modally at the screen position and is deleted when the unique_ptr goes out
      // of scope.
      menu->exec(menuEvent->globalPos());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void IssueViewsDialog::accept() {
  // A refused OK leaves the dialog open.
  if (model_.OnOK()) QDialog::accept();
}

}  // namespace custom_ui
