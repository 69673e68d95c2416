#pragma once
// The data set over a table of the xBase engine. The table handle belongs to
// the caller and must outlive the data set. Transactions keep an undo log: the
// whole current record as it was when the transaction started (so changes that
// a callback makes straight on the table are undone too), the first old value
// of every other field changed through the data set, the records deleted and
// the record appended.

#include <memory>
#include <vector>

#include "grid/data_set.h"

struct EXPR4;
struct FIELD4;

namespace grid {

class CCodebaseDataSet : public CDataSet {
 public:
  explicit CCodebaseDataSet(DATA4* table);
  ~CCodebaseDataSet() override;
  CCodebaseDataSet(const CCodebaseDataSet&) = delete;
  CCodebaseDataSet& operator=(const CCodebaseDataSet&) = delete;

  DATA4* Table() const override { return table_; }

  bool SetFilter(std::string_view expression, std::string& error) override;
  const std::string& GetFilter() const override { return filter_; }
  bool ForEachRecord(const std::function<bool(long record)>& visit, std::string& error) override;
  std::shared_ptr<void> HoldReads() override;
  bool CurrentMatchesFilter() override;

  bool GoToRecord(long record) override;
  long GetCurrentRecord() const override;
  long RecordCount() const override;

  // The engine's handle of a field (null when the table lacks it), looked up
  // once per name; for callers that read one field of many records.
  FIELD4* GetField(std::string_view name) const;
  bool HasField(std::string_view name) const override { return GetField(name) != nullptr; }
  std::vector<std::string> GetFieldNames() const override;
  char GetFieldType(std::string_view name) const override;
  int GetFieldWidth(std::string_view name) const override;
  std::string GetFieldString(std::string_view name) const override;
  std::string GetFieldMemo(std::string_view name) const override;
  bool GetFieldLogical(std::string_view name) const override;
  long GetFieldInteger(std::string_view name) const override;
  bool SetFieldString(std::string_view name, std::string_view value) override;

  bool Append() override;
  bool Update() override;
  void CancelAppend() override;
  bool Delete() override;

  void StartTransaction() override;
  int CommitTransaction() override;
  int AbortTransaction() override;
  bool InTransaction() const override { return inTransaction_; }
  int WriteTransaction() override;
  int UndoTransaction() override;

  const std::string& LastError() const override { return error_; }

 private:
  struct FieldValue {
    FIELD4* field;
    std::string value;
  };
  struct RecordImage {
    long record = 0;
    std::vector<FieldValue> fields;
  };
  RecordImage ImageOf(long record) const;
  void RememberRecord();
  bool Fail(const std::string& what);
  bool EngineFailed(const std::string& what);

  DATA4* table_;
  std::string filter_;
  EXPR4* filterExpr_ = nullptr;
  mutable std::vector<std::pair<std::string, FIELD4*>> fieldCache_;
  bool appending_ = false;
  std::string error_;

  bool inTransaction_ = false;
  std::vector<RecordImage> before_;  // records as they were, first change first
  std::vector<long> deleted_;        // records deleted in the transaction
  long appended_ = 0;                // record appended in the transaction
};

}  // namespace grid
