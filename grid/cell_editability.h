#pragma once
// Which cells of a grid may be edited: the grid as a whole (read-only), and the
// host's own test of a cell.

#include <functional>

namespace grid {

class CBrowseField;
class CDataSet;

// The host's test: non-zero when the cell of `record` (0: the insert row) in
// `field` may NOT be edited.
using NonEditableFunc = std::function<int(long long record, CBrowseField* field, CDataSet* data)>;

struct CellEditability {
  bool readOnly = false;
  NonEditableFunc nonEditable;
};

}  // namespace grid
