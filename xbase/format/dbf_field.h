#pragma once
// Reading and writing the bytes of one field of a record buffer. Text stays in
// the table's code page here; conversion to UTF-8 happens in the callers that
// face the module.

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/base/value.h"
#include "xbase/format/dbf_header.h"

namespace xbase {

// The stored bytes of a field.
inline std::string_view FieldBytes(const DbfField& f, const char* record) {
  return std::string_view(record + f.offset, static_cast<std::size_t>(f.length));
}

// A numeric text (blank-padded) as a number; blank or unreadable gives 0.
double ParseNumber(std::string_view text);
// True when `text` (trimmed) is a whole number text such as "-12.5" or "3e2".
bool LooksNumeric(std::string_view text);
// A number right-aligned in `length` characters with `decimals` decimals.
// Throws Error(kErrType) naming `field` when it does not fit.
std::string FormatNumber(double value, int length, int decimals, std::string_view field);
// A "CCYYMMDD" date as a Julian day; blank or invalid gives 0.
std::int64_t ParseDate(std::string_view text);
// A Julian day as "CCYYMMDD"; 0 gives eight blanks.
std::string FormatDate(std::int64_t julian);
// True for "T", "t", "Y", "y".
inline bool IsTrueByte(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// Whether the record marks the field NULL in its _NullFlags field.
bool IsNullField(const DbfField& f, const char* record);
// Takes the NULL mark off a field that is given a value.
void ClearNullFlag(const DbfField& f, char* record);
// Puts the bytes of a value (at most the field's width) into the record and
// takes the NULL mark off. A V or Q field given fewer bytes than its width is
// padded (blanks for V, zeros for Q), holds the length in its last byte and
// gets its varlength bit; given its whole width, the bit is cleared.
void PutFieldBytes(const DbfField& f, char* record, std::string_view bytes);
// Marks a nullable field NULL and blanks its bytes; throws Error(kErrType)
// naming the field when it cannot be NULL.
void SetNullField(const DbfField& f, char* record);
// The bytes of the field's value: a V or Q field whose varlength bit is set
// holds its length in its last byte; other fields hold their whole width.
std::string_view FieldValueBytes(const DbfField& f, const char* record);

// The value of a non-memo field for expressions (Character: raw bytes); a
// NULL field gives the blank value of its type with `null` set.
Value DecodeField(const DbfField& f, const char* record);
// The field as text in the table's code page (what f4str shows before the
// code page conversion): the stored bytes for C N F L D, readable text for
// the binary types I B T Y.
std::string FieldText(const DbfField& f, const char* record, bool visual);

// True for the bytes a logical field holds: T t Y y F f N n, and ? or a
// blank for no value.
bool IsLogicalByte(char c);
// Whether a numeric field holds NUL bytes (written by some programs as
// padding); they read as blanks.
bool HoldsNulBytes(const DbfField& f, const char* record);
// What is wrong with the stored bytes of a non-memo field: a date field
// holding text that is no date (it reads as blank), a logical field holding
// another byte (it reads as NULL where NULL can be shown, false in
// expressions), a number padded with NUL bytes; empty when nothing.
std::string FieldProblem(const DbfField& f, const char* record);

// The memo block a memo field points to (10 ASCII digits, or a 4-byte number
// in Visual FoxPro tables); 0 for none. Throws Error(kErrMemo) for a pointer
// that is not a number.
std::uint32_t MemoBlockOf(const DbfField& f, const char* record);
void SetMemoBlock(const DbfField& f, char* record, std::uint32_t block);

}  // namespace xbase
