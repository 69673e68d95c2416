/*
 * Shows the View Columns model as two lists with move buttons. The model holds both lists, their
 * selection and which list gets the focus, and the widgets mirror it. A user's selection in either
 * list is copied into the model item by item, and then the button states are re-read. Each button
 * or double click runs a model handler, after which both lists are rebuilt and the focus goes to
 * the list the model names. OK calls the model's OnOK and always closes.
 */
#include "custom/ui/view_columns_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "custom/ui/view_ui_text.h"

namespace custom_ui {

namespace ids = custom::view_columns;

namespace {

QPushButton* MakeButton(QWidget* parent, std::string_view caption, int id) {
  auto* button = new QPushButton(Q(caption), parent);
  Bind(button, id);
  return button;
}

// Replaces the list's contents with the model's items in order. Each item is selected as the model
// marks it; count() - 1 is the item just added.
void Fill(QListWidget& list, const custom::CKXTaskViewEditColumns::List& items) {
  list.clear();
  for (const auto& item : items) {
    list.addItem(Q(item.name));
    list.item(list.count() - 1)->setSelected(item.selected);
  }
}

}  // namespace

ViewColumnsDialog::ViewColumnsDialog(custom::CKXTaskViewEditColumns& model, QWidget* parent)
    : QDialog(parent), model_(model), available_(new QListWidget(this)), selected_(new QListWidget(this)),
      add_(MakeButton(this, ids::kAddCaption, ids::kAddButton)),
      remove_(MakeButton(this, ids::kRemoveCaption, ids::kRemoveButton)),
      up_(MakeButton(this, ids::kUpCaption, ids::kUpButton)),
      down_(MakeButton(this, ids::kDownCaption, ids::kDownButton)) {
  setWindowTitle(Q(ids::kTitle));
  Bind(available_, ids::kAvailableList);
  Bind(selected_, ids::kSelectedList);
  for (QListWidget* list : {available_, selected_}) {
    // Multi-select in both lists. Both share one handler, which copies the selection of both lists
    // into the model.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(190, 260);
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
      // Fill's clear, add and select would fire this signal, and the model's selection would be
      // overwritten in the middle of the rebuild.
      if (refreshing_) return;
      TakeSelection();
      UpdateButtons();
    });
  }
  auto* grid = new QGridLayout;
  auto* availableLabel = new QLabel(Q(ids::kAvailableCaption), this);
  availableLabel->setBuddy(available_);
  auto* selectedLabel = new QLabel(Q(ids::kSelectedCaption), this);
  selectedLabel->setBuddy(selected_);
  grid->addWidget(availableLabel, 0, 0);
  grid->addWidget(selectedLabel, 0, 2);
  grid->addWidget(available_, 1, 0);
  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  moves->addWidget(add_);
  moves->addWidget(remove_);
  moves->addStretch(1);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(selected_, 1, 2);
  auto* order = new QVBoxLayout;
  order->addStretch(1);
  order->addWidget(up_);
  order->addWidget(down_);
  order->addStretch(1);
  grid->addLayout(order, 1, 3);
  for (QPushButton* button : {add_, remove_}) button->setMaximumWidth(40);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so this connection still runs the override below and reaches the model's
  // OnOK.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  using Model = custom::CKXTaskViewEditColumns;
  connect(add_, &QPushButton::clicked, this, [this] { Act(&Model::OnAdd); });
  connect(remove_, &QPushButton::clicked, this, [this] { Act(&Model::OnRemove); });
  connect(up_, &QPushButton::clicked, this, [this] { Act(&Model::OnUp); });
  connect(down_, &QPushButton::clicked, this, [this] { Act(&Model::OnDown); });
  // A double click on an available field adds, and on a selected one removes, like the buttons.
  connect(available_, &QListWidget::itemDoubleClicked, this, [this] { Act(&Model::OnAdd); });
  connect(selected_, &QListWidget::itemDoubleClicked, this, [this] { Act(&Model::OnRemove); });
  Refresh();
}

// Calls the handler through the member pointer, then rebuilds both lists. It focuses selected_
// only when the model's Focus is kSelectedList, and available_ otherwise.
void ViewColumnsDialog::Act(void (custom::CKXTaskViewEditColumns::*handler)()) {
  (model_.*handler)();
  Refresh();
  (model_.Focus() == ids::kSelectedList ? selected_ : available_)->setFocus();
}

void ViewColumnsDialog::TakeSelection() {
  // Indexes match the model's, because Fill built each list in the model's order.
  for (int i = 0; i < available_->count(); ++i) model_.SetAvailableSelected(i, available_->item(i)->isSelected());
  for (int i = 0; i < selected_->count(); ++i) model_.SetSelectedSelected(i, selected_->item(i)->isSelected());
}

void ViewColumnsDialog::Refresh() {
  refreshing_ = true;
  Fill(*available_, model_.Available());
  Fill(*selected_, model_.Selected());
  refreshing_ = false;
  // Runs after the guard is cleared, since the selection handler skipped it during the rebuild.
  UpdateButtons();
}

void ViewColumnsDialog::UpdateButtons() {
  add_->setEnabled(model_.AddEnabled());
  remove_->setEnabled(model_.RemoveEnabled());
  up_->setEnabled(model_.UpEnabled());
  down_->setEnabled(model_.DownEnabled());
}

void ViewColumnsDialog::accept() {
  // Nothing in the result of OnOK can keep the dialog open.
  model_.OnOK();
  QDialog::accept();
}

}  // namespace custom_ui
