#pragma once
// The columns of a grid: every field it was given (owned), in the order they
// were added; the shown columns, by index into them, from a column string;
// and the plain fields that a sort or grouping names without a column.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/browse_field.h"

namespace grid {

class CDataSet;

class BrowseColumns {
 public:
  // Adds a field; it is shown unless hidden.
  CBrowseField* Add(std::unique_ptr<CBrowseField> field);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  CBrowseField* Field(int index) const;  // null when out of range
  // The first field named `fieldName` (without regard to case); null when none.
  CBrowseField* Find(std::string_view fieldName) const;

  // The shown columns from a column string ("docid;id;subject;"): unknown and
  // hidden fields are left out, each field shows once; an empty text shows
  // every field that is not hidden, in the order they were added.
  void SetShown(std::string_view columns);
  std::string ShownText() const;  // "docid;id;subject;"
  int ShownCount() const { return static_cast<int>(shown_.size()); }
  CBrowseField* Shown(int column) const;  // null when out of range

  // The field that a sort or grouping key orders by: the column of that name,
  // else a plain field made for a key that `data` has as a table field (kept
  // for the grid's life), else null.
  const CBrowseField* ForSortKey(std::string_view key, const CDataSet* data);

 private:
  std::vector<std::unique_ptr<CBrowseField>> fields_;
  std::vector<std::unique_ptr<CBrowseField>> sortOnly_;  // plain fields a sort names without a column
  std::vector<int> shown_;
};

}  // namespace grid
