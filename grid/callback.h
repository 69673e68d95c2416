#pragma once
// The grid's callback: the object a grid consults before it stores a cell,
// when it appends a row, when it deletes rows and around its transactions.
// The base answers "yes" to everything and ends transactions by writing or
// undoing them; a module derives from it to apply its own rules.
//
// The order in which a grid calls it (see CBrowse):
//  - a cell edit:   StartTransaction, CheckField, (value stored), CommitTransaction
//                   (AbortTransaction when CheckField refuses or the store fails);
//  - an append:     StartTransaction, Append, CheckField per typed cell,
//                   (record written), CommitTransaction (AbortTransaction on refusal);
//  - a delete:      Initialize once, then per row: DeleteCheck, StartTransaction,
//                   Delete, DeleteDependantRecords, (row deleted), CommitTransaction
//                   (AbortTransaction when Delete refuses or the hook fails):
//                   one commit per deleted row.

#include <string>

struct DATA4;
struct FIELD4;

namespace grid {

class CDataSet;
class CBrowseField;

class CCallback {
 public:
  explicit CCallback(DATA4* table = nullptr) : table_(table) {}
  virtual ~CCallback() = default;

  DATA4* GetTable() const { return table_; }
  void SetTable(DATA4* table) { table_ = table; }

  // Before a typed value is stored in `field` of the table's current record.
  // `value` is the text the user entered; the callback may change it (for
  // example to upper case). 1 accepts (the grid stores `value`), 0 refuses
  // (the cell keeps its old value).
  virtual int CheckField(FIELD4* field, std::string& value, CBrowseField* column);
  // A new row is being appended; the table's record buffer is the new record.
  // 1 lets it go on, 0 refuses it.
  virtual int Append(int flags);
  // Before the rows of one delete operation: resets the state of one delete.
  virtual void Initialize() {}
  // Per row, before its transaction: non-zero keeps the row.
  virtual int DeleteCheck(int multiple);
  // Per row, in its transaction: 0 lets the current record go, non-zero keeps it.
  virtual int Delete(int multiple);
  // Per row, after Delete allowed it: removes what depends on the record.
  // A negative answer keeps the row (the transaction is aborted).
  virtual int DeleteDependantRecords(int multiple);

  virtual void StartTransaction(CDataSet* dataSet);
  // Writes the transaction (CDataSet::WriteTransaction); non-zero on success.
  virtual int CommitTransaction(CDataSet* dataSet);
  // Undoes the transaction (CDataSet::UndoTransaction); non-zero on success.
  virtual int AbortTransaction(CDataSet* dataSet);

 private:
  DATA4* table_;  // not owned
};

}  // namespace grid
