#pragma once
// Icons of the grid by the id a column gives (combo items, headers). The side
// that fills a grid hands in its own icons (SetIconProvider); the grid draws a
// blank image for an id that no one has handed in.

#include <functional>

#include <QIcon>

namespace grid::ui {

QIcon IconById(int id);
// Replaces the lookup (null restores the standard one).
void SetIconProvider(std::function<QIcon(int)> provider);

}  // namespace grid::ui
