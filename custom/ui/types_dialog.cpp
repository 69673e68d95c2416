/*
 * Shows the Issue Types list over a CKXTaskTypes model and serves as its TypesDialogUi, so the
 * model can run the type editor and beep through this window. Buttons, context-menu entries and
 * double clicks each call the model. Each such call is followed by Refill, which rebuilds the list
 * from the model's rows and selection. The model owns the selection: user changes are reported to
 * it, and the refilling_ flag keeps Refill's own changes from echoing back. OK closes only when
 * the model's OnOK accepts.
 */
#include "custom/ui/types_dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "custom/type_dialog_texts.h"
#include "custom/ui/type_edit_dialog.h"

namespace custom_ui {
namespace {

using namespace type_dialog;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

TypesDialog::TypesDialog(custom::CKXTaskTypes& model, custom::TypeLayoutEditor* layoutSheet, QWidget* parent)
    : QDialog(parent), model_(model), layoutSheet_(layoutSheet), list_(new QTreeWidget(this)) {
  setWindowTitle(Q(kTypesTitle));
  list_->setColumnCount(2);
  list_->setHeaderLabels({Q(kIdColumn), Q(kTypeColumn)});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The list's widths as designed, widened to what this style's header needs.
  list_->header()->resizeSection(0, std::max(kIdColumnWidth, list_->header()->sectionSizeHint(0)));
  list_->header()->resizeSection(1, kTypeColumnWidth);
  // The minimum is the two designed widths plus 40 px wide and 220 px tall.
  list_->setMinimumSize(kIdColumnWidth + kTypeColumnWidth + 40, 220);

  auto* side = new QVBoxLayout;
  // Each button id also serves as the command id that Run passes to OnCommand.
  for (auto [id, caption] : {std::pair{kAddButton, kAddCaption}, std::pair{kEditButton, kEditCaption},
                             std::pair{kDeleteButton, kDeleteCaption}, std::pair{kDefaultsButton, kDefaultsCaption}}) {
    auto* button = new QPushButton(Q(caption), this);
    // Not auto-default, so Enter goes to OK rather than to the side button that last had focus.
    button->setAutoDefault(false);
    // A plain copy for the capture, since a C++17 lambda cannot capture a structured binding.
    const int command = id;
    connect(button, &QPushButton::clicked, this, [this, command] { Run(command); });
    side->addWidget(button);
    buttons_.emplace_back(id, button);
  }
  side->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(side);

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = box->button(QDialogButtonBox::Ok);
  connect(box, &QDialogButtonBox::accepted, this, &TypesDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &TypesDialog::reject);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top, 1);
  outer->addWidget(box);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Refill's clear() would otherwise report -1 to the model and wipe the selection it is about
    // to restore.
    if (refilling_) return;
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // The list row equals the model row, because Refill adds the rows in the model's order.
    model_.Select(selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front()));
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    // A null item gives -1. The list is rebuilt afterwards, since the editor may have changed the
    // rows.
    model_.OnDblclkTypeList(item ? list_->indexOfTopLevelItem(item) : -1, *this);
    Refill();
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Only inside the list's rows area.
    if (!list_->viewport()->rect().contains(at)) return;
    // Built afresh on each request so its enabled states match the current selection. exec blocks
    // until the chosen action has run; the unique_ptr then deletes the menu.
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    menu->exec(list_->viewport()->mapToGlobal(at));
  });
  // Set once here; neither Refill nor Run updates the button states.
  for (auto& [id, button] : buttons_) button->setEnabled(model_.IsEnabled(id));
  Refill();
}

QPushButton* TypesDialog::Button(int buttonId) const {
  for (const auto& [id, button] : buttons_) {
    if (id == buttonId) return button;
  }
  return nullptr;
}

// Rebuilds every row from the model and restores the model's selection; with -1, nothing is
// selected.
void TypesDialog::Refill() {
  refilling_ = true;
  list_->clear();
  for (const custom::TypeListItem& row : model_.Rows()) {
    list_->addTopLevelItem(new QTreeWidgetItem({Q(row.id), Q(row.name)}));
  }
  const int selected = model_.GetSelection();
  if (selected >= 0) {
    list_->setCurrentItem(list_->topLevelItem(selected));
    list_->scrollToItem(list_->topLevelItem(selected));
  }
  refilling_ = false;
}

// All buttons and menu entries go through here, so the list is rebuilt whatever the command
// changed.
void TypesDialog::Run(int commandId) {
  model_.OnCommand(commandId, *this);
  Refill();
}

std::unique_ptr<QMenu> TypesDialog::MakeContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  const custom::CKXTaskTypes::ContextMenu state = model_.OnContextMenu();
  for (auto [command, caption, enabled] :
       {std::tuple{kAddCommand, kAddCaption, state.add}, std::tuple{kEditCommand, kEditCaption, state.edit},
        std::tuple{kDeleteCommand, kDeleteCaption, state.remove},
        std::tuple{kDefaultsCommand, kDefaultsMenuCaption, state.defaults}}) {
    QAction* action = menu->addAction(Q(caption));
    action->setEnabled(enabled);
    // The entry whose command equals the model's defaultCommand becomes the menu's default action.
    if (command == state.defaultCommand) menu->setDefaultAction(action);
    const int id = command;
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
  }
  return menu;
}

bool TypesDialog::RunTypeEditor(custom::CKXTaskTypeEdit& editor) {
  // A modal editor on the stack, parented to this list. It returns true only when the editor's own
  // accept let it close.
  TypeEditDialog dialog(editor, layoutSheet_, this);
  return dialog.exec() == QDialog::Accepted;
}

void TypesDialog::Beep() { QApplication::beep(); }

void TypesDialog::accept() {
  // Stays open when OnOK returns false.
  if (model_.OnOK()) QDialog::accept();
}

}  // namespace custom_ui
