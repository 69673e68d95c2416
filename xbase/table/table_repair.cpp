// papyrel-dbf repair: the raw part (header, leftovers, unreadable memo file
// or index) under the table's locks, then the rest through an open table.
#include "xbase/table/table_repair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "xbase/base/error.h"
#include "xbase/format/dbf_field.h"
#include "xbase/table/durability.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;

// Header byte 14: MendTableFile treats any nonzero value there as a change that was cut short, and
// writes it back to 0 once the file is mended.
constexpr std::uint64_t kChangeMarkOffset = 14;
// This byte is written right after the last counted record, so a mended file is header plus
// records plus one.
constexpr char kEndOfFile = 0x1A;

// Decodes a little-endian 32-bit value: the bytes 05 00 00 00 give 5.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Local time as YYYYMMDD-HHMMSS. It names the copies made before repair.
std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// The sibling file with `extension`, in the case the table's name has.
std::string Sibling(const std::string& path, const char* lower, const char* upper) {
  // The case is chosen from the path's last character: "T.DBF" looks for an upper-case extension.
  // When no file matches, case aside, the wanted path is returned, so a missing file can still be
  // created there.
  const bool up = !path.empty() && std::isupper(static_cast<unsigned char>(path.back()));
  std::string want = SiblingPath(path, up ? upper : lower);
  std::string found = FindFileIgnoringCase(want);
  return found.empty() ? want : found;
}

// The table file's header fields and what follows the counted records.
void MendTableFile(BlockFile& dbf, bool& hadMark, RepairResult& result) {
  unsigned char head[32];
  // The first 32 bytes hold the count (offset 4), the header length (8) and the record length
  // (10), all little-endian.
  if (dbf.ReadSome(0, head, 32) != 32) throw Error(kErrData, dbf.Path() + ": the header is cut short; repair cannot mend it");
  const std::uint32_t count = Le32(head + 4);
  const std::uint64_t headerLength = head[8] | head[9] << 8;
  const std::uint64_t recordLength = head[10] | head[11] << 8;
  hadMark = head[kChangeMarkOffset] != 0;
  const std::uint64_t size = dbf.Size();
  // A record needs at least its deletion flag and one byte, and a header needs at least 33 bytes.
  // Lengths outside these bounds cannot be mended.
  if (recordLength < 2 || headerLength < 33 || headerLength > size) {
    throw Error(kErrData, dbf.Path() + ": the header's lengths do not fit the file; repair cannot mend it");
  }
  // Only whole records count. For example, a 1000-byte file with a 200-byte header and 100-byte
  // records holds (1000 - 200) / 100 = 8 records, and a trailing part record is cut.
  const std::uint64_t whole = (size - headerLength) / recordLength;
  std::uint64_t keep = count;
  if (count > whole) {
    keep = whole;
    result.changes.push_back("the header counted " + std::to_string(count) + " records; the file holds " +
                             std::to_string(whole) + ", now counted");
  } else if (whole > count) {
    // With the change mark set, records past the count came from a change cut short. keep stays at
    // count, and the truncation below drops them.
    if (hadMark) {
      result.changes.push_back("dropped " + std::to_string(whole - count) +
                               " record(s) that a change cut short left after the " + std::to_string(count) +
                               " counted");
    } else {
      // Records written before a count that was never raised (or lowered
      // since): a record starts with its deletion flag.
      std::vector<char> record(recordLength);
      // Each record that begins with ' ' or '*' is counted, and the first other byte stops the
      // scan. The cap keeps the count within the 32 bits the header stores.
      while (keep < whole && keep < 0xFFFFFFFEu) {
        dbf.Read(headerLength + keep * recordLength, record.data(), record.size());
        if (record[0] != ' ' && record[0] != '*') break;
        ++keep;
      }
      if (keep > count) {
        result.changes.push_back("counted " + std::to_string(keep - count) + " record(s) found after the " +
                                 std::to_string(count) + " the header counted");
      }
    }
  }
  const std::uint64_t end = headerLength + keep * recordLength;
  // One byte past the records is allowed for the end-of-file byte. With end 1000 and size 1005, 4
  // bytes are reported dropped. This is reported only when no other message already explains the
  // cut.
  if (!hadMark && keep == count && size > end + 1) {
    result.changes.push_back("dropped " + std::to_string(size - end - 1) + " byte(s) after the counted records");
  }
  // The file is rewritten unless it is exactly end + 1 bytes with the count unchanged. The count
  // goes in first, then the file is truncated to the records and the end-of-file byte is written
  // after them.
  if (size != end + 1 || keep != count) {
    const auto k = static_cast<std::uint32_t>(keep);
    const unsigned char bytes[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                    static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
    dbf.Write(4, bytes, 4);
    dbf.Truncate(end);
    dbf.Write(end, &kEndOfFile, 1);
  }
  // The mark is cleared last, once the count and length agree.
  if (hadMark) {
    const char zero = 0;
    dbf.Write(kChangeMarkOffset, &zero, 1);
  }
}

// Leftover files of a pack or reindex cut short, as recovery treats them.
void MendLeftovers(const std::string& path, const std::string& memoPath, const std::string& indexPath,
                   RepairResult& result) {
  // A new table beside the old one means the pack never moved it, so it and any new memo file are
  // dropped. A new memo file alone means the table was already moved, so it is moved into place. A
  // new index is always removed, because the index is rebuilt afterwards. Errors from removing
  // files are ignored.
  std::error_code ec;
  if (FileExists(path + ".new")) {
    fs::remove(path + ".new", ec);
    result.changes.push_back("removed " + path + ".new, left by a pack cut short");
    if (FileExists(memoPath + ".new")) {
      fs::remove(memoPath + ".new", ec);
      result.changes.push_back("removed " + memoPath + ".new, left by a pack cut short");
    }
  } else if (FileExists(memoPath + ".new")) {
    fs::rename(memoPath + ".new", memoPath, ec);
    if (ec) throw Error(kErrWrite, "cannot move " + memoPath + ".new into place: " + ec.message());
    result.changes.push_back("moved " + memoPath + ".new into place, as the pack that left it would have");
  }
  if (FileExists(indexPath + ".new")) {
    fs::remove(indexPath + ".new", ec);
    result.changes.push_back("removed " + indexPath + ".new, left by a reindex cut short");
  }
}

// Copies a file through the file layer, so that a failed write names the
// system's reason (a full disk) rather than a generic one.
void CopyFile(const std::string& from, const std::string& to) {
  // The copy is made in 1 MiB chunks. A short read of 0 ends it early rather than looping.
  auto in = BlockFile::Open(from, false);
  auto out = BlockFile::Create(to);
  std::vector<char> chunk(1 << 20);
  for (std::uint64_t at = 0; at < in->Size();) {
    const std::size_t n = in->ReadSome(at, chunk.data(), chunk.size());
    if (n == 0) break;
    out->Write(at, chunk.data(), n);
    at += n;
  }
  // On the disk, with its name, before the file it copies is changed.
  out->Sync();
  SyncFolderOf(to);
}

// Matches the system's message texts for no space, a file too large and an exceeded quota inside
// an error's text.
bool IsFullDisk(const std::string& text) {
  for (int code : {ENOSPC, EFBIG, EDQUOT}) {
    if (text.find(std::strerror(code)) != std::string::npos) return true;
  }
  return false;
}

// Declared here because RepairTable, below, calls it.
void MendFiles(const std::string& path, const std::string& memoPath, MemoFormat memoFormat,
               const std::string& indexPath, const std::vector<TagDef>& knownTags,
               std::chrono::milliseconds timeout, RepairResult& result);

}  // namespace

