#pragma once
// A table file: its header and its fixed-length records. Appends keep the
// header's record count and date true on disk and end the file with the
// end-of-file marker.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xbase/base/file_io.h"
#include "xbase/format/dbf_header.h"
#include "xbase/format/file_map.h"

namespace xbase {

class DbfFile {
 public:
  // Opens and checks a table file; throws Error(kErrOpen) or Error(kErrData).
  static std::unique_ptr<DbfFile> Open(const std::string& path, bool writable = true);
  // Creates a table file with no records; throws Error(kErrCreate).
  static std::unique_ptr<DbfFile> Create(const std::string& path, DbfHeader header);

  const DbfHeader& Header() const { return header_; }
  const std::string& Path() const { return file_->Path(); }
  std::uint32_t RecordCount() const { return header_.recordCount; }
  bool Writable() const { return file_->Writable(); }
  BlockFile& File() { return *file_; }

  // Reads record `recno` (1-based) into `buffer` (recordLength bytes); throws
  // Error(kErrRead) for a record number out of range.
  void ReadRecord(std::uint32_t recno, char* buffer) const;
  // Overwrites an existing record.
  void WriteRecord(std::uint32_t recno, const char* buffer);
  // Adds a record at the end; returns its number.
  std::uint32_t AppendRecord(const char* buffer);
  // Keeps the first `count` records and drops the rest (pack, zap).
  void SetRecordCount(std::uint32_t count);
  // Size of the file on disk.
  std::uint64_t FileSize() const { return file_->Size(); }
  // Forgets the records read ahead. Every write of this process goes through
  // this object and keeps them current; a change by another process must
  // drop them (when its lock is taken).
  void DropCache() const {
    cacheCount_ = 0;
    Unmap();
  }
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Reads the count, the date and the change mark again after another
  // process changed the file (under its lock), and forgets the records read
  // ahead. Throws Error(kErrData) when the header no longer fits the file.
  void Reload();
  // Bytes after the counted records, not counting one end-of-file marker.
  std::uint64_t UncountedBytes() const;
  // The change mark (header byte 14): set while a change of the table, its
  // memo file or its index is under way and cleared when it is complete, so
  // that a change cut short (the process killed) is known afterwards. Both
  // reach the file at once, also in a write batch.
  bool ChangeMark() const { return changeMark_; }
  // With the mark, bytes 12-13 hold a tag that the writer chose (never 0;
  // 0 is a mark without a tag). Other xBase programs write the first 32
  // bytes of the header back as they read them when they opened the table,
  // so a mark can come back long after it was cleared: its stale tag tells
  // it apart.
  std::uint16_t ChangeMarkTag() const { return markTag_; }
  void SetChangeMark(bool on, std::uint16_t tag = 0);
  // Counts the whole records found after the counted ones (repair).
  std::uint32_t TakeInUncounted();

 private:
  DbfFile(std::unique_ptr<BlockFile> file, DbfHeader header);
  void WriteHeaderPrefix();
  void StampToday();

  std::unique_ptr<BlockFile> file_;
  DbfHeader header_;
  bool changeMark_ = false;
  std::uint16_t markTag_ = 0;
  // Records read ahead for walks in record order: a run of records starting
  // at cacheFirst_. Filled only when reads follow one another, so random
  // reads (tag order, seeks) cost one read each.
  mutable std::vector<char> cache_;
  mutable std::uint32_t cacheFirst_ = 0;
  mutable std::uint32_t cacheCount_ = 0;
  mutable std::uint32_t lastRead_ = 0;
  mutable std::size_t runBytes_ = 0;  // the last run's length
  // Records read out of order (tag order, seeks) come from a read-only
  // mapping of the file (file_map.h): no system call per record. Only while
  // nothing is held back (a batch's records are read through the file), and
  // only for records inside the mapping; dropped with the records read ahead.
  const char* Mapped(std::uint32_t recno) const {
    return map_.Range(*file_, header_.RecordOffset(recno), header_.recordLength);
  }
  void Unmap() const { map_.Drop(); }
  mutable FileMap map_;
};

}  // namespace xbase
