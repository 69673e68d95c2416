#pragma once
// The current row of an issue grid as the issue text and the issue link read
// it. The grid's command handler implements it over its data set; the
// command line over a rowset (window/rowset_issue_row.h).

#include <string>
#include <string_view>

#include "store/variant_variable.h"

class CurrentIssueRow {
 public:
  virtual ~CurrentIssueRow() = default;
  // True when the grid has the column `key` (an issue table field name,
  // compared without regard to case).
  virtual bool HasColumn(std::string_view key) const = 0;
  // The value of the issue's field `key` on the current row, whether or not
  // the grid shows it as a column: a logical as a boolean (VT_BOOL), a number
  // as a number, anything else as its stored text (date-times in their
  // stored text form). The empty value when the table lacks the field.
  virtual VariantVariable::Variable GetValue(std::string_view key) const = 0;
  // The text the grid's document column shows for the current row; empty
  // when the issue has no document or the grid lacks the column.
  virtual std::string GetDocumentText() const = 0;
};