namespace {

// A table that opens for reading only (other programs' variants of the
// format) is not damage that repair mends: it is left as it is. A table
// that does not open at all is what repair is for.
void RefuseTablesReadLeniently(const std::string& path) {
  // An Error on open means damage, so repair goes on. A table that opens but leaves warnings is
  // refused before any copy or change is made.
  std::vector<std::string> left;
  try {
    left = Table::Open(path)->WarningsRepairLeaves();
  } catch (const Error&) {
    return;
  }
  if (!left.empty()) {
    throw Error(kErrData, "cannot repair " + path + ": it is read as other programs write it, for reading only (" +
                              left.front() + "); nothing was changed");
  }
}

}  // namespace

RepairResult RepairTable(const std::string& given, const std::vector<TagDef>& knownTags, int lockTimeoutMs) {
  // The given path is resolved case-insensitively; nothing is done for a missing file.
  const std::string path = FindFileIgnoringCase(given);
  if (path.empty()) throw Error(kErrOpen, "cannot open " + given + ": no such file");
  std::string memoPath = Sibling(path, "fpt", "FPT");
  MemoFormat memoFormat = MemoFormat::Fpt;
  {
    // The table's first byte, its version, picks where and in which format the memo file is looked
    // for. Fpt beside the table stays the default when none is found.
    unsigned char version = 0;
    BlockFile::Open(path, false)->ReadSome(0, &version, 1);
    auto [found, format] = FindMemoFile(path, memoPath, version);
    if (!found.empty()) std::tie(memoPath, memoFormat) = std::tie(found, format);
  }
  RefuseTablesReadLeniently(path);
  const std::string indexPath = Sibling(path, "cdx", "CDX");
  const auto timeout = std::chrono::milliseconds(lockTimeoutMs);
  RepairResult result;

  // One stamp serves all three copies, so they share the same suffix.
  const std::string stamp = Stamp();
  std::vector<std::pair<std::string, std::string>> copied;  // file, copy
  for (const std::string& file : {path, memoPath, indexPath}) {
    if (!FileExists(file)) continue;
    const std::string copy = file + "." + stamp + ".bak";
    std::string why;
    try {
      CopyFile(file, copy);
    } catch (const Error& e) {
      why = e.what();
    }
    // The failed copy joins the list so that its partial file is removed together with the earlier
    // copies; no copy is left behind.
    if (!why.empty()) {
      // No copy half made: a full disk leaves nothing behind but the files
      // as they were.
      std::error_code ec;
      copied.emplace_back(file, copy);
      for (const auto& [from, bak] : copied) fs::remove(bak, ec);
      throw Error(kErrWrite, IsFullDisk(why) ? "cannot repair " + path + ": the disk is full (copying " + file +
                                                   " failed: " + why + "); nothing was changed"
                                             : "cannot copy " + file + " before repairing it: " + why +
                                                   "; nothing was changed");
    }
    copied.emplace_back(file, copy);
    result.copies.push_back(copy);
  }
  // Only a write failure, or a message naming a full disk, puts the copies back by renaming them
  // over the files. Any other error is rethrown with the copies left in place.
  try {
    MendFiles(path, memoPath, memoFormat, indexPath, knownTags, timeout, result);
  } catch (const Error& e) {
    if (e.code() != kErrWrite && !IsFullDisk(e.what())) throw;
    // A write failed half-way (a full disk): the copies become the files
    // again, byte for byte.
    for (const auto& [file, copy] : copied) {
      std::error_code ec;
      fs::rename(copy, file, ec);
    }
    if (IsFullDisk(e.what())) {
      throw Error(kErrWrite, "cannot repair " + path + ": the disk is full (" + e.what() + "); nothing was changed");
    }
    throw Error(kErrWrite, "cannot repair " + path + ": " + e.what() + "; nothing was changed");
  }
  return result;
}

