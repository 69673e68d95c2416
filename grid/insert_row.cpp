/*
 * Reads one column's typed text, giving empty text when nothing was typed.
 */
#include "grid/insert_row.h"

namespace grid {

std::string InsertRow::Value(int column) const {
  auto it = typed_.find(column);
  return it == typed_.end() ? std::string() : it->second;
}

}  // namespace grid
