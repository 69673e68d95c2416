#pragma once
// The one cursor interface through which the module walks, seeks, reads and
// writes a table, whatever holds it: CodeBaseRowset::Rowset over an xBase
// table, MemoryRowset::Rowset over rows in memory. Values pass as
// VariantVariable::Variable. The operations are declared in the order of the
// interface's slots.
//
// "trim" asks for character and memo values with leading and trailing blanks
// removed. Record positions are given by bookmarks holding a 32-bit record
// number: 0 is the new record not yet appended, 0xFFFFFFFF (or more) the end
// of the table.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "store/row_image.h"
#include "store/variant_variable.h"

namespace VirtualRowset {

// An opaque position in a rowset.
class Bookmark {
 public:
  virtual ~Bookmark() = default;
  // Size of the position data in bytes.
  virtual std::size_t GetSize() const = 0;
  // The position data.
  virtual const void* GetData() const = 0;
};

// The record number a bookmark holds: its data read as a 32-bit number, or
// 0xFFFFFFFF (end of the table) when the data is not 4 bytes.
std::uint32_t BookmarkRecordNumber(const Bookmark& bookmark);

inline constexpr std::uint32_t kEndOfTable = 0xFFFFFFFFu;

using ValueMap = std::map<int, VariantVariable::Variable>;

class Rowset {
 public:
  virtual ~Rowset() = default;

  // Tag (index order) to walk in; takes effect at the next access.
  virtual void SetIndex(std::string_view tagName) = 0;                         // 0
  virtual std::string GetIndex() const = 0;                                    // 1
  // Filter expression; takes effect at the next access.
  virtual void SetFilter(std::string_view expression) = 0;                     // 2
  virtual std::string GetFilter() const = 0;                                   // 3
  // Keeps a copy of a column-number-to-value map for the caller.
  virtual void SetValueMap(const ValueMap& values) = 0;                        // 4
  // Commits a new record started with AddNew; nothing without one.
  virtual bool Update() = 0;                                                   // 5
  // Marks the current record deleted.
  virtual bool Delete() = 0;                                                   // 6
  // Starts a new blank record; it exists (record number 0) until Update.
  virtual bool AddNew() = 0;                                                   // 7
  // The value of an expression on the current record; empty when it does not parse.
  virtual VariantVariable::Variable Evaluate(std::string_view expression) = 0; // 8
  // The value of the column with this number (1-based); empty when none.
  virtual VariantVariable::Variable GetValueAt(int column, bool trim = false) = 0;             // 9
  // The value of the named column; empty when the row has no such column.
  virtual VariantVariable::Variable GetValue(std::string_view name, bool trim = false) = 0;    // 10
  // The values of the columns named in `names` (by name).
  virtual RowImage GetValues(const RowImage& names) = 0;                       // 11
  // Every column of the current row, by number and by name.
  virtual RowImage GetRecord() = 0;                                            // 12
  // The VARIANT type of a column (VT_DATE, VT_BOOL, VT_R8, VT_INT or VT_BSTR
  // for table columns); VT_NULL when there is no such column.
  virtual platform::VARTYPE GetFieldType(std::string_view name) = 0;           // 13
  // Writes a column of the current row. `large` marks a long memo text.
  virtual bool SetValue(std::string_view name, const VariantVariable::Variable& value,
                        bool large = false) = 0;                               // 14
  // Writes the values of a row image (named values, then numbered values
  // whose column was not named).
  virtual bool SetRecord(const RowImage& row) = 0;                             // 15
  // Adds a column and gives it `value` in every row; 0 when refused.
  virtual int AddColumn(std::string_view name, const VariantVariable::Variable& value) = 0;   // 16
  // Declares a column of a given type without giving it values; 0 when refused.
  virtual int DefineColumn(std::string_view name, platform::VARTYPE type) = 0; // 17
  virtual int GetFieldCount() = 0;                                             // 18
  virtual bool HasField(std::string_view name) = 0;                            // 19
  // Width of a column; -1 when there is no such column.
  virtual int GetFieldLength(std::string_view name) = 0;                       // 20
  // Counts the rows by walking them.
  virtual long CountRecords() = 0;                                             // 21
  // Ordinal position of the current row (0 after MoveFirst); -1 when not known.
  virtual long GetPosition() = 0;                                              // 22
  virtual bool IsEOF() = 0;                                                    // 23
  virtual bool IsBOF() = 0;                                                    // 24
  virtual bool IsDeleted() = 0;                                                // 25
  virtual bool IsOpen() const = 0;                                             // 26
  // The current position (record number; kEndOfTable at the end).
  virtual std::unique_ptr<Bookmark> GetBookmark() = 0;                         // 27
  // Number of rows (under the filter).
  virtual long GetRecordCount() = 0;                                           // 28
  // Moves to the n-th row (0-based).
  virtual bool SetAbsolutePosition(long n) = 0;                                // 29
  virtual bool MoveFirst() = 0;                                                // 30
  virtual bool MoveLast() = 0;                                                 // 31
  // Moves `count` rows forwards or backwards.
  virtual bool Move(long count, bool forward = true) = 0;                      // 32
  virtual bool MovePrevious() = 0;                                             // 33
  // Goes to a bookmark's row (0: starts a new record; kEndOfTable: end), then
  // moves one forward when `then` is 1 or one back when it is -1 or -2.
  virtual bool SetBookmark(const Bookmark& bookmark, int then = 0) = 0;        // 34
  // Moves by `offset` from the current row (origin 0), the first (1) or the last (2).
  virtual bool MoveFrom(long offset, int origin) = 0;                          // 35
  // Seeks a key in the selected tag under the filter; true when found.
  virtual bool SeekKey(std::string_view key) = 0;                              // 36
  // Removes deleted rows for good.
  virtual bool Pack() = 0;                                                     // 37

  // Convenience for the common step.
  bool MoveNext() { return Move(1, true); }
};

}  // namespace VirtualRowset
