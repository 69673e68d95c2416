#pragma once
// A rowset over a table of the database engine: the issue table, the document
// table, or any table of a client file, by short name (an alias the
// environment already has open, else a file) or by path.
//
// Several rowsets may share one open table, each with its own cursor: every
// operation restores this rowset's tag and position before it touches the
// table and saves them afterwards (a read that does not move keeps the saved
// place as it was). Field handles are looked up once per name and kept (see
// field_handle_cache.h). A record started with AddNew exists, as
// record number 0, until Update appends it.
//
// Extra columns - names the table lacks - are kept in an attached memory
// rowset under each record's number, and filters may name them.
//
// Failure: an engine error raises CDBException with the message
// "[Quorvane] [CodeBaseRowset] " followed by the engine's text (the
// environment's error is cleared first). A table that cannot be opened is no
// error: the rowset has no table (IsOpen false, no records, empty values).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "store/codebase_bookmark.h"
#include "store/db_exception.h"
#include "store/field_handle_cache.h"
#include "store/memory_rowset.h"
#include "store/virtual_rowset.h"
#include "xbase/codebase/codebase.h"

namespace CodeBaseRowset {

// The host's database environment object; a rowset takes its environment from it.
class Context {
 public:
  explicit Context(CODE4* environment) : environment_(environment) {}
  CODE4* GetCodeBase() const { return environment_; }

 private:
  CODE4* environment_;
};

// The environment that rowsets made without a context use: the calling
// thread's current one (null until set).
CODE4* CurrentEnvironment();
// Makes `environment` the calling thread's current environment while alive.
class ScopedCurrentEnvironment {
 public:
  explicit ScopedCurrentEnvironment(CODE4* environment);
  ~ScopedCurrentEnvironment();
  ScopedCurrentEnvironment(const ScopedCurrentEnvironment&) = delete;
  ScopedCurrentEnvironment& operator=(const ScopedCurrentEnvironment&) = delete;

 private:
  CODE4* previous_;
};

using CObjectGUIDList = std::vector<platform::Guid>;

// The prefix of every database exception message of this layer.
inline constexpr const char* kExceptionPrefix = "[Quorvane] [CodeBaseRowset] ";

class Rowset : public VirtualRowset::Rowset {
 public:
  // Opens `tableName` at once (see the file comment) in the context's
  // environment, or the thread's current one when `context` is null, and
  // selects the tag whose name or key expression is `tagName` when it has one.
  Rowset(const Context* context, std::string_view tableName, std::string_view tagName = {});
  Rowset(CODE4* environment, std::string_view tableName, std::string_view tagName = {});
  // Closes the table if this rowset opened it.
  ~Rowset() override;
  Rowset(const Rowset&) = delete;
  Rowset& operator=(const Rowset&) = delete;

  void SetIndex(std::string_view tagName) override;
  std::string GetIndex() const override { return tagName_; }
  void SetFilter(std::string_view expression) override;
  std::string GetFilter() const override { return filter_; }
  void SetValueMap(const VirtualRowset::ValueMap& values) override { valueMap_ = values; }
  const VirtualRowset::ValueMap& GetValueMap() const { return valueMap_; }
  bool Update() override;
  // Marks the current record deleted, with its extra columns.
  bool Delete() override;
  bool AddNew() override;
  // Logical as a boolean, numeric as an integer or a double, character and
  // memo as text, a date as a date; empty when the expression does not parse.
  VariantVariable::Variable Evaluate(std::string_view expression) override;
  VariantVariable::Variable GetValueAt(int column, bool trim = false) override;
  // Date fields as dates, logical as integer 0/1, memo and character as text,
  // numeric as a number (text when the field holds no plain number); extra
  // columns from the memory rowset; the empty value for anything else.
  VariantVariable::Variable GetValue(std::string_view name, bool trim = false) override;
  VirtualRowset::RowImage GetValues(const VirtualRowset::RowImage& names) override;
  VirtualRowset::RowImage GetRecord() override;
  platform::VARTYPE GetFieldType(std::string_view name) override;
  // By field type: numeric as a whole number or a double, logical "T"/"F"
  // (true for text starting with T, t, Y, y or *, or a non-zero number), date
  // as a date, anything else as text; a name the table lacks goes to the
  // extra columns. Writes straight to the record (appended records: to the
  // file). With `large`, a memo text longer than 16384 bytes also commits a
  // pending new record.
  bool SetValue(std::string_view name, const VariantVariable::Variable& value, bool large = false) override;
  // Runs `work` with the table handle standing on the current record (a new
  // record not yet added included), for engine-level reads and assignments
  // that then belong to that record; calls on this rowset inside keep the
  // place. An engine error raises CDBException afterwards. Nothing without
  // a table.
  void WithRecord(const std::function<void(DATA4*)>& work);
  bool SetRecord(const VirtualRowset::RowImage& row) override;
  int AddColumn(std::string_view name, const VariantVariable::Variable& value) override;
  int DefineColumn(std::string_view name, platform::VARTYPE type) override;
  int GetFieldCount() override;
  bool HasField(std::string_view name) override;
  int GetFieldLength(std::string_view name) override;
  // Walks the records under the filter and counts them; the position is kept.
  long CountRecords() override;
  long GetPosition() override { return position_; }
  bool IsEOF() override;
  bool IsBOF() override;
  bool IsDeleted() override;
  bool IsOpen() const override { return table_ != nullptr; }
  std::unique_ptr<VirtualRowset::Bookmark> GetBookmark() override;
  // Like CountRecords, cached until the records or the filter change.
  long GetRecordCount() override;
  bool SetAbsolutePosition(long n) override;
  bool MoveFirst() override;
  bool MoveLast() override;
  bool Move(long count, bool forward = true) override;
  bool MovePrevious() override { return Move(1, false); }
  bool SetBookmark(const VirtualRowset::Bookmark& bookmark, int then = 0) override;
  bool MoveFrom(long offset, int origin) override;
  bool SeekKey(std::string_view key) override;
  // Removes deleted records and compresses the memo file.
  bool Pack() override;

