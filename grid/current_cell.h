#pragma once
// The current cell of a grid: a display position (kInsertRow for the insert
// row, kNoRow for none) and a shown column (-1 for none).

#include "grid/row_position.h"

namespace grid {

struct CurrentCell {
  long position = kNoRow;
  int column = 0;
};

}  // namespace grid
