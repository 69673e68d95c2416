// Several processes on one table: the read and write scopes, the locks they
// take, picking up other processes' changes, and mending what a writer that
// was cut short left behind. The lock bytes are in table_lock.h; docs/xbase.md
// describes the protocol and the write order.
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

#include "xbase/base/error.h"
#include "xbase/base/file_removal.h"
#include "xbase/table/durability.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;

// The change mark's tag for an index change counter: its low 16 bits, never 0.
std::uint16_t MarkTag(std::uint32_t counter) {
  const auto tag = static_cast<std::uint16_t>(counter);
  return tag != 0 ? tag : 1;
}

bool IsDamage(int code) { return code == kErrData || code == kErrMemo || code == kErrIndex; }

}  // namespace

// --- CountedLock -------------------------------------------------------------

void CountedLock::Acquire(BlockFile& file, LockMode mode, std::chrono::milliseconds timeout) {
  const bool rises = mode == LockMode::Exclusive ? exclusive_ == 0 : shared_ + exclusive_ == 0;
  if (rises) file.Lock(offset_, length_, mode, timeout);
  ++(mode == LockMode::Exclusive ? exclusive_ : shared_);
}

bool CountedLock::TryAcquire(BlockFile& file, LockMode mode) {
  const bool rises = mode == LockMode::Exclusive ? exclusive_ == 0 : shared_ + exclusive_ == 0;
  if (rises && !file.TryLock(offset_, length_, mode)) return false;
  ++(mode == LockMode::Exclusive ? exclusive_ : shared_);
  return true;
}

void CountedLock::Release(BlockFile& file, LockMode mode) {
  int& holders = mode == LockMode::Exclusive ? exclusive_ : shared_;
  if (holders == 0) return;
  --holders;
  if (exclusive_ > 0) return;
  if (shared_ > 0) {
    // Lowering a lock is always granted.
    if (mode == LockMode::Exclusive) file.TryLock(offset_, length_, LockMode::Shared);
    return;
  }
  file.Unlock(offset_, length_);
}

// --- Scopes --------------------------------------------------------------------

Table::WriteScope::WriteScope(Table& table, WriteKind kind, std::uint32_t recno)
    : table_(table), exceptions_(std::uncaught_exceptions()) {
  table_.BeginWrite(kind, recno);
}

Table::WriteScope::~WriteScope() {
  try {
    table_.EndWrite(std::uncaught_exceptions() > exceptions_);
  } catch (const std::exception&) {
    // Ending cannot report; a change mark left set is mended by the next writer.
  }
}

void Table::BeginRead() {
  if (readDepth_++ > 0 || unitOpen_ || writeDepth_ > 0) return;
  try {
    if (!dbf_) Reopen();  // an earlier reopen failed half-way
    for (int attempt = 0;; ++attempt) {
      CommitLock().Acquire(CommitFile(), LockMode::Shared, lockTimeout_);
      bool replaced = false;
      try {
        replaced = Sync();
      } catch (...) {
        CommitLock().Release(CommitFile(), LockMode::Shared);
        throw;
      }
      if (!replaced) break;
      CommitLock().Release(CommitFile(), LockMode::Shared);
      if (attempt >= 3) throw Error(kErrOpen, path_ + " keeps being replaced by another program");
      Reopen();
    }
  } catch (...) {
    --readDepth_;
    throw;
  }
  readLocked_ = true;
}

void Table::EndRead() {
  if (--readDepth_ > 0 || !readLocked_) return;
  readLocked_ = false;
  CommitLock().Release(CommitFile(), LockMode::Shared);
}

