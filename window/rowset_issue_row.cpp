/*
 * Adapts an issues rowset that is positioned on an issue to the CurrentIssueRow interface: which
 * columns exist, their typed values, and the document text.
 */
#include "window/rowset_issue_row.h"

#include <algorithm>

#include "store/codebase_rowset.h"
#include "store/field_display.h"
#include "users/user_text.h"

RowsetIssueRow::RowsetIssueRow(VirtualRowset::Rowset& issues, CodeBaseRowset::Rowset* documents,
                               std::vector<std::string> columns)
    : issues_(issues), documents_(documents), columns_(std::move(columns)) {}

bool RowsetIssueRow::HasColumn(std::string_view key) const {
  if (!issues_.HasField(key)) return false;
  // An empty column list admits every field the rowset has. Otherwise the key must match one of
  // the columns, ignoring case.
  if (columns_.empty()) return true;
  return std::any_of(columns_.begin(), columns_.end(),
                     [key](const std::string& column) { return user_text::EqualsNoCase(column, key); });
}

VariantVariable::Variable RowsetIssueRow::GetValue(std::string_view key) const {
  if (!issues_.HasField(key)) return {};
  // Logical fields read as 0/1 from the table; the issue text tells them by type.
  if (issues_.GetFieldType(key) == platform::VT_BOOL) return VariantVariable::Variable(issues_.GetValue(key).ToInteger() != 0);
  return issues_.GetValue(key, true);
}

std::string RowsetIssueRow::GetDocumentText() const {
  if (!documents_) return {};
  // The document id is trimmed, so a blank-padded docid counts as empty and yields "" without a
  // lookup.
  const std::string docId = user_text::Trim(GetValue("docid").ToString());
  return docId.empty() ? std::string() : GetDocumentDisplayText(*documents_, docId);
}
