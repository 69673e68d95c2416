/*
 * Keeps a journal beside a table: a header followed by appended records, each holding runs of
 * bytes to be written at offsets of the table's files. Every record carries the header's
 * generation and its own offset and ends with a 64-bit FNV-1a hash, so FindEnd accepts records
 * only while they chain on from Base() and hash correctly. Append adds a record and syncs it,
 * TakeBack blanks the last record, and Reset moves to a new generation so earlier records stop
 * counting. The header also holds the system's boot identity and an optional link to another
 * table's journal with that journal's end position. Most public calls reopen the file and reread
 * the header before acting.
 */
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
// The record's flags (its magic's third byte): always 1, and 2 when it
// names other tables.
constexpr unsigned char kFlagsPlain = 1;
// The plain bit 1 together with 2, which marks a record that names other tables.
constexpr unsigned char kFlagsOthers = 3;
// The link's length in the header, and a bound on it.
constexpr std::uint64_t kLinkLengthOffset = 28;
constexpr std::size_t kLinkMax = 255;

// A record whose magic was zeroed by TakeBack fails here, so the chain stops at it.
bool RecordMagic(const std::string& head, bool& others) {
  const auto flags = static_cast<unsigned char>(head[2]);
  if (head[0] != kRecordMagic[0] || head[1] != kRecordMagic[1] || head[3] != '\0') return false;
  if (flags != kFlagsPlain && flags != kFlagsOthers) return false;
  others = flags == kFlagsOthers;
  return true;
}
// Magic, generation, offset, length, number of runs.
constexpr std::size_t kRecordHead = 4 + 8 + 8 + 4 + 4;
constexpr std::size_t kHashSize = 8;

