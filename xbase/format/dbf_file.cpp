#include "xbase/format/dbf_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "xbase/base/error.h"

namespace xbase {
namespace {
constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kReadAhead = 65536;  // bytes of records read at once in a walk
constexpr std::size_t kLongestReadAhead = std::size_t(1) << 20;  // ... once the walk has gone on a while
constexpr std::uint64_t kChangeMarkOffset = 14;  // reserved in FoxPro headers; dBASE's "incomplete transaction"
constexpr std::uint64_t kMarkTagOffset = 12;     // reserved (dBASE's multi-user bytes)
}

DbfFile::DbfFile(std::unique_ptr<BlockFile> file, DbfHeader header)
    : file_(std::move(file)), header_(std::move(header)) {}

std::unique_ptr<DbfFile> DbfFile::Open(const std::string& path, bool writable) {
  auto file = BlockFile::Open(path, writable);
  std::uint64_t size = file->Size();
  std::string start(32, '\0');
  start.resize(file->ReadSome(0, start.data(), 32));
  std::string bytes = start;
  std::size_t want = DbfHeaderLength(start);
  if (start.size() == 32 && want > 32 && want <= size) {
    bytes.resize(want);
    file->Read(0, bytes.data(), want);
  }
  // The size after the header: records go to the file before the count, so
  // an append by another process meanwhile cannot make the count look wrong.
  file->RefreshSize();
  size = file->Size();
  DbfHeader header = ParseDbfHeader(bytes, size, path);
  std::unique_ptr<DbfFile> dbf(new DbfFile(std::move(file), std::move(header)));
  dbf->changeMark_ = bytes.size() > kChangeMarkOffset && bytes[kChangeMarkOffset] != 0;
  if (bytes.size() > kChangeMarkOffset) {
    dbf->markTag_ = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[kMarkTagOffset]) |
                                               static_cast<unsigned char>(bytes[kMarkTagOffset + 1]) << 8);
  }
  return dbf;
}

std::unique_ptr<DbfFile> DbfFile::Create(const std::string& path, DbfHeader header) {
  auto file = BlockFile::Create(path);
  std::unique_ptr<DbfFile> dbf(new DbfFile(std::move(file), std::move(header)));
  dbf->header_.recordCount = 0;
  dbf->StampToday();
  std::string bytes = SerializeDbfHeader(dbf->header_);
  bytes.push_back(kEndOfFile);
  dbf->file_->Write(0, bytes.data(), bytes.size());
  return dbf;
}

void DbfFile::ReadRecord(std::uint32_t recno, char* buffer) const {
  if (recno < 1 || recno > header_.recordCount) {
    throw Error(kErrRead, "record " + std::to_string(recno) + " of " + Path() + " does not exist");
  }
  const std::size_t length = header_.recordLength;
  if (recno >= cacheFirst_ && recno < cacheFirst_ + cacheCount_) {
    std::memcpy(buffer, cache_.data() + (recno - cacheFirst_) * length, length);
    lastRead_ = recno;
    return;
  }
  const bool forward = lastRead_ != 0 && recno == lastRead_ + 1;
  const bool backward = lastRead_ != 0 && recno + 1 == lastRead_;
  lastRead_ = recno;
  if (!forward && !backward) {
    if (const char* mapped = Mapped(recno)) {
      std::memcpy(buffer, mapped, length);
    } else {
      file_->Read(header_.RecordOffset(recno), buffer, length);
    }
    return;
  }
  // A walk: read a run of records in the walk's direction in one go. Runs
  // grow while the walk goes on (a long walk costs few reads), and start
  // small again after a jump.
  const bool continues = cacheCount_ != 0 && (forward ? recno == cacheFirst_ + cacheCount_ : recno + 1 == cacheFirst_);
  runBytes_ = continues ? std::min(runBytes_ * 2, kLongestReadAhead) : kReadAhead;
  const auto run = static_cast<std::uint32_t>(std::max<std::size_t>(1, runBytes_ / length));
  std::uint32_t first = forward ? recno : (recno > run ? recno - run + 1 : 1);
  std::uint32_t count = std::min(run, header_.recordCount - first + 1);
  cache_.resize(static_cast<std::size_t>(count) * length);
  file_->Read(header_.RecordOffset(first), cache_.data(), cache_.size());
  cacheFirst_ = first;
  cacheCount_ = count;
  std::memcpy(buffer, cache_.data() + (recno - first) * length, length);
}

