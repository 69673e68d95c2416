#pragma once
// Where the mouse rests on a grid's cells and since when, so that a cell's
// hover text shows once the mouse has rested on it long enough.

#include "grid/row_position.h"

namespace grid {

class HoverState {
 public:
  // The mouse is on a cell at `nowMs` (any steady clock in milliseconds):
  // how long it has rested on that cell; moving onto another starts again.
  long RestedMs(long position, int column, long nowMs) {
    if (position != position_ || column != column_) {
      position_ = position;
      column_ = column;
      since_ = nowMs;
    }
    return nowMs - since_;
  }
  // The mouse left the cells.
  void End() { position_ = kNoRow; }

 private:
  long position_ = kNoRow;
  int column_ = -1;
  long since_ = 0;
};

}  // namespace grid
