// The commit of a durable change and the checkpoints that follow it
// (docs/xbase.md, "Durable commits").
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/base/file_io.h"
#include "xbase/table/commit_journal.h"
#include "xbase/table/table.h"
#include "xbase/table/table_lock.h"

namespace xbase {
namespace {

// The change mark's tag and flag in the table header (dbf_file.cpp).
constexpr std::uint64_t kMarkTagOffsetInHeader = 12;

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The table files a journal's replay writes over, under the locks a writer
// takes (header, then index).
struct ReplayTarget {
  std::unique_ptr<BlockFile> dbf, memo, index;
  CommitJournal::Position superseded;  // records before it no longer count here
  bool touched = false;

  bool Open(const std::string& dbfPath, std::chrono::milliseconds timeout) {
    const std::string dbfFound = FindFileIgnoringCase(dbfPath);
    if (dbfFound.empty()) return false;
    const std::string indexPath = FindFileIgnoringCase(SiblingPath(dbfPath, "cdx"));
    try {
      dbf = BlockFile::Open(dbfFound, true);
      if (!indexPath.empty()) index = BlockFile::Open(indexPath, true);
    } catch (const Error&) {
      return false;
    }
    if (!dbf->Writable() || (index && !index->Writable())) return false;
    dbf->Lock(lock_bytes::kHeader, 1, LockMode::Exclusive, timeout);
    if (index) index->Lock(lock_bytes::kIndex, 1, LockMode::Exclusive, timeout);
    std::uint8_t version = 0;
    dbf->ReadSome(0, &version, 1);
    const std::string memoPath = FindMemoFile(dbfFound, SiblingPath(dbfFound, "fpt"), version).first;
    if (!memoPath.empty()) {
      try {
        memo = BlockFile::Open(memoPath, true);
      } catch (const Error&) {
      }
    }
    return true;
  }

  void Write(const JournalRun& run) {
    BlockFile* file = run.file == JournalRun::Memo ? memo.get() : run.file == JournalRun::Index ? index.get() : dbf.get();
    if (file != nullptr && file->Writable()) file->Write(run.offset, run.bytes.data(), run.bytes.size());
    touched = true;
  }

  // The counter moves on from where it stood (the records carry older
  // values), and the change mark is set: the next writer drops what lies
  // after the counted records and rebuilds the index, as after a kill.
  void Finish(const std::uint8_t (&counterBefore)[4]) {
    if (index) {
      std::uint8_t counter[4] = {counterBefore[0], counterBefore[1], counterBefore[2], counterBefore[3]};
      lock_bytes::EncodeCounter(lock_bytes::DecodeCounter(counter) + 1, counter);
      index->Write(lock_bytes::kIndexCounter, counter, 4);
    }
    const char mark[3] = {0, 0, 1};
    dbf->Write(kMarkTagOffsetInHeader, mark, 3);
    SyncFiles({memo.get(), dbf.get(), index.get()});
  }
};

void ReplayJournal(const std::string& dbfPath, std::chrono::milliseconds timeout, int depth) {
  CommitJournal journal(dbfPath);
  // The group commits this table took part in, recorded in the journal it
  // links to, came before every record of its own since (a table that joins
  // a group puts its own records on the device first).
  const std::string linked = journal.LinkedTablePath();
  if (!linked.empty() && depth == 0) ReplayJournal(linked, timeout, depth + 1);
  if (!journal.FromEarlierStart()) return;
  ReplayTarget own;
  if (!own.Open(dbfPath, timeout)) return;
  if (!journal.FromEarlierStart()) return;  // another process was first
  std::uint8_t counter[4] = {};
  if (own.index) own.index->ReadSome(lock_bytes::kIndexCounter, counter, 4);
  std::vector<std::uint64_t> offsets;
  const auto records = journal.Records(&offsets);
  const std::uint64_t generation = journal.Generation();
  // The other tables the records name, by name, opened and locked in turn.
  std::map<std::string, std::unique_ptr<ReplayTarget>> others;
  std::map<std::string, std::array<std::uint8_t, 4>> otherCounters;
  const std::string folder = FolderOf(dbfPath);
  const std::string ownName = FileNameOf(dbfPath);
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::map<std::uint8_t, ReplayTarget*> named;
    for (const JournalRun& run : records[i]) {
      if (run.file == JournalRun::Name) {
        auto it = others.find(run.bytes);
        if (it == others.end()) {
          auto target = std::make_unique<ReplayTarget>();
          CommitJournal theirs(folder + run.bytes);
          // Only a table still linked here takes these records; the part
          // its own files hold already is passed over.
          if (run.bytes.find('/') != std::string::npos || !SameName(theirs.Link(), ownName) ||
              !target->Open(folder + run.bytes, timeout)) {
            target.reset();
          } else {
            target->superseded = theirs.Superseded();
            std::array<std::uint8_t, 4> theirCounter{};
            if (target->index) target->index->ReadSome(lock_bytes::kIndexCounter, theirCounter.data(), 4);
            otherCounters[run.bytes] = theirCounter;
          }
          it = others.emplace(run.bytes, std::move(target)).first;
        }
        ReplayTarget* target = it->second.get();
        if (target && target->superseded.Before(generation, offsets[i])) target = nullptr;
        named[run.table] = target;
        continue;
      }
      if (run.table == 0) {
        own.Write(run);
      } else if (ReplayTarget* target = named[run.table]) {
        target->Write(run);
      }
    }
  }
  for (auto& [name, target] : others) {
    if (!target || !target->touched) continue;
    std::uint8_t theirs[4];
    for (int b = 0; b < 4; ++b) theirs[b] = otherCounters[name][b];
    target->Finish(theirs);
  }
  own.Finish(counter);
  journal.Reset();
}

}  // namespace

