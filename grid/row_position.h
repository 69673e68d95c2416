#pragma once
// How a grid addresses its rows: by display position, 0 .. rows-1 over the
// records the filter selects, in display order, and two positions that are no
// record's.

namespace grid {

inline constexpr long kInsertRow = -1;  // the insert row
inline constexpr long kNoRow = -2;      // no row: nothing current, nothing found

}  // namespace grid
