#pragma once
// Rows held in memory, behind the rowset interface. Rows are addressed by
// record number (the bookmark's number): row n is created empty on first use,
// and the row count is one more than the highest row used. A CodeBase rowset
// keeps the extra columns of its records in one of these, each under the
// table record's number (0 for a record not yet appended).
//
// Column types widen as values arrive: the first value of a column sets its
// type; a text column, or one whose type equals the new value's, keeps its
// type; a boolean column becomes text when text arrives; an integer column
// becomes text when text arrives and a double when a floating, currency or
// decimal value arrives.

#include <memory>
#include <string>
#include <vector>

#include "store/codebase_bookmark.h"
#include "store/virtual_rowset.h"

namespace MemoryRowset {

class Rowset : public VirtualRowset::Rowset {
 public:
  Rowset() = default;

  // Tag, filter, value map and packing mean nothing in memory.
  void SetIndex(std::string_view) override {}
  std::string GetIndex() const override { return {}; }
  void SetFilter(std::string_view) override {}
  std::string GetFilter() const override { return {}; }
  void SetValueMap(const VirtualRowset::ValueMap&) override {}
  bool Update() override { return true; }
  // Empties the current row.
  bool Delete() override;
  // Adds a row after the last one and makes it current.
  bool AddNew() override;
  VariantVariable::Variable Evaluate(std::string_view) override { return {}; }
  VariantVariable::Variable GetValueAt(int column, bool trim = false) override;
  VariantVariable::Variable GetValue(std::string_view name, bool trim = false) override;
  VirtualRowset::RowImage GetValues(const VirtualRowset::RowImage& names) override;
  VirtualRowset::RowImage GetRecord() override;
  platform::VARTYPE GetFieldType(std::string_view name) override;
  // Writes into the current row (creating it); false when no row is current.
  bool SetValue(std::string_view name, const VariantVariable::Variable& value, bool large = false) override;
  bool SetRecord(const VirtualRowset::RowImage& row) override;
  // Adds a column the rowset lacks and gives it `value` in every row; 0 when it exists.
  int AddColumn(std::string_view name, const VariantVariable::Variable& value) override;
  // Declares a column of a type; 0 when it exists.
  int DefineColumn(std::string_view name, platform::VARTYPE type) override;
  int GetFieldCount() override { return static_cast<int>(columns_.size()); }
  bool HasField(std::string_view name) override { return FindColumn(name) >= 0; }
  int GetFieldLength(std::string_view) override { return -1; }
  long CountRecords() override { return rowCount_; }
  long GetPosition() override { return current_; }
  bool IsEOF() override { return current_ >= rowCount_; }
  bool IsBOF() override { return current_ < 0; }
  bool IsDeleted() override { return false; }
  bool IsOpen() const override { return true; }
  std::unique_ptr<VirtualRowset::Bookmark> GetBookmark() override;
  long GetRecordCount() override { return rowCount_; }
  bool SetAbsolutePosition(long n) override;
  bool MoveFirst() override;
  bool MoveLast() override;
  bool Move(long count, bool forward = true) override;
  bool MovePrevious() override { return Move(1, false); }
  // Refuses (false, the position unchanged) a row past the next new one.
  bool SetBookmark(const VirtualRowset::Bookmark& bookmark, int then = 0) override;
  bool MoveFrom(long offset, int origin) override;
  bool SeekKey(std::string_view) override { return false; }
  bool Pack() override { return true; }
  // The current row index, -1 when none.
  virtual long GetCurrentRow() const { return current_; }

  // Direct access by record number, for the CodeBase rowset.
  // The value of a column in a row; the shared empty value when either is missing.
  const VariantVariable::Variable& ValueIn(long row, std::string_view name) const;
  // Sets a column in a row, creating both as needed. False for a negative row.
  bool SetValueIn(long row, std::string_view name, const VariantVariable::Variable& value);
  // Takes a row out (leaving it empty) / puts a row image in its place.
  VirtualRowset::RowImage TakeRow(long row);
  void PutRow(long row, VirtualRowset::RowImage image);
  // The column names in the order they were first defined.
  const std::vector<std::string>& ColumnNames() const { return columns_; }

 private:
  VirtualRowset::RowImage& RowAt(long row);  // creates it
  const VirtualRowset::RowImage* FindRow(long row) const;
  int FindColumn(std::string_view name) const;
  void NoteColumn(std::string_view name, platform::VARTYPE valueType);

  std::vector<std::unique_ptr<VirtualRowset::RowImage>> rows_;
  long current_ = -1;
  long rowCount_ = 0;
  std::vector<std::string> columns_;
  std::map<std::string, platform::VARTYPE, VirtualRowset::NoCaseLess> types_;
};

// The column type after a value of `incoming` type is written into a column
// of type `current` (VT_EMPTY: no value yet). The text forms count as VT_BSTR.
platform::VARTYPE WidenColumnType(platform::VARTYPE current, platform::VARTYPE incoming);

}  // namespace MemoryRowset
