#pragma once
// Qt menus from a grid's command menus: each item carries its command id; its
// enabled and checked states (and text, when the handler gives one) come from
// `update` each time the menu is about to show, and choosing it calls `run`.

#include <functional>

#include <QMenu>

#include "grid/commands.h"

namespace grid::ui {

using UpdateHandler = std::function<CommandUI(unsigned id)>;
using RunHandler = std::function<void(unsigned id)>;

void FillMenu(QMenu& menu, const Menu& items, const UpdateHandler& update, const RunHandler& run);

// The two halves of FillMenu, for a menu that is filled anew each time it is
// about to show (a menu bar's menu): the items with their commands, and their
// states now (submenus included).
void AddMenuItems(QMenu& menu, const Menu& items, const RunHandler& run);
void UpdateMenuStates(QMenu& menu, const UpdateHandler& update);

// Gives every entry of `menu` (and of its submenus) an accelerator that no
// other entry of the same menu has: the first entries keep theirs; an entry
// without one, or with one taken already, gets the first free letter of its
// words' starts, else of its text.
void AssignAccelerators(QMenu& menu);

}  // namespace grid::ui
