#pragma once
// The current record of a rowset as the fields that choosing an issue's types
// reads and writes.

#include "custom/issue_type_choice.h"
#include "store/virtual_rowset.h"

namespace custom {

class RowsetIssueRecord : public IssueRecordFields {
 public:
  // The rowset must outlive this object; its current row is the issue.
  explicit RowsetIssueRecord(VirtualRowset::Rowset& rowset) : rowset_(rowset) {}

  // The column's text; empty when the table lacks the column.
  std::string GetFieldText(std::string_view field) const override;
  // Logical columns take "T" as true and anything else as false.
  void SetFieldText(std::string_view field, std::string_view text) override;
  // Writes the row (Update); engine errors surface as the rowset raises them.
  void Commit() override;

 private:
  VirtualRowset::Rowset& rowset_;
};

}  // namespace custom