// Little-endian, low byte first: Put(out, 0x0102, 2) appends 02 01. A record's head holds the
// magic at 0, the generation at 4, its own offset at 12, its length at 20 and its run count at 24.
void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t Get(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

// 64-bit FNV-1a: the standard offset basis and prime.
std::uint64_t Hash(const char* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Keeps the trailing slash: "dir/t.dbj" gives "dir/", and a path without a slash gives "".
std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// Replaces the last three characters whether or not they follow a dot: "data/t.dbf" gives
// "data/t.dbj" and "T.DBF" gives "T.DBJ". Paths shorter than three characters get an extension
// appended instead.
std::string JournalPath(const std::string& tablePath) {
  const bool upper = !tablePath.empty() && std::isupper(static_cast<unsigned char>(tablePath.back()));
  if (tablePath.size() < 3) return tablePath + (upper ? ".DBJ" : ".dbj");
  return tablePath.substr(0, tablePath.size() - 3) + (upper ? "DBJ" : "dbj");
}

CommitJournal::CommitJournal(std::string tablePath) : path_(JournalPath(tablePath)) {}

CommitJournal::~CommitJournal() = default;

// Cached in start_ after the first call.
std::string CommitJournal::StartIdentity() {
  if (!start_.empty()) return start_;
  // The kernel's identity of this start of the system, a UUID in hex.
  std::string text;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> text;
  std::string id;
  // Hex digits are read in pairs and hyphens skipped; reading stops at the first character that is
  // not a hex digit.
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

// A file already open only has its size refreshed; a file that fails to open, or opens read-only,
// counts as absent.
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

// Fails on a short read, a wrong magic or a link length above kLinkMax, the last checked before
// the buffer for the link is sized. On success it also loads link_ and superseded_, which
// WriteHeader later writes back.
bool CommitJournal::ReadHeader(Header& header) {
  std::string bytes(kHeaderSize, '\0');
  if (file_->ReadSome(0, bytes.data(), bytes.size()) != bytes.size()) return false;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  header.generation = Get(bytes, 4, 8);
  header.start = bytes.substr(kJournalStartOffset, kJournalStartBytes);
  const std::uint64_t linkLength = Get(bytes, kLinkLengthOffset, 4);
  if (linkLength > kLinkMax) return false;
  header.link.clear();
  header.superseded = {};
  if (linkLength > 0) {
    std::string more(16 + linkLength, '\0');
    if (file_->ReadSome(kHeaderSize, more.data(), more.size()) != more.size()) return false;
    header.superseded = {Get(more, 0, 8), Get(more, 8, 8)};
    header.link = more.substr(16);
  }
  link_ = header.link;
  superseded_ = header.superseded;
  return true;
}

void CommitJournal::WriteHeader() {
  std::string head(kMagic, sizeof kMagic);
  Put(head, generation_, 8);
  head += StartIdentity();
  Put(head, link_.size(), 4);
  if (!link_.empty()) {
    Put(head, superseded_.generation, 8);
    Put(head, superseded_.end, 8);
    head += link_;
  }
  file_->Write(0, head.data(), head.size());
}

// Walks records from `from` and sets end_ to the first byte that is not part of a valid record.
// namesOthers_ is cleared only when the walk starts at the base, because a walk from partway along
// keeps what the earlier records set.
void CommitJournal::FindEnd(std::uint64_t from) {
  end_ = from;
  if (from <= Base()) namesOthers_ = false;
  const std::uint64_t size = file_->Size();
  std::string head(kRecordHead, '\0');
  std::string record;
  while (end_ + kRecordHead + kHashSize <= size) {
    file_->Read(end_, head.data(), head.size());
    bool others = false;
    if (!RecordMagic(head, others)) break;
    // A record left by an earlier generation fails the first test, and one not lying at the offset
    // it names fails the second.
    if (Get(head, 4, 8) != generation_ || Get(head, 12, 8) != end_) break;
    const std::uint64_t length = Get(head, 20, 4);
    // The lower bound also stops a zero length, which would otherwise never advance end_.
    if (length < kRecordHead + kHashSize || end_ + length > size) break;
    record.resize(length);
    file_->Read(end_, record.data(), record.size());
    if (Get(record, length - kHashSize, 8) != Hash(record.data(), length - kHashSize)) break;
    namesOthers_ = namesOthers_ || others;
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
    // Three cases: no file yet, a damaged header or an earlier boot (both start a new generation),
    // or the current generation, whose end is found again.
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
      // When the cached generation differs from the file's, the walk restarts at the base;
      // otherwise it goes on from the cached end_, reading only records added since.
      if (header.generation != generation_ || end_ < Base()) {
        generation_ = header.generation;
        end_ = Base();
      }
      FindEnd(end_);
    }
  }
  // The old records stay in the file, but their generation no longer matches, so FindEnd stops
  // before them.
  if (fresh) {
    WriteHeader();
    end_ = Base();
    namesOthers_ = false;
  }
  bool others = false;
  for (const JournalRun& run : runs) others = others || run.table != 0;
  std::string out(kRecordMagic, sizeof kRecordMagic);
  out[2] = static_cast<char>(others ? kFlagsOthers : kFlagsPlain);
  Put(out, generation_, 8);
  Put(out, end_, 8);
  std::size_t length = kRecordHead + kHashSize;
  // Each run takes 1 kind byte, 8 of offset, 4 of length and its bytes: two runs of 10 and 20
  // bytes give 36 + 26 + 30 = 92.
  for (const JournalRun& run : runs) length += 1 + 8 + 4 + run.bytes.size();
  Put(out, length, 4);
  Put(out, runs.size(), 4);
  out.reserve(length);
  for (const JournalRun& run : runs) {
    // The file goes in the low 2 bits and the table above them; Records splits them with &3 and
    // >>2.
    Put(out, run.file | (run.table << 2), 1);
    Put(out, run.offset, 8);
    Put(out, run.bytes.size(), 4);
    out += run.bytes;
  }
  // The hash covers the whole record before it, head included.
  Put(out, Hash(out.data(), out.size()), 8);
  file_->Write(end_, out.data(), out.size());
  lastRecord_ = end_;
  end_ += out.size();
  namesOthers_ = namesOthers_ || others;
  try {
    SyncFiles({file_.get()}, created ? path_ : std::string());
  } catch (const Error&) {
    // The sync error is what the caller sees: end_ is moved back, the record is blanked if
    // possible, and any error from that is swallowed before rethrowing.
    end_ = lastRecord_;
    try {
      TakeBack();
    } catch (const Error&) {
    }
    throw;
  }
}

// Zeroing the magic makes FindEnd stop at this record, which drops it and anything after it.
void CommitJournal::TakeBack() {
  if (!file_ || lastRecord_ < Base()) return;
  const char zero[sizeof kRecordMagic] = {};
  file_->Write(lastRecord_, zero, sizeof zero);
  end_ = lastRecord_;
  SyncFiles({file_.get()});
}

// True only for a readable header written under another boot identity that still has at least one
// valid record.
bool CommitJournal::FromEarlierStart() {
  if (!OpenIfThere()) return false;
  Header header;
  if (!ReadHeader(header) || header.start == StartIdentity()) return false;
  generation_ = header.generation;
  FindEnd(Base());
  return end_ > Base();
}

// Like FromEarlierStart, but for any boot.
bool CommitJournal::HasRecords() {
  if (!OpenIfThere()) return false;
  Header header;
  if (!ReadHeader(header)) return false;
  generation_ = header.generation;
  FindEnd(Base());
  return end_ > Base();
}

CommitJournal::Position CommitJournal::End() {
  Header header;
  if (!OpenIfThere() || !ReadHeader(header)) return {};
  generation_ = header.generation;
  FindEnd(Base());
  return {generation_, end_};
}

// The link is a bare file name, resolved in the journal's own folder.
std::string CommitJournal::LinkedTablePath() {
  const std::string link = Link();
  return link.empty() ? std::string() : FolderPrefix(path_) + link;
}

std::string CommitJournal::Link() {
  Header header;
  if (!OpenIfThere() || !ReadHeader(header)) return {};
  return header.link;
}

CommitJournal::Position CommitJournal::Superseded() {
  Header header;
  if (!OpenIfThere() || !ReadHeader(header)) return {};
  return header.superseded;
}

void CommitJournal::SetLink(const std::string& leadTablePath) {
  // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  std::string name = leadTablePath.substr(leadTablePath.find_last_of('/') + 1);
  if (name.empty() || name.size() > kLinkMax) throw Error(kErrUsage, "cannot link " + path_ + " to " + leadTablePath);
  bool created = false;
  Header header;
  if (!OpenIfThere()) {
    file_ = BlockFile::Create(path_);
    created = true;
    generation_ = 1;
  } else if (ReadHeader(header)) {
    // A new generation, so records already in the file stop counting.
    generation_ = header.generation + 1;
  } else {
    generation_ = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }
  // The linked journal's records so far are in the table's files already
  // when there are any (they were written under this table's locks, and
  // the caller holds them now with nothing of this table held back).
  link_ = std::move(name);
  // Records where the lead table's journal ends at this moment.
  superseded_ = CommitJournal(leadTablePath).End();
  WriteHeader();
  end_ = Base();
  namesOthers_ = false;
  SyncFiles({file_.get()}, created ? path_ : std::string());
}

std::vector<std::vector<JournalRun>> CommitJournal::Records(std::vector<std::uint64_t>* offsets) {
  std::vector<std::vector<JournalRun>> records;
  if (offsets) offsets->clear();
  Header header;
  if (!OpenIfThere() || !ReadHeader(header)) return records;
  generation_ = header.generation;
  FindEnd(Base());
  std::string record;
  for (std::uint64_t at = Base(); at < end_;) {
    std::string head(kRecordHead, '\0');
    file_->Read(at, head.data(), head.size());
    const std::uint64_t length = Get(head, 20, 4);
    const std::uint64_t count = Get(head, 24, 4);
    record.resize(length);
    file_->Read(at, record.data(), record.size());
    std::vector<JournalRun> runs;
    std::size_t pos = kRecordHead;
    // The run count is also bounded by the record's length, so a run that claims more bytes than
    // remain ends the parse of that record.
    for (std::uint64_t i = 0; i < count && pos + 13 <= length - kHashSize; ++i) {
      JournalRun run;
      const auto kind = static_cast<std::uint8_t>(Get(record, pos, 1));
      run.file = static_cast<JournalRun::File>(kind & 3);
      run.table = static_cast<std::uint8_t>(kind >> 2);
      run.offset = Get(record, pos + 1, 8);
      const std::uint64_t n = Get(record, pos + 9, 4);
      pos += 13;
      if (pos + n > length - kHashSize) break;
      run.bytes = record.substr(pos, n);
      pos += n;
      runs.push_back(std::move(run));
    }
    records.push_back(std::move(runs));
    // Each record's starting offset in the journal, in step with `records`.
    if (offsets) offsets->push_back(at);
    at += length;
  }
  return records;
}

void CommitJournal::Reset() {
  if (!OpenIfThere()) return;
  Header header;
  const bool readable = ReadHeader(header);
  // Without a readable header there is no link, so no superseded position is taken.
  if (!readable) link_.clear();
  // A linked journal: the linked one's records so far are in the files now.
  const Position superseded =
      link_.empty() ? Position{} : CommitJournal(LinkedTablePath()).End();
  if (readable) {
    if (header.generation != generation_ || end_ < Base()) {
      generation_ = header.generation;
      end_ = Base();
    }
    FindEnd(end_ < Base() ? Base() : end_);
    const bool sameSuperseded =
        superseded.generation == superseded_.generation && superseded.end == superseded_.end;
    // Nothing needs rewriting when there are no records, the header is from this boot and the
    // linked journal's end is unchanged.
    if (end_ == Base() && header.start == StartIdentity() && sameSuperseded) return;  // no records
  }
  // Over a damaged header: a generation no record left in the file can have.
  generation_ = readable ? header.generation + 1
                         : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  superseded_ = superseded;
  WriteHeader();
  SyncFiles({file_.get()});
  end_ = Base();
  namesOthers_ = false;
}

}  // namespace xbase
