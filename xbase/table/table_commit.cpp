// The commit of a durable change and the checkpoints that follow it
// (docs/xbase.md, "Durable commits").
#include <chrono>
#include <exception>
#include <memory>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/table/commit_journal.h"
#include "xbase/table/table.h"
#include "xbase/table/table_lock.h"

namespace xbase {
namespace {

// The change mark's tag and flag in the table header (dbf_file.cpp).
constexpr std::uint64_t kMarkTagOffsetInHeader = 12;

}  // namespace

void Table::CommitHeld() {
  std::size_t held = 0;
  for (BlockFile* file : FilesInWriteOrder()) held += file->HeldBytes();
  if (held == 0) return;
  if (cdx_) {
    CommitThroughJournal();
    for (BlockFile* file : FilesInWriteOrder()) HoldIfInBatch(*file);
    return;
  }
  // Without an index the change mark's tag cannot tell one change from the
  // next, and there is no journal: the files go out in an order that keeps
  // them mendable, each step synced. Memo blocks first, with the mark.
  BlockFile* memo = memo_ ? &memo_->File() : nullptr;
  BlockFile& dbf = dbf_->File();
  if (memo && memo->HeldBytes() > 0) {
    memo->FlushWrites();
    SyncFiles({memo});
  }
  if (!markSynced_) SyncFiles({&dbf});
  markSynced_ = true;
  // The records (what makes the file grow first, which a full disk refuses
  // before anything is written over it), then the header that counts them:
  // a count past the file's end would keep the table from opening.
  dbf.FlushGrowth();
  dbf.FlushWritesFrom(Header().headerLength);
  std::vector<BlockFile*> records{&dbf};
  if (memo && unsynced_) records.push_back(memo);
  SyncFiles(records);
  if (dbf.HeldBytes() > 0) {
    dbf.FlushWrites();
    SyncFiles({&dbf});
  }
  if (moved_) SyncFolderOf(path_);
  unsynced_ = moved_ = false;
  for (BlockFile* file : FilesInWriteOrder()) HoldIfInBatch(*file);
}

void Table::CommitThroughJournal() {
  BlockFile* memo = memo_ ? &memo_->File() : nullptr;
  BlockFile& dbf = dbf_->File();
  BlockFile& index = cdx_->File();
  // What recovery or a rebuilt index wrote past the held writes is not in
  // the journal: on the device first.
  if (unsynced_ || moved_) {
    SyncFiles({memo, &dbf, &index});
    if (moved_) SyncFolderOf(path_);
    unsynced_ = moved_ = false;
  }
  // 1. The journal record of every byte the change writes over the three
  //    files, on the device: from here on the change is committed, and a
  //    power cut at any later moment leaves a journal that the next writer
  //    after the system starts again writes over the files once more.
  if (!journal_) journal_ = std::make_unique<CommitJournal>(path_);
  std::vector<JournalRun> runs;
  if (memo) {
    for (auto& [offset, bytes] : memo->HeldRuns()) runs.push_back({JournalRun::Memo, offset, std::move(bytes)});
  }
  for (auto& [offset, bytes] : dbf.HeldRuns()) runs.push_back({JournalRun::Table, offset, std::move(bytes)});
  for (auto& [offset, bytes] : index.HeldRuns()) runs.push_back({JournalRun::Index, offset, std::move(bytes)});
  journal_->Append(runs);
  journalWritten_ = true;
  // 2. The files, not synced: what makes them grow first, which a full disk
  //    refuses before anything is written over them (the record is then
  //    taken back; recovery drops what was added), then memo blocks,
  //    records, index pages and last the table header that counts new
  //    records, so that another program reading meanwhile, or a process
  //    killed half-way, finds the files as after any change cut short.
  try {
    if (memo) memo->FlushGrowth();
    dbf.FlushGrowth();
    index.FlushGrowth();
  } catch (const Error&) {
    try {
      journal_->TakeBack();
    } catch (const Error&) {
      // Left on the device, the record only completes the change after a
      // power cut; the change mark makes the next writer mend the rest.
    }
    throw;
  }
  if (memo) memo->FlushWrites();
  dbf.FlushWritesFrom(Header().headerLength);
  index.FlushWrites();
  dbf.FlushWrites();
  // 3. Now and then the files themselves go to the device, and the journal
  //    begins again.
  if (journal_->Pending() > kCheckpointBytes) CheckpointFiles();
}

void Table::CheckpointFiles() {
  BlockFile* memo = memo_ ? &memo_->File() : nullptr;
  BlockFile* index = cdx_ ? &cdx_->File() : nullptr;
  SyncFiles({memo, &dbf_->File(), index});
  if (!cdx_) return;
  if (!journal_) journal_ = std::make_unique<CommitJournal>(path_);
  journal_->Reset();
  journalWritten_ = false;
}

void Table::Checkpoint() {
  if (!dbf_ || !dbf_->Writable()) return;
  const bool locked = unitOpen_;
  if (!locked) CommitLock().Acquire(CommitFile(), LockMode::Exclusive, lockTimeout_);
  std::exception_ptr failure;
  try {
    CheckpointFiles();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!locked) CommitLock().Release(CommitFile(), LockMode::Exclusive);
  if (failure) std::rethrow_exception(failure);
}

void Table::CheckpointAtClose() {
  if (!journalWritten_ || !cdx_ || unitOpen_ || !dbf_) return;
  // Briefly: another process's change under way will checkpoint in its turn
  // (or its journal waits for the next start of the system).
  const auto wait = std::min(lockTimeout_, std::chrono::milliseconds(500));
  try {
    CommitLock().Acquire(CommitFile(), LockMode::Exclusive, wait);
  } catch (const Error&) {
    return;
  }
  try {
    CheckpointFiles();
  } catch (const Error&) {
    // The journal stays: its records are written again after a power cut.
  }
  CommitLock().Release(CommitFile(), LockMode::Exclusive);
}

void ReplayJournalOfEarlierStart(const std::string& dbfPath, std::chrono::milliseconds timeout) {
  CommitJournal journal(dbfPath);
  if (!journal.FromEarlierStart()) return;
  const std::string dbfFound = FindFileIgnoringCase(dbfPath);
  const std::string indexPath = FindFileIgnoringCase(SiblingPath(dbfPath, "cdx"));
  if (dbfFound.empty() || indexPath.empty()) return;
  std::unique_ptr<BlockFile> dbf, index, memo;
  try {
    dbf = BlockFile::Open(dbfFound, true);
    index = BlockFile::Open(indexPath, true);
  } catch (const Error&) {
    return;
  }
  if (!dbf->Writable() || !index->Writable()) return;
  // The locks a writer takes, in its order: nobody reads or writes meanwhile.
  dbf->Lock(lock_bytes::kHeader, 1, LockMode::Exclusive, timeout);
  index->Lock(lock_bytes::kIndex, 1, LockMode::Exclusive, timeout);
  if (!journal.FromEarlierStart()) return;  // another process was first
  std::uint8_t version = 0;
  dbf->ReadSome(0, &version, 1);
  const std::string memoPath = FindMemoFile(dbfFound, SiblingPath(dbfFound, "fpt"), version).first;
  if (!memoPath.empty()) {
    try {
      memo = BlockFile::Open(memoPath, true);
    } catch (const Error&) {
    }
  }
  std::uint8_t counter[4] = {};
  index->ReadSome(lock_bytes::kIndexCounter, counter, 4);
  for (const std::vector<JournalRun>& record : journal.Records()) {
    for (const JournalRun& run : record) {
      BlockFile* file = run.file == JournalRun::Memo ? memo.get() : run.file == JournalRun::Index ? index.get() : dbf.get();
      if (file != nullptr && file->Writable()) file->Write(run.offset, run.bytes.data(), run.bytes.size());
    }
  }
  // The counter moves on from where it stood (the records carry older
  // values), and the change mark is set: the next writer drops what lies
  // after the counted records and rebuilds the index, as after a kill.
  lock_bytes::EncodeCounter(lock_bytes::DecodeCounter(counter) + 1, counter);
  index->Write(lock_bytes::kIndexCounter, counter, 4);
  const char mark[3] = {0, 0, 1};
  dbf->Write(kMarkTagOffsetInHeader, mark, 3);
  SyncFiles({memo.get(), dbf.get(), index.get()});
  journal.Reset();
}

void Table::SyncMark() {
  if (markSynced_) return;
  if (durability_ != Durability::Full) {
    // Whatever this process committed durably goes to the device before
    // the files are written past the journal.
    if (journalWritten_) CheckpointFiles();
    return;
  }
  // The change mark and the counter on the device, and with them every
  // committed change: what follows writes the files directly, and a
  // journal record replayed over it would undo it.
  CheckpointFiles();
  markSynced_ = true;
}

std::vector<BlockFile*> Table::FilesInWriteOrder() const {
  // Memos before the records that point at them, records before the index
  // entries that point at them.
  std::vector<BlockFile*> files;
  if (memo_) files.push_back(&memo_->File());
  if (dbf_) files.push_back(&dbf_->File());
  if (cdx_) files.push_back(&cdx_->File());
  return files;
}

void Table::BeginBatch() {
  if (batchDepth_++ > 0) return;
  for (BlockFile* file : FilesInWriteOrder()) HoldIfInBatch(*file);
}

void Table::HoldIfInBatch(BlockFile& file) {
  // A durable change holds its writes too, so that its commit can put them
  // out in the order that keeps a power cut mendable.
  const bool durableUnit = unitOpen_ && durability_ == Durability::Full;
  if ((batchDepth_ > 0 || durableUnit) && file.Writable()) file.HoldWrites();
}

void Table::EndBatch() {
  if (batchDepth_ == 0) throw Error(kErrUsage, "no write batch of " + path_ + " is under way");
  --batchDepth_;
  Settle();
}

void Table::WriteHeld() {
  if (unitOpen_ && durability_ == Durability::Full) {
    CommitHeld();
  } else {
    for (BlockFile* file : FilesInWriteOrder()) {
      if (!file->Holding()) continue;
      file->FlushWrites();
      HoldIfInBatch(*file);
    }
  }
  // A batch's locks are let go once what they guard is written.
  if (writeDepth_ == 0 && unitOpen_) EndUnit();
}

void Table::Settle() {
  std::size_t held = 0;
  bool holding = false;
  for (BlockFile* file : FilesInWriteOrder()) {
    held += file->HeldBytes();
    holding = holding || file->Holding();
  }
  if (batchDepth_ > 0 ? held > kBatchLimit : holding) WriteHeld();
}

}  // namespace xbase
