#include "xbase/table/commit_journal.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>

#include "xbase/base/error.h"
#include "xbase/base/file_io.h"
#include "xbase/table/durability.h"

namespace xbase {
namespace {

constexpr char kMagic[4] = {'P', 'J', '2', '\0'};
constexpr char kRecordMagic[4] = {'P', 'R', '\1', '\0'};
// Magic, generation, offset, length, number of runs.
constexpr std::size_t kRecordHead = 4 + 8 + 8 + 4 + 4;
constexpr std::size_t kHashSize = 8;

void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t Get(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

std::uint64_t Hash(const char* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::string JournalPath(const std::string& tablePath) {
  const bool upper = !tablePath.empty() && std::isupper(static_cast<unsigned char>(tablePath.back()));
  if (tablePath.size() < 3) return tablePath + (upper ? ".DBJ" : ".dbj");
  return tablePath.substr(0, tablePath.size() - 3) + (upper ? "DBJ" : "dbj");
}

CommitJournal::CommitJournal(std::string tablePath) : path_(JournalPath(tablePath)) {}

CommitJournal::~CommitJournal() = default;

std::string CommitJournal::StartIdentity() {
  if (!start_.empty()) return start_;
  // The kernel's identity of this start of the system, a UUID in hex.
  std::string text;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> text;
  std::string id;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-') continue;
    const int high = HexDigit(text[i]);
    const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (high < 0 || low < 0) break;
    id.push_back(static_cast<char>(high * 16 + low));
    ++i;
  }
  // Without one, every start looks alike: records are then never written
  // again (the system's own crash safety is all there is). Never all zeros,
  // which stands for a start that is over.
  if (id.size() != kJournalStartBytes) id.assign(kJournalStartBytes, '\1');
  start_ = id;
  return start_;
}

bool CommitJournal::OpenIfThere() {
  if (file_) {
    file_->RefreshSize();
    return true;
  }
  if (!FileExists(path_)) return false;
  try {
    file_ = BlockFile::Open(path_, true);
  } catch (const Error&) {
    return false;
  }
  if (!file_->Writable()) {
    file_.reset();
    return false;
  }
  return true;
}

bool CommitJournal::ReadHeader(Header& header) {
  std::string bytes(kHeaderSize, '\0');
  if (file_->ReadSome(0, bytes.data(), bytes.size()) != bytes.size()) return false;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  header.generation = Get(bytes, 4, 8);
  header.start = bytes.substr(kJournalStartOffset, kJournalStartBytes);
  return true;
}

void CommitJournal::FindEnd(std::uint64_t from) {
  end_ = from;
  const std::uint64_t size = file_->Size();
  std::string head(kRecordHead, '\0');
  std::string record;
  while (end_ + kRecordHead + kHashSize <= size) {
    file_->Read(end_, head.data(), head.size());
    if (std::memcmp(head.data(), kRecordMagic, sizeof kRecordMagic) != 0) break;
    if (Get(head, 4, 8) != generation_ || Get(head, 12, 8) != end_) break;
    const std::uint64_t length = Get(head, 20, 4);
    if (length < kRecordHead + kHashSize || end_ + length > size) break;
    record.resize(length);
    file_->Read(end_, record.data(), record.size());
    if (Get(record, length - kHashSize, 8) != Hash(record.data(), length - kHashSize)) break;
    end_ += length;
  }
}

void CommitJournal::Append(const std::vector<JournalRun>& runs) {
  bool created = false;
  bool fresh = false;  // a new generation begins with this record
  if (!OpenIfThere()) {
    file_ = BlockFile::Create(path_);
    created = fresh = true;
    generation_ = 1;
  } else {
    Header header;
    if (!ReadHeader(header)) {
      // A damaged header: a generation no record left in the file can have.
      generation_ = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
      fresh = true;
    } else if (header.start != StartIdentity()) {
      // Begun before the system last started, and replayed since (writers
      // replay before they write): its records are done.
      generation_ = header.generation + 1;
      fresh = true;
    } else {
      if (header.generation != generation_ || end_ < kHeaderSize) {
        generation_ = header.generation;
        end_ = kHeaderSize;
      }
      FindEnd(end_);
    }
  }
  if (fresh) {
    std::string head(kMagic, sizeof kMagic);
    Put(head, generation_, 8);
    head += StartIdentity();
    head.resize(kHeaderSize, '\0');
    file_->Write(0, head.data(), head.size());
    end_ = kHeaderSize;
  }
  std::string out(kRecordMagic, sizeof kRecordMagic);
  Put(out, generation_, 8);
  Put(out, end_, 8);
  std::size_t length = kRecordHead + kHashSize;
  for (const JournalRun& run : runs) length += 1 + 8 + 4 + run.bytes.size();
  Put(out, length, 4);
  Put(out, runs.size(), 4);
  out.reserve(length);
  for (const JournalRun& run : runs) {
    Put(out, run.file, 1);
    Put(out, run.offset, 8);
    Put(out, run.bytes.size(), 4);
    out += run.bytes;
  }
  Put(out, Hash(out.data(), out.size()), 8);
  file_->Write(end_, out.data(), out.size());
  lastRecord_ = end_;
  end_ += out.size();
  try {
    SyncFiles({file_.get()}, created ? path_ : std::string());
  } catch (const Error&) {
    end_ = lastRecord_;
    try {
      TakeBack();
    } catch (const Error&) {
    }
    throw;
  }
}

void CommitJournal::TakeBack() {
  if (!file_ || lastRecord_ < kHeaderSize) return;
  const char zero[sizeof kRecordMagic] = {};
  file_->Write(lastRecord_, zero, sizeof zero);
  end_ = lastRecord_;
  SyncFiles({file_.get()});
}

bool CommitJournal::FromEarlierStart() {
  if (!OpenIfThere()) return false;
  Header header;
  if (!ReadHeader(header) || header.start == StartIdentity()) return false;
  generation_ = header.generation;
  FindEnd(kHeaderSize);
  return end_ > kHeaderSize;
}

std::vector<std::vector<JournalRun>> CommitJournal::Records() {
  std::vector<std::vector<JournalRun>> records;
  Header header;
  if (!OpenIfThere() || !ReadHeader(header)) return records;
  generation_ = header.generation;
  FindEnd(kHeaderSize);
  std::string record;
  for (std::uint64_t at = kHeaderSize; at < end_;) {
    std::string head(kRecordHead, '\0');
    file_->Read(at, head.data(), head.size());
    const std::uint64_t length = Get(head, 20, 4);
    const std::uint64_t count = Get(head, 24, 4);
    record.resize(length);
    file_->Read(at, record.data(), record.size());
    std::vector<JournalRun> runs;
    std::size_t pos = kRecordHead;
    for (std::uint64_t i = 0; i < count && pos + 13 <= length - kHashSize; ++i) {
      JournalRun run;
      run.file = static_cast<JournalRun::File>(Get(record, pos, 1));
      run.offset = Get(record, pos + 1, 8);
      const std::uint64_t n = Get(record, pos + 9, 4);
      pos += 13;
      if (pos + n > length - kHashSize || run.file > JournalRun::Index) break;
      run.bytes = record.substr(pos, n);
      pos += n;
      runs.push_back(std::move(run));
    }
    records.push_back(std::move(runs));
    at += length;
  }
  return records;
}

void CommitJournal::Reset() {
  if (!OpenIfThere()) return;
  Header header;
  const bool readable = ReadHeader(header);
  if (readable) {
    if (header.generation != generation_ || end_ < kHeaderSize) {
      generation_ = header.generation;
      end_ = kHeaderSize;
    }
    FindEnd(end_ < kHeaderSize ? kHeaderSize : end_);
    if (end_ == kHeaderSize && header.start == StartIdentity()) return;  // no records
  }
  // Over a damaged header: a generation no record left in the file can have.
  generation_ = readable ? header.generation + 1
                         : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::string head(kMagic, sizeof kMagic);
  Put(head, generation_, 8);
  head += StartIdentity();
  head.resize(kHeaderSize, '\0');
  file_->Write(0, head.data(), head.size());
  SyncFiles({file_.get()});
  end_ = kHeaderSize;
}

}  // namespace xbase
