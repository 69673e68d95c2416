#include "custom/rowset_issue_record.h"

namespace custom {

std::string RowsetIssueRecord::GetFieldText(std::string_view field) const {
  if (!rowset_.HasField(field)) return {};
  return rowset_.GetValue(field).ToString();
}

void RowsetIssueRecord::SetFieldText(std::string_view field, std::string_view text) {
  if (rowset_.GetFieldType(field) == platform::VT_BOOL) {
    rowset_.SetValue(field, VariantVariable::Variable(text == "T"));
  } else {
    rowset_.SetValue(field, VariantVariable::Variable(text));
  }
}

void RowsetIssueRecord::Commit() { rowset_.Update(); }

}  // namespace custom