  // Options passed to the filter iterator; each returns the previous setting.
  virtual bool SetOptionA(bool on);
  virtual bool SetOptionB(bool on);
  // Walks these identifiers (sought in the KXGUID tag) instead of the table.
  virtual void SetObjectGUIDList(const CObjectGUIDList& list);
  // Deletes every record under the filter.
  virtual bool DeleteAll();
  // The current record number: 0 for a pending new record, -1 without a table.
  virtual long GetRecordNumber();
  virtual bool MoveToEOF();
  // Seeks `key` in the tag named (or keyed) `tagName`: with `exact` a plain
  // seek, otherwise among the records under the filter. Returns the record
  // number found, else -1 (also for a tag the table lacks). The selected tag
  // is left as it was.
  virtual long Seek(std::string_view key, std::string_view tagName, bool exact = true);

  // The open table (null without one), for callers that need engine calls.
  // Its handle may stand anywhere: other rowsets share it.
  DATA4* GetTable() const { return table_; }
  // The open table with its handle put on this rowset's current record (and
  // tag), for engine calls that read that record; null without a table.
  DATA4* TableAtCursor();
  // The text the table stores for a column on the current record, blanks
  // included (a memo column: its text); nullopt when the table lacks the
  // column or there is no table.
  std::optional<std::string> GetStoredText(std::string_view name);
  CODE4* GetCodeBase() const { return code_; }
  // The engine's field type ('C', 'N', 'M' ...) of a table column; 0 when none.
  char GetXBaseFieldType(std::string_view name);

 private:
  class Access;
  class ReadAccess;
  class ExtraColumns;
  friend class Access;
  friend class ReadAccess;
  friend class ExtraColumns;

  void Refresh();
  void OpenTable();
  bool BeginAccess();
  void EndAccess();
  void EndReadAccess(bool cursorKept);
  // Raises the environment's pending engine error, if any, as CDBException.
  // Inline: it follows every engine call, and errors are rare.
  void Check() {
    if (code_ && code_->errorCode < 0) ThrowEngineError();
  }
  [[noreturn]] void ThrowEngineError();
  void CheckMove(int result);
  TAG4* FindTag(std::string_view nameOrExpression) const;
  FIELD4* Field(std::string_view name);
  MemoryRowset::Rowset& Extras();
  // Reads a field of the current record; `type` is the field's engine type.
  static VariantVariable::Variable ReadField(FIELD4* field, char type, bool trim);
  void WriteField(FIELD4* field, const VariantVariable::Variable& value, bool large);
  bool MoveInList(long steps);
  bool GoToListNode(int direction = 1);
  long WalkCount();
  void Forget();

  std::uint8_t options_ = 0;
  CODE4* code_ = nullptr;
  DATA4* table_ = nullptr;
  bool ownsTable_ = false;
  std::string tableName_, tagName_, filter_, alias_;
  std::unique_ptr<X4FILTER> iterator_;
  std::unique_ptr<ExtraColumns> resolver_;

  FieldHandleCache fields_;

  // This rowset's cursor between accesses.
  TAG4* savedTag_ = nullptr;  // null: record order
  long savedRecord_ = -1;  // -1: none yet; 0: a pending new record
  bool savedEof_ = false;
  std::shared_ptr<DATA4STATE> savedNewRecord_;
  int nesting_ = 0;

  long position_ = -1;
  long cachedCount_ = -1;

  CObjectGUIDList guidList_;
  bool guidMode_ = false;
  long guidNode_ = -1;

  VirtualRowset::ValueMap valueMap_;
  std::unique_ptr<MemoryRowset::Rowset> extras_;
};

}  // namespace CodeBaseRowset
