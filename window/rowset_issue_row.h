#pragma once
// The current record of a rowset over the issue table, read as the current
// row of a grid that shows the given columns (window/current_issue_row.h).
// The command line uses it where the desktop has a grid.

#include <string>
#include <vector>

#include "window/current_issue_row.h"

namespace CodeBaseRowset { class Rowset; }
namespace VirtualRowset { class Rowset; }

class RowsetIssueRow : public CurrentIssueRow {
 public:
  // `issues` is positioned on the issue; `documents` (the document table,
  // may be null) gives the document column's text. `columns` are the keys of
  // the grid's columns; empty means every field of the table. Both rowsets
  // must outlive this object.
  RowsetIssueRow(VirtualRowset::Rowset& issues, CodeBaseRowset::Rowset* documents,
                 std::vector<std::string> columns = {});

  bool HasColumn(std::string_view key) const override;
  VariantVariable::Variable GetValue(std::string_view key) const override;
  // The document's reference and description; "" without a documents rowset
  // or a document, and when the document is not found.
  std::string GetDocumentText() const override;

 private:
  VirtualRowset::Rowset& issues_;
  CodeBaseRowset::Rowset* documents_;
  std::vector<std::string> columns_;
};
