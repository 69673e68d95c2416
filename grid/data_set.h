#pragma once
// A data set: one table as a grid or a dialog reads and writes it. It has a
// filter (an expression that selects the records shown), a current record,
// fields by name, appends and deletes, and the grid's transactions: from
// StartTransaction to CommitTransaction or AbortTransaction, every change made
// through the data set can be undone. The callback (when one is set) is told
// of each transaction call and decides how a commit and an abort end.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DATA4;

namespace grid {

class CCallback;

class CDataSet {
 public:
  virtual ~CDataSet() = default;

  // The table behind the data set; null when it has none.
  virtual DATA4* Table() const = 0;

  // --- Filter -------------------------------------------------------------
  // Sets the filter and checks it: false, with a one-line message in `error`
  // ("Invalid Filter: ..."), when the expression does not parse or is not a
  // condition; the old filter is then kept. An empty filter selects every
  // record.
  virtual bool SetFilter(std::string_view expression, std::string& error) = 0;
  virtual const std::string& GetFilter() const = 0;
  // Walks the records that the filter selects (deleted records never), in
  // record order, each made current before `visit` sees its record number;
  // `visit` returns false to stop. False, with `error` set, when the walk fails.
  virtual bool ForEachRecord(const std::function<bool(long record)>& visit, std::string& error) = 0;
  // True when the current record matches the filter (and is not deleted).
  virtual bool CurrentMatchesFilter() = 0;
  // Holds the data's committed state still while the returned object lives,
  // so that the many small reads of a paint cost no locking each; another
  // process's change waits until it is let go. Nothing may be written through
  // the data set meanwhile. Null when the data needs no holding.
  virtual std::shared_ptr<void> HoldReads() { return nullptr; }

  // --- Current record -----------------------------------------------------
  // Makes `record` current; false when there is no such record.
  virtual bool GoToRecord(long record) = 0;
  // The current record number; 0 while a new record is being appended, -1
  // when there is none.
  virtual long GetCurrentRecord() const = 0;
  virtual long RecordCount() const = 0;  // records in the table, deleted ones too

  // --- Fields of the current record, by name (without regard to case) ----
  virtual bool HasField(std::string_view name) const = 0;
  // The table's field names, in table order.
  virtual std::vector<std::string> GetFieldNames() const = 0;
  virtual char GetFieldType(std::string_view name) const = 0;   // 'C' 'N' 'L' 'D' 'M'; 0 when missing
  virtual int GetFieldWidth(std::string_view name) const = 0;   // 0 when missing
  // The field's text as stored (padded to the width for character fields).
  virtual std::string GetFieldString(std::string_view name) const = 0;
  virtual std::string GetFieldMemo(std::string_view name) const = 0;
  virtual bool GetFieldLogical(std::string_view name) const = 0;
  virtual long GetFieldInteger(std::string_view name) const = 0;
  // Stores a value in the current record (memo fields take any length). False,
  // with LastError() set, when the field is missing or the engine refuses it.
  virtual bool SetFieldString(std::string_view name, std::string_view value) = 0;

  // --- Records --------------------------------------------------------------
  // Starts a new blank record (current record 0); Update writes it.
  virtual bool Append() = 0;
  // Writes the record started by Append (its number becomes current) or
  // flushes the changes of the current record.
  virtual bool Update() = 0;
  // Drops a record started by Append; nothing else.
  virtual void CancelAppend() = 0;
  // Marks the current record deleted.
  virtual bool Delete() = 0;

  // --- Transactions ---------------------------------------------------------
  // Start tells the callback and begins recording what can be undone. Commit
  // and Abort go through the callback (CCallback::CommitTransaction and
  // AbortTransaction), whose base versions call WriteTransaction and
  // UndoTransaction; without a callback those are called directly. Each
  // returns non-zero on success.
  virtual void StartTransaction() = 0;
  virtual int CommitTransaction() = 0;
  virtual int AbortTransaction() = 0;
  virtual bool InTransaction() const = 0;
  // The work behind a commit and an abort.
  virtual int WriteTransaction() = 0;
  virtual int UndoTransaction() = 0;

  // The last failure's message; empty after a success.
  virtual const std::string& LastError() const = 0;

  void SetCallback(CCallback* callback) { callback_ = callback; }
  CCallback* GetCallback() const { return callback_; }

 private:
  CCallback* callback_ = nullptr;  // not owned
};

}  // namespace grid
