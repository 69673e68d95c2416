#pragma once
// Icons of the grid by the id a column gives (combo items, headers). The host
// registers its own; ids without one get a comparable standard icon.

#include <functional>

#include <QIcon>

namespace grid::ui {

QIcon IconById(int id);
// Replaces the lookup (null restores the standard one).
void SetIconProvider(std::function<QIcon(int)> provider);

}  // namespace grid::ui