namespace {

void MendFiles(const std::string& path, const std::string& memoPath, MemoFormat memoFormat,
               const std::string& indexPath, const std::vector<TagDef>& knownTags,
               std::chrono::milliseconds timeout, RepairResult& result) {
  // Decided under the raw locks, but acted on only through the open table after the raw files are
  // closed.
  bool rebuildIndex = false;
  {
    // The raw part, with every lock of the table held (table_lock.h).
    auto dbf = BlockFile::Open(path);
    if (!dbf->Writable()) throw Error(kErrWrite, "cannot repair " + path + ": it is read-only");
    // Both the whole-file range and the header byte are taken exclusively, then the memo byte and
    // the index byte. Any of them throws after `timeout` if another process keeps it.
    dbf->Lock(lock_bytes::kFile, lock_bytes::kFileLength, LockMode::Exclusive, timeout);
    dbf->Lock(lock_bytes::kHeader, 1, LockMode::Exclusive, timeout);
    std::unique_ptr<BlockFile> memo, index;
    if (FileExists(memoPath)) {
      memo = BlockFile::Open(memoPath);
      memo->Lock(lock_bytes::kMemo, 1, LockMode::Exclusive, timeout);
    }
    if (FileExists(indexPath)) {
      index = BlockFile::Open(indexPath);
      index->Lock(lock_bytes::kIndex, 1, LockMode::Exclusive, timeout);
    }
    // Leftovers come first, so a memo file moved into place is the one checked below.
    MendLeftovers(path, memoPath, indexPath, result);
    bool hadMark = false;
    MendTableFile(*dbf, hadMark, result);
    // The first 32 bytes give the header length. The whole header is then read, at least 32 bytes
    // and never past the file's end.
    std::string header(32, '\0');
    dbf->Read(0, header.data(), 32);
    header.resize(std::min<std::uint64_t>(std::max<std::size_t>(32, DbfHeaderLength(header)), dbf->Size()));
    dbf->Read(0, header.data(), header.size());
    const bool hasMemoFields = ParseDbfHeader(header, dbf->Size(), path).HasMemo();
    // The memo file counts as readable only when it exists and opens.
    if (hasMemoFields || memo) {
      bool readable = false;
      try {
        readable = memo && MemoFile::Open(memoPath, true, memoFormat) != nullptr;
      } catch (const Error&) {
        readable = false;
      }
      // Only FPT memo files are replaced. An unreadable file of another format stops repair with
      // the copies kept.
      if (!readable && memoFormat != MemoFormat::Fpt) {
        throw Error(kErrMemo, memoPath + " cannot be read, and repair does not rewrite dBase memo files (.dbt)");
      }
      // An unreadable memo file, or one that is missing while the header has memo fields, is
      // replaced by an empty FPT file.
      if (!readable && (memo || hasMemoFields)) {
        MemoFile::Create(memoPath);
        result.changes.push_back(memo ? "the memo file could not be read: replaced by an empty one (its memos are in the copy)"
                                      : "the memo file was missing: created empty");
      }
    }
    // Opening the index is only a test. On failure, known tags let it be removed and rebuilt;
    // without them, repair stops.
    if (index) {
      try {
        CdxFile::Open(indexPath);
      } catch (const Error& e) {
        if (knownTags.empty()) {
          throw Error(kErrIndex, std::string(e.what()) +
                                     "; its tags cannot be read and are not known, so repair cannot rebuild it");
        }
        index.reset();
        std::error_code ec;
        fs::remove(indexPath, ec);
        rebuildIndex = true;
        result.changes.push_back(std::string("the index could not be read (") + e.what() + "): built anew with " +
                                 std::to_string(knownTags.size()) + " tag(s)");
      }
    } else if (!knownTags.empty()) {
      rebuildIndex = true;
      result.changes.push_back("the index was missing: built anew with " + std::to_string(knownTags.size()) +
                               " tag(s)");
    }
  }

  // The raw files closed with the scope above, so the table opens and takes its own locks.
  auto table = Table::Open(path);
  table->SetLockTimeout(timeout);
  // The index is created before the memo pointers are cleared and the tags reindexed, so keys are
  // formed from the mended records.
  if (rebuildIndex) table->CreateIndex(knownTags);
  for (auto& line : table->ClearBrokenMemos()) result.changes.push_back(std::move(line));
  if (table->TagCount() > 0) {
    table->Reindex();
    if (!rebuildIndex) result.changes.push_back("rebuilt the index's " + std::to_string(table->TagCount()) + " tag(s)");
  }
  // What repair changed is on the disk before it reports, whatever the
  // durability setting.
  if (!SyncTableFiles(path)) throw Error(kErrWrite, "cannot put the repaired files of " + path + " on the disk");
  // Problems the check still finds are reported, not thrown.
  result.problems = table->Check();
}

}  // namespace