void DbfFile::WriteRecord(std::uint32_t recno, const char* buffer) {
  if (recno < 1 || recno > header_.recordCount) {
    throw Error(kErrWrite, "record " + std::to_string(recno) + " of " + Path() + " does not exist");
  }
  file_->Write(header_.RecordOffset(recno), buffer, header_.recordLength);
  if (recno >= cacheFirst_ && recno < cacheFirst_ + cacheCount_) {
    std::memcpy(cache_.data() + (recno - cacheFirst_) * header_.recordLength, buffer, header_.recordLength);
  }
}

std::uint32_t DbfFile::AppendRecord(const char* buffer) {
  std::uint32_t recno = header_.recordCount + 1;
  // Record and marker first, then the count: a count on disk never promises a
  // record that is not there.
  std::string bytes(buffer, header_.recordLength);
  bytes.push_back(kEndOfFile);
  file_->Write(header_.RecordOffset(recno), bytes.data(), bytes.size());
  header_.recordCount = recno;
  StampToday();
  WriteHeaderPrefix();
  return recno;
}

void DbfFile::SetRecordCount(std::uint32_t count) {
  if (count > header_.recordCount) throw Error(kErrUsage, "cannot grow a table by setting its count");
  DropCache();
  header_.recordCount = count;
  StampToday();
  WriteHeaderPrefix();
  std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(count) * header_.recordLength;
  file_->Truncate(end);
  file_->Write(end, &kEndOfFile, 1);
}

void DbfFile::Reload() {
  std::string start(32, '\0');
  std::uint32_t count = 0;
  // Another program may extend the file just after it counted its new
  // record in the header: a count past the file's end is read again a few
  // times before the table is taken for damaged.
  constexpr int kCountRereads = 20;
  for (int attempt = 1;; ++attempt) {
    file_->RefreshSize();
    DropCache();
    lastRead_ = 0;
    if (file_->ReadSome(0, start.data(), 32) != 32) throw Error(kErrData, Path() + " is damaged: the header is cut short");
    count = static_cast<std::uint32_t>(static_cast<unsigned char>(start[4])) |
            static_cast<std::uint32_t>(static_cast<unsigned char>(start[5])) << 8 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(start[6])) << 16 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(start[7])) << 24;
    if (header_.headerLength + static_cast<std::uint64_t>(count) * header_.recordLength <= file_->Size()) break;
    if (attempt >= kCountRereads)
      throw Error(kErrData, Path() + " is damaged: the record count " + std::to_string(count) + " is larger than the file holds");
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  header_.recordCount = count;
  header_.year = 1900 + static_cast<unsigned char>(start[1]);
  header_.month = static_cast<unsigned char>(start[2]);
  header_.day = static_cast<unsigned char>(start[3]);
  changeMark_ = start[kChangeMarkOffset] != 0;
  markTag_ = static_cast<std::uint16_t>(static_cast<unsigned char>(start[kMarkTagOffset]) |
                                        static_cast<unsigned char>(start[kMarkTagOffset + 1]) << 8);
}

std::uint64_t DbfFile::UncountedBytes() const {
  const std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(header_.recordCount) * header_.recordLength;
  const std::uint64_t size = file_->Size();
  return size > end + 1 ? size - end - 1 : 0;
}

void DbfFile::SetChangeMark(bool on, std::uint16_t tag) {
  if (!on) tag = 0;
  const char bytes[3] = {static_cast<char>(tag & 0xFF), static_cast<char>(tag >> 8), static_cast<char>(on ? 1 : 0)};
  file_->WriteThrough(kMarkTagOffset, bytes, 3);
  changeMark_ = on;
  markTag_ = tag;
}

std::uint32_t DbfFile::TakeInUncounted() {
  const std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(header_.recordCount) * header_.recordLength;
  const std::uint64_t size = file_->Size();
  std::uint32_t taken = 0;
  std::vector<char> record(header_.recordLength);
  for (std::uint64_t at = end; at + header_.recordLength <= size && header_.recordCount < 0xFFFFFFFEu;
       at += header_.recordLength) {
    file_->Read(at, record.data(), record.size());
    // A record starts with its deletion flag; anything else is not a record.
    if (record[0] != ' ' && record[0] != '*') break;
    ++header_.recordCount;
    ++taken;
  }
  DropCache();
  SetRecordCount(header_.recordCount);  // writes the count and drops what is left
  return taken;
}

void DbfFile::WriteHeaderPrefix() {
  // Only the date and the count change; other header bytes stay as found.
  std::string prefix = SerializeDbfPrefix(header_);
  file_->Write(1, prefix.data() + 1, 7);
}

void DbfFile::StampToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  header_.year = tm.tm_year + 1900;
  header_.month = tm.tm_mon + 1;
  header_.day = tm.tm_mday;
}

}  // namespace xbase
