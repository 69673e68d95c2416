#pragma once
// Icons of the grid by the id a column gives (combo items, headers). The side
// that fills a grid hands in its own icons (SetIconProvider); the grid draws
// the document kinds (2101 to 2107) itself and a blank image for other ids.

#include <functional>

#include <QIcon>

namespace grid::ui {

QIcon IconById(int id);
// Replaces the lookup (null restores the standard one).
void SetIconProvider(std::function<QIcon(int)> provider);

}  // namespace grid::ui