void Table::CommitHeld() {
  std::size_t held = 0;
  for (BlockFile* file : FilesInWriteOrder()) held += file->HeldBytes();
  if (held == 0) return;
  if (UsesJournal()) {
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
  BlockFile* index = cdx_ ? &cdx_->File() : nullptr;
  // What recovery or a rebuilt index wrote past the held writes is not in
  // the journal: on the device first.
  if (unsynced_ || moved_) {
    SyncFiles({memo, &dbf, index});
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
  if (index) {
    for (auto& [offset, bytes] : index->HeldRuns()) runs.push_back({JournalRun::Index, offset, std::move(bytes)});
  }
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
    if (index) index->FlushGrowth();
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
  if (index) index->FlushWrites();
  dbf.FlushWrites();
  // 3. Now and then the files themselves go to the device, and the journal
  //    begins again.
  if (journal_->Pending() > kCheckpointBytes) CheckpointFiles();
}

void Table::CheckpointFiles() {
  BlockFile* memo = memo_ ? &memo_->File() : nullptr;
  BlockFile* index = cdx_ ? &cdx_->File() : nullptr;
  SyncFiles({memo, &dbf_->File(), index});
  if (!UsesJournal()) return;
  if (!journal_) journal_ = std::make_unique<CommitJournal>(path_);
  // The other tables whose group commits this journal holds: their files
  // on the device too before its records stop counting.
  if (journal_->HasRecords() && journal_->NamesOthers()) {
    std::set<std::string> names;
    for (const auto& record : journal_->Records())
      for (const JournalRun& run : record)
        if (run.file == JournalRun::Name) names.insert(run.bytes);
    const std::string folder = FolderOf(path_);
    for (const std::string& name : names) {
      if (name.find('/') == std::string::npos && !SyncTableFiles(folder + name))
        throw Error(kErrWrite, "cannot put " + folder + name + " on the device");
    }
  }
  journal_->Reset();
  journalWritten_ = false;
}

bool Table::UsesJournal() {
  // Every table with an index; one without when it has a journal (it took
  // part in a commit group, or leads one).
  if (cdx_ || journal_) return true;
  if (!FileExists(JournalPath(path_))) return false;
  journal_ = std::make_unique<CommitJournal>(path_);
  return true;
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
  if (!journalWritten_ || unitOpen_ || !dbf_) return;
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
  ReplayJournal(dbfPath, timeout, 0);
}

void Table::CommitTogether(const std::vector<Table*>& tables) {
  // The outermost batch of a durable change of each table, holding writes.
  std::vector<Table*> ready;
  for (Table* table : tables) {
    if (!table || !table->dbf_ || table->batchDepth_ != 1 || !table->unitOpen_) continue;
    if (table->durability_ != Durability::Full) continue;
    std::size_t held = 0;
    for (BlockFile* file : table->FilesInWriteOrder()) held += file->HeldBytes();
    if (held > 0 && std::find(ready.begin(), ready.end(), table) == ready.end()) ready.push_back(table);
  }
  std::exception_ptr failure;
  GroupProgress progress;
  if (ready.size() >= 2 && ready.front() == tables.front()) {
    try {
      CommitGroupOnce(ready, progress);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // A group that failed before its record stood commits none of its tables:
  // one committing alone would keep a change without the rest (an issue's
  // history entry without the change).
  if (failure && !progress.committed) {
    for (Table* table : ready) {
      try {
        table->AbandonBatch(progress.filesTouched);
      } catch (...) {
        // Its locks went with the unit's end; the failure is already told.
      }
    }
  }
  // What the group committed is no longer held: each batch's end only
  // clears its change mark and lets go of its locks. Otherwise each table
  // commits on its own here.
  for (Table* table : tables) {
    if (!table || table->batchDepth_ == 0) continue;
    try {
      table->EndBatch();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

bool Table::CommitGroupOnce(const std::vector<Table*>& ready, GroupProgress& progress) {
  Table& lead = *ready.front();
  // One folder (however each table's path names it): the record names the
  // others by file name.
  std::error_code error;
  const auto folder = std::filesystem::absolute(lead.path_, error).parent_path().lexically_normal();
  for (Table* table : ready) {
    if (std::filesystem::absolute(table->path_, error).parent_path().lexically_normal() != folder || error) return false;
  }
  if (!lead.journal_) lead.journal_ = std::make_unique<CommitJournal>(lead.path_);
  // Each other table's journal links to the lead's, and holds no records of
  // its own meanwhile: what it committed alone is on the device before the
  // group's record, so that a replay of the lead's journal and then its own
  // writes everything in the order it was committed.
  for (std::size_t k = 1; k < ready.size(); ++k) {
    Table& member = *ready[k];
    if (!member.journal_) member.journal_ = std::make_unique<CommitJournal>(member.path_);
    const std::string link = member.journal_->Link();
    if (!link.empty() && !SameName(link, FileNameOf(lead.path_))) return false;
    if (member.journal_->HasRecords()) member.CheckpointFiles();
    if (link.empty()) member.journal_->SetLink(lead.path_);
  }
  // What recovery or a rebuilt index wrote past the held writes.
  for (Table* table : ready) {
    if (!table->unsynced_ && !table->moved_) continue;
    SyncFiles(table->FilesInWriteOrder());
    if (table->moved_) SyncFolderOf(table->path_);
    table->unsynced_ = table->moved_ = false;
  }
  // 1. One record of every table's writes, on the device with one sync.
  std::vector<JournalRun> runs;
  for (std::size_t k = 0; k < ready.size(); ++k) {
    Table& table = *ready[k];
    const auto slot = static_cast<std::uint8_t>(k);
    if (k > 0) runs.push_back({JournalRun::Name, 0, FileNameOf(table.path_), slot});
    if (table.memo_) {
      for (auto& [offset, bytes] : table.memo_->File().HeldRuns())
        runs.push_back({JournalRun::Memo, offset, std::move(bytes), slot});
    }
    for (auto& [offset, bytes] : table.dbf_->File().HeldRuns())
      runs.push_back({JournalRun::Table, offset, std::move(bytes), slot});
    if (table.cdx_) {
      for (auto& [offset, bytes] : table.cdx_->File().HeldRuns())
        runs.push_back({JournalRun::Index, offset, std::move(bytes), slot});
    }
  }
  lead.journal_->Append(runs);
  lead.journalWritten_ = true;
  // 2. The files of each table, not synced, as a table's own commit writes
  //    them (CommitThroughJournal): what makes them grow first, everywhere.
  progress.filesTouched = true;
  try {
    for (Table* table : ready) {
      for (BlockFile* file : table->FilesInWriteOrder()) file->FlushGrowth();
    }
  } catch (const Error&) {
    try {
      lead.journal_->TakeBack();
    } catch (const Error&) {
    }
    throw;
  }
  progress.committed = true;
  for (Table* table : ready) {
    BlockFile& dbf = table->dbf_->File();
    if (table->memo_) table->memo_->File().FlushWrites();
    dbf.FlushWritesFrom(table->Header().headerLength);
    if (table->cdx_) table->cdx_->File().FlushWrites();
    dbf.FlushWrites();
    for (BlockFile* file : table->FilesInWriteOrder()) table->HoldIfInBatch(*file);
  }
  // 3. A checkpoint of the lead's journal syncs the others' files too.
  if (lead.journal_->Pending() > kCheckpointBytes) lead.CheckpointFiles();
  return true;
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

void Table::AbandonBatch(bool filesTouched) {
  for (BlockFile* file : FilesInWriteOrder()) file->DropHeld();
  batchDepth_ = 0;
  if (filesTouched) unitClean_ = false;
  try {
    ReadFilesAgain();
  } catch (const Error&) {
    unitClean_ = false;  // the next writer reads them again and mends them
    ++version_;
  }
  knownCounter_.reset();
  if (unitOpen_ && writeDepth_ == 0) EndUnit();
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
