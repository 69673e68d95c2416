#pragma once
// The header of a table file (.dbf): version, date of the last change, record
// count, lengths, code page and the field descriptors. Parsing checks that the
// pieces fit together so that a damaged header is refused before any record
// is read or written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

struct DbfField {
  std::string name;  // upper-case as stored
  char type = 'C';   // C N F L D M, and I B T Y G P 0 read where met
  int offset = 0;    // byte offset in the record (the deletion flag is byte 0)
  int length = 0;
  int decimals = 0;
  std::uint8_t flags = 0;  // Visual FoxPro field flags (1 system, 2 nullable, 4 binary)
  // Bits of the record's _NullFlags system field (Visual FoxPro), counted
  // from the lowest bit of its first byte; -1 when the field has none. The
  // null bit marks a NULL value; the varlength bit of a V or Q field says
  // that the field's last byte holds the length of its value.
  int nullBit = -1;
  int varLengthBit = -1;
  int nullFlagsOffset = 0;  // where _NullFlags starts in the record
};

struct DbfHeader {
  std::uint8_t version = 0x03;
  int year = 0, month = 0, day = 0;  // date of the last change
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint8_t tableFlags = 0;
  std::uint8_t languageByte = 0x03;
  std::vector<DbfField> fields;
  // What other readers accept but this engine only reads (the table is then
  // opened for reading only): one line each; empty for a sound header.
  std::vector<std::string> warnings;

  // Visual FoxPro tables (0x30, 0x31, 0x32): 263-byte backlink, binary memo pointers.
  bool IsVisual() const { return version == 0x30 || version == 0x31 || version == 0x32; }
  // True when a field keeps its data in the memo file.
  bool IsMemoField(const DbfField& f) const;
  bool HasMemo() const;
  std::uint64_t RecordOffset(std::uint32_t recno) const {
    return headerLength + static_cast<std::uint64_t>(recno - 1) * recordLength;
  }
};

// Numbers the _NullFlags bits of the fields (ParseDbfHeader does this).
void AssignNullFlagBits(DbfHeader& header);

// Parses a header from the first bytes of a file of `fileSize` bytes. Throws
// Error(kErrData) with a text naming `path` and what is wrong: a short file, an
// unknown version, field descriptors that do not fit, a record count larger
// than the file. A record length one byte longer or shorter than the fields
// need, when the file's size says the records are as long as the fields
// need, and fields of width 0 are read: they are noted in `warnings`.
DbfHeader ParseDbfHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& path);
// How many bytes ParseDbfHeader needs at most for a header whose first 32 bytes are `start`.
std::size_t DbfHeaderLength(std::string_view start);

// A header for a new FoxPro 2.x table (0xF5 with memo fields, 0x03 without)
// with the given fields; offsets and lengths are filled in. Throws
// Error(kErrData) for a bad name, type or width.
struct FieldDefLike {
  std::string name;
  char type;
  int length;
  int decimals;
};
DbfHeader MakeDbfHeader(const std::vector<FieldDefLike>& fields, std::uint8_t languageByte);

// The header as stored, including descriptors and terminator (and the backlink
// area of Visual FoxPro tables), headerLength bytes.
std::string SerializeDbfHeader(const DbfHeader& header);
// The first 32 bytes only (for updating count and date).
std::string SerializeDbfPrefix(const DbfHeader& header);

}  // namespace xbase