bool Table::LetWritersIn() {
  if (readDepth_ != 1 || !readLocked_ || unitOpen_ || writeDepth_ > 0) return false;
  const std::uint64_t before = version_;
  EndRead();
  // A writer of this engine takes the table's header lock before it waits
  // for the index lock that this read held: while another process holds the
  // header, the read waits for it to finish (the lock is not fair, and taken
  // again at once it would starve the writer). A lock kept for long (another
  // program's append or file lock) is waited for only kWriterGrace.
  if (!headerLock_.Held()) {
    BlockFile& dbf = dbf_->File();
    const auto deadline = std::chrono::steady_clock::now() + std::min(lockTimeout_, kWriterGrace);
    auto pause = std::chrono::microseconds(100);
    for (;;) {
      if (dbf.TryLock(lock_bytes::kHeader, 1, LockMode::Shared)) {
        dbf.Unlock(lock_bytes::kHeader, 1);
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
  }
  try {
    BeginRead();
  } catch (...) {
    // The scope still ends as usual; it only holds no lock any more.
    readDepth_ = 1;
    readLocked_ = false;
    throw;
  }
  return version_ != before;
}

void Table::BeginWrite(WriteKind kind, std::uint32_t recno) {
  // Nested in a change under way, or in a batch that holds its locks.
  if (writeDepth_++ > 0 || unitOpen_) return;
  markSynced_ = unsynced_ = moved_ = false;
  try {
    if (!dbf_) Reopen();  // an earlier reopen failed half-way
    if (!dbf_->Writable()) throw Error(kErrWrite, "cannot write " + path_ + ": opened read-only");
    unitKind_ = batchDepth_ > 0 ? WriteKind::Whole : kind;
    unitRecno_ = recno;
    for (int attempt = 0;; ++attempt) {
      AcquireUnitLocks();
      bool replaced = false;
      try {
        replaced = Sync();
      } catch (const Error& e) {
        ReleaseUnitLocks();
        if (!IsDamage(e.code())) throw;
        throw Error(e.code(), std::string(e.what()) + "; run \"papyrel-dbf repair " + path_ + "\" before changing it");
      } catch (...) {
        ReleaseUnitLocks();
        throw;
      }
      if (!replaced) break;
      ReleaseUnitLocks();
      if (attempt >= 3) throw Error(kErrOpen, path_ + " keeps being replaced by another program");
      Reopen();
    }
    try {
      // Another program appends and allocates memo blocks before it changes
      // the index, so the counter need not have moved yet: the record count
      // and the memo file's next free block are read again under the locks
      // every time.
      PickUpAppends();
      // A damaged table is refused before anything is written, the change
      // counter included, so that a refused change leaves every file as it was.
      if (!dbf_->ChangeMark()) RefuseIfDamaged();
      // First the counter: processes that waited see the change even when
      // recovery rebuilds the index under them.
      const std::uint32_t before = cdx_ ? ReadCounter() : 0;
      BumpCounter();
      // A writer that was cut short left its mark: mend what it left. Its
      // tag is that of the counter it moved on, which nobody moved since;
      // a mark with an older tag was written back by another program that
      // read the header while an earlier change was under way.
      // The counter moves only here in a change, so that the tag stays
      // right until the mark is cleared.
      const std::uint16_t tag = MarkTag(cdx_ ? before + 1 : 1);
      // (The tag of the counter before that too: after a power cut during
      // recovery the counter may be on the device without the new tag.)
      if (dbf_->ChangeMark() && (!cdx_ || dbf_->ChangeMarkTag() == 0 || dbf_->ChangeMarkTag() == MarkTag(before) ||
                                 dbf_->ChangeMarkTag() == MarkTag(before - 1))) {
        dbf_->SetChangeMark(true, tag);  // recovery cut short is taken up again
        Recover();
      }
      RefuseIfDamaged();
      dbf_->SetChangeMark(true, tag);
    } catch (...) {
      ReleaseUnitLocks();
      retired_.clear();
      throw;
    }
  } catch (...) {
    --writeDepth_;
    throw;
  }
  unitOpen_ = true;
  unitClean_ = true;
  for (BlockFile* file : FilesInWriteOrder()) HoldIfInBatch(*file);
}

void Table::EndWrite(bool failed) {
  if (writeDepth_ == 1 && failed && unitOpen_) {
    // A change that failed half-way may have left records and tags apart.
    try {
      WriteHeld();
      Recover();
    } catch (const std::exception&) {
      unitClean_ = false;  // the mark stays; the next writer mends
    }
  }
  if (--writeDepth_ > 0) return;
  if (!unitOpen_) return;
  std::size_t held = 0;
  for (BlockFile* file : FilesInWriteOrder()) held += file->HeldBytes();
  if (batchDepth_ > 0 && held > 0) return;  // the batch keeps its locks until it writes
  if (held > 0) {
    WriteHeld();  // a durable change's commit; it ends the unit
    return;
  }
  EndUnit();
}

void Table::EndUnit() {
  for (BlockFile* file : FilesInWriteOrder()) {
    if (file->HeldBytes() > 0) return;  // not written yet: the locks stay
  }
  std::exception_ptr unsynced;
  if (durability_ == Durability::Full && (unsynced_ || moved_)) {
    // Recovery or a rebuilt index wrote past the held writes: on the device
    // before the mark is cleared. Failing, the mark stays set.
    try {
      SyncFiles(FilesInWriteOrder());
      if (moved_) SyncFolderOf(path_);
      unsynced_ = moved_ = false;
    } catch (const Error&) {
      unitClean_ = false;
      unsynced = std::current_exception();
    }
  }
  if (batchDepth_ == 0) {
    for (BlockFile* file : FilesInWriteOrder()) {
      if (file->Holding()) file->FlushWrites();  // nothing is held: only stops holding
    }
  }
  if (unitClean_) {
    try {
      dbf_->SetChangeMark(false);
    } catch (const Error&) {
      // Left set: the next writer rebuilds what needs it.
    }
  }
  ReleaseUnitLocks();
  retired_.clear();
  unitOpen_ = false;
  if (unsynced) std::rethrow_exception(unsynced);
}

// --- Locks -----------------------------------------------------------------------

void Table::AcquireUnitLocks() {
  // Always in this order (a record, header, memo, index), so that two
  // writers never wait for each other; the whole file only under the header
  // (AcquireHeaderAndFileLocks).
  BlockFile& dbf = dbf_->File();
  if (unitKind_ == WriteKind::Whole) {
    AcquireHeaderAndFileLocks();
  } else {
    if (unitKind_ == WriteKind::Record) AcquireRecordLock(unitRecno_);
    try {
      headerLock_.Acquire(dbf, LockMode::Exclusive, lockTimeout_);
    } catch (...) {
      if (unitKind_ == WriteKind::Record) ReleaseRecordLock(unitRecno_);
      throw;
    }
  }
  try {
    if (memo_) memoLock_.Acquire(memo_->File(), LockMode::Exclusive, lockTimeout_);
    try {
      if (cdx_) indexLock_.Acquire(cdx_->File(), LockMode::Exclusive, lockTimeout_);
    } catch (...) {
      if (memo_) memoLock_.Release(memo_->File(), LockMode::Exclusive);
      throw;
    }
  } catch (...) {
    if (unitKind_ == WriteKind::Whole) ReleaseFileLock();
    headerLock_.Release(dbf, LockMode::Exclusive);
    if (unitKind_ == WriteKind::Record) ReleaseRecordLock(unitRecno_);
    throw;
  }
}

void Table::ReleaseUnitLocks() {
  if (cdx_) indexLock_.Release(cdx_->File(), LockMode::Exclusive);
  if (memo_) memoLock_.Release(memo_->File(), LockMode::Exclusive);
  // The whole file before the header: another program's append that waits
  // for the header must find its record's byte free.
  if (unitKind_ == WriteKind::Whole) ReleaseFileLock();
  headerLock_.Release(dbf_->File(), LockMode::Exclusive);
  if (unitKind_ == WriteKind::Record) ReleaseRecordLock(unitRecno_);
}

void Table::AcquireRecordLock(std::uint32_t recno) {
  int& holders = recordLocks_[recno];
  // Under the whole-file lock the byte is locked already.
  if (holders == 0 && !fileLock_.Held()) {
    try {
      dbf_->File().Lock(lock_bytes::Record(recno), 1, LockMode::Exclusive, lockTimeout_);
    } catch (...) {
      recordLocks_.erase(recno);
      throw;
    }
  }
  ++holders;
}

void Table::ReleaseRecordLock(std::uint32_t recno) {
  auto it = recordLocks_.find(recno);
  if (it == recordLocks_.end()) return;
  if (--it->second > 0) return;
  recordLocks_.erase(it);
  if (!fileLock_.Held()) dbf_->File().Unlock(lock_bytes::Record(recno), 1);
}

void Table::AcquireFileLock() { fileLock_.Acquire(dbf_->File(), LockMode::Exclusive, lockTimeout_); }

void Table::AcquireHeaderAndFileLocks() {
  // Another program appending takes the header lock (waiting for it) and
  // then, under it and without waiting, the lock of the record it adds; its
  // append fails when that byte is locked. So the whole file is locked only
  // while this process holds the header: never in the middle of such an
  // append. Records that others hold locked keep the file from being had at
  // once; then the header is let go, so that they can go on, and both are
  // tried again.
  BlockFile& dbf = dbf_->File();
  const auto deadline = std::chrono::steady_clock::now() + lockTimeout_;
  auto pause = std::chrono::microseconds(500);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    headerLock_.Acquire(dbf, LockMode::Exclusive, std::max(left, std::chrono::milliseconds(0)));
    if (fileLock_.TryAcquire(dbf, LockMode::Exclusive)) return;
    headerLock_.Release(dbf, LockMode::Exclusive);
    if (std::chrono::steady_clock::now() >= deadline) {
      throw Error(kErrLock, "cannot lock " + dbf.Path() + ": another program has held records of it for " +
                                std::to_string(lockTimeout_.count()) + " ms (the table is in use; try again)");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

void Table::ReleaseFileLock() {
  if (!fileLock_.Held()) return;
  if (fileLock_.Holders() > 1 || recordLocks_.empty()) {
    fileLock_.Release(dbf_->File(), LockMode::Exclusive);
    return;
  }
  // Let go of the file, but not of the records still locked inside it (the
  // system joined their bytes into the file's lock).
  fileLock_.Forget();
  std::uint64_t from = lock_bytes::kFile;
  for (auto it = recordLocks_.rbegin(); it != recordLocks_.rend(); ++it) {
    const std::uint64_t at = lock_bytes::Record(it->first);
    if (at < lock_bytes::kFile) continue;
    if (at > from) dbf_->File().Unlock(from, at - from);
    from = at + 1;
  }
  if (from < lock_bytes::kHeader) dbf_->File().Unlock(from, lock_bytes::kHeader - from);
}

void Table::CarryLocks(BlockFile& fresh, const BlockFile& old) {
  auto carry = [&](std::uint64_t offset, std::uint64_t length, LockMode mode) {
    if (!fresh.TryLock(offset, length, mode)) throw Error(kErrLock, "cannot lock " + fresh.Path());
  };
  auto mode = [](const CountedLock& l) { return l.HeldExclusive() ? LockMode::Exclusive : LockMode::Shared; };
  if (&old == &dbf_->File()) {
    if (fileLock_.Held()) carry(fileLock_.Offset(), fileLock_.Length(), LockMode::Exclusive);
    for (const auto& [recno, holders] : recordLocks_) carry(lock_bytes::Record(recno), 1, LockMode::Exclusive);
    if (headerLock_.Held()) carry(headerLock_.Offset(), 1, mode(headerLock_));
  } else if (memo_ && &old == &memo_->File()) {
    if (memoLock_.Held()) carry(memoLock_.Offset(), 1, mode(memoLock_));
  } else if (cdx_ && &old == &cdx_->File()) {
    if (indexLock_.Held()) carry(indexLock_.Offset(), 1, mode(indexLock_));
  }
}

void Table::LockRecord(std::uint32_t recno) {
  if (askedRecords_.count(recno)) return;
  AcquireRecordLock(recno);
  askedRecords_.insert(recno);
}

void Table::LockAppend() {
  if (askedAppend_) return;
  headerLock_.Acquire(dbf_->File(), LockMode::Exclusive, lockTimeout_);
  askedAppend_ = true;
}

void Table::LockFile() {
  if (askedFile_) return;
  // Every record, and appends too.
  AcquireHeaderAndFileLocks();
  askedFile_ = true;
}

void Table::UnlockAll() {
  if (askedFile_) {
    ReleaseFileLock();  // before the header, as above
    headerLock_.Release(dbf_->File(), LockMode::Exclusive);
  }
  askedFile_ = false;
  if (askedAppend_) headerLock_.Release(dbf_->File(), LockMode::Exclusive);
  askedAppend_ = false;
  for (std::uint32_t recno : askedRecords_) ReleaseRecordLock(recno);
  askedRecords_.clear();
}

// --- Other processes' changes ------------------------------------------------------

std::uint32_t Table::ReadCounter() {
  std::uint8_t b[4] = {};
  if (cdx_->File().ReadSome(lock_bytes::kIndexCounter, b, 4) != 4) return 0;
  return lock_bytes::DecodeCounter(b);
}

void Table::BumpCounter() {
  if (!cdx_) return;
  const std::uint32_t counter = ReadCounter() + 1;
  std::uint8_t b[4];
  lock_bytes::EncodeCounter(counter, b);
  cdx_->File().WriteThrough(lock_bytes::kIndexCounter, b, 4);
  knownCounter_ = counter;
}

bool Table::Sync() {
  std::optional<std::uint32_t> counter;
  if (cdx_) {
    counter = ReadCounter();
    if (knownCounter_ && *knownCounter_ == *counter) return false;
  }
  // Something changed (without an index there is no telling what): a pack
  // elsewhere replaces the files; other changes are read again.
  if (!dbf_->File().IsFileAt(path_) || (memo_ && !memo_->File().IsFileAt(memo_->Path())) ||
      (cdx_ && !cdx_->File().IsFileAt(cdx_->File().Path()))) {
    return true;
  }
  ReadFilesAgain();
  knownCounter_ = counter;
  return false;
}

void Table::ReadFilesAgain() {
  dbf_->Reload();
  if (memo_) memo_->Reload();
  if (cdx_) {
    tags_.clear();
    cdx_->Reload();
    CompileTags();
  }
  ++version_;
}

void Table::PickUpAppends() {
  dbf_->Reload();
  if (memo_) memo_->Reload();
}

void Table::Reopen() {
  const std::set<std::uint32_t> records = askedRecords_;
  const bool append = askedAppend_, file = askedFile_;
  tags_.clear();
  cdx_.reset();
  memo_.reset();
  dbf_.reset();
  retired_.clear();
  // The locks went with the files.
  for (CountedLock* l : {&headerLock_, &fileLock_, &memoLock_, &indexLock_}) l->Forget();
  recordLocks_.clear();
  askedRecords_.clear();
  askedAppend_ = askedFile_ = false;
  knownCounter_.reset();
  ++version_;
  OpenFiles();
  for (BlockFile* f : FilesInWriteOrder()) HoldIfInBatch(*f);
  // Locks the caller asked for are taken again on the new files.
  if (file) LockFile();
  if (append) LockAppend();
  for (std::uint32_t recno : records) LockRecord(recno);
}

// --- Damage and recovery -------------------------------------------------------------

void Table::RefuseIfDamaged() {
  const std::uint64_t extra = dbf_->UncountedBytes();
  if (extra == 0) return;
  const std::uint32_t length = Header().recordLength;
  if (extra < length) {
    // Less than a record: never one that was counted or reported added.
    dbf_->SetRecordCount(RecordCount());
    return;
  }
  throw Error(kErrData, path_ + " holds " + std::to_string(extra / length) + " record(s) after the " +
                            std::to_string(RecordCount()) +
                            " its header counts, which a change could overwrite; run \"papyrel-dbf repair " + path_ +
                            "\" before changing it");
}

void Table::Recover() {
  WriteHeld();
  // The mark on the device before recovery writes past it; what recovery
  // writes is synced before the mark is cleared.
  SyncMark();
  unsynced_ = true;
  RemoveLeftovers();
  // Records are written before the header counts them: what lies after the
  // counted records was never reported added.
  const DbfHeader& h = Header();
  const std::uint64_t end = h.headerLength + static_cast<std::uint64_t>(RecordCount()) * h.recordLength;
  if (dbf_->FileSize() != end + 1) dbf_->SetRecordCount(RecordCount());
  // The index is written last and may be half-changed: build it afresh.
  RebuildIndex();
}

void Table::RemoveLeftovers() {
  const std::string dbfNew = path_ + ".new";
  const std::string memoPath = memo_ ? memo_->Path() : MemoPath();
  const std::string memoNew = memoPath + ".new";
  if (FileExists(dbfNew)) {
    // Pack stopped before moving its files into place: the old ones stand.
    // The new memo file goes first: left alone, it would be taken for one
    // whose table was moved into place.
    RemoveFile(memoNew);
    if (durability_ == Durability::Full) SyncFolderOf(dbfNew);
    RemoveFile(dbfNew);
  } else if (memo_ && FileExists(memoNew)) {
    // Pack moved its new table into place but not yet the memo file that
    // belongs to it (the new files are complete before the first move).
    auto fresh = MemoFile::Open(memoNew);
    CarryLocks(fresh->File(), memo_->File());
    fresh->File().RenameTo(memoPath);
    moved_ = true;
    retired_.push_back(std::shared_ptr<MemoFile>(std::move(memo_)));
    memo_ = std::move(fresh);
    HoldIfInBatch(memo_->File());
  }
  const std::string indexPath = cdx_ ? cdx_->File().Path() : IndexPath();
  RemoveFile(indexPath + ".new");
}

}  // namespace xbase