// --- Table's part ---------------------------------------------------------------

void Table::CreateIndex(const std::vector<TagDef>& tags) {
  // An empty index with the tags' definitions is written, closed and reopened under its found
  // name. Its lock is taken by hand because the scope began while there was no index, then
  // RebuildIndex fills it.
  WriteScope scope(*this, WriteKind::Whole);
  std::vector<TagInfo> infos = TagInfosFor(Header(), tags);
  auto fresh = CdxFile::Create(IndexPath(), infos, std::vector<std::vector<IndexEntry>>(infos.size()));
  fresh.reset();
  cdx_ = CdxFile::Open(FindFileIgnoringCase(IndexPath()));
  indexLock_.Acquire(cdx_->File(), LockMode::Exclusive, lockTimeout_);  // as the scope would have
  HoldIfInBatch(cdx_->File());
  CompileTags();
  RebuildIndex();
}

// Every memo pointer of every record is checked. Each record is rewritten only when one of its
// pointers was blanked, and the version moves on only when something was cleared.
std::vector<std::string> Table::ClearBrokenMemos() {
  std::vector<std::string> cleared;
  if (!Header().HasMemo()) return cleared;
  WriteScope scope(*this, WriteKind::Whole);
  const auto& fields = Fields();
  std::vector<char> record(Header().recordLength);
  for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
    dbf_->ReadRecord(r, record.data());
    bool changed = false;
    for (const auto& f : fields) {
      if (!Header().IsMemoField(f)) continue;
      std::string why;
      try {
        const std::uint32_t block = MemoBlockOf(f, record.data());
        // A block inside the memo file's header is refused before Length is asked. Length throws
        // for a pointer that does not reach a memo, and that error's text becomes the reason.
        if (block != 0 && memo_ && memo_->InHeader(block)) {
          why = "block " + std::to_string(block) + " lies in the memo file's header";
        } else if (block != 0 && memo_) {
          memo_->Length(block);
        }
        // Without a memo file, every nonzero pointer is blanked.
        if (block != 0 && !memo_) why = "there is no memo file";
      } catch (const Error& e) {
        why = e.what();
      }
      if (why.empty()) continue;
      SetMemoBlock(f, record.data(), 0);
      changed = true;
      cleared.push_back("record " + std::to_string(r) + ", field " + f.name + ": blanked a memo pointer (" + why + ")");
    }
    if (changed) dbf_->WriteRecord(r, record.data());
  }
  if (!cleared.empty()) ++version_;
  return cleared;
}

}  // namespace xbase
