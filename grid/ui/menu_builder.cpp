#include "grid/ui/menu_builder.h"

namespace grid::ui {

namespace {

void UpdateOwnActions(QMenu& menu, const UpdateHandler& update) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || action->menu()) continue;
    CommandUI ui = update(action->data().toUInt());
    action->setEnabled(ui.enabled);
    action->setCheckable(ui.checked);
    action->setChecked(ui.checked);
    if (!ui.text.empty()) action->setText(QString::fromStdString(ui.text));
  }
}

}  // namespace

void AddMenuItems(QMenu& menu, const Menu& items, const RunHandler& run) {
  for (const MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
      AddMenuItems(*sub, item.submenu, run);
    } else {
      QAction* action = menu.addAction(QString::fromStdString(item.text));
      action->setData(item.id);
      const unsigned id = item.id;
      QObject::connect(action, &QAction::triggered, &menu, [run, id] { run(id); });
    }
  }
}

void UpdateMenuStates(QMenu& menu, const UpdateHandler& update) {
  UpdateOwnActions(menu, update);
  for (QAction* action : menu.actions())
    if (action->menu()) UpdateMenuStates(*action->menu(), update);
}

void FillMenu(QMenu& menu, const Menu& items, const UpdateHandler& update, const RunHandler& run) {
  for (const MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
      FillMenu(*sub, item.submenu, update, run);
    } else {
      AddMenuItems(menu, {item}, run);
    }
  }
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, update] { UpdateOwnActions(menu, update); });
}

}  // namespace grid::ui
