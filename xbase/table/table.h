#pragma once
// An open table: the table file, its memo file and its compound index, shared
// by every handle opened on the same file in this process (one Table per
// path). The table keeps every tag right after each change and counts its
// changes, so that handles can tell when their record buffer went stale.

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/base/code_page.h"
#include "xbase/expr/expression.h"
#include "xbase/format/dbf_file.h"
#include "xbase/format/memo_file.h"
#include "xbase/index/cdx_file.h"
#include "xbase/table/durability.h"
#include "xbase/table/table_lock.h"

namespace xbase {

struct FieldDef;
struct TagDef;
class CommitJournal;

// Memo texts of a record not yet written (code-page bytes by field index).
using PendingMemos = std::map<int, std::string>;

// A tag with its key and FOR expressions, compiled once for the table.
struct TableTag {
  CdxTag* cdx = nullptr;
  Expression key;
  std::optional<Expression> filter;
};

class Table : public ExprScope {
 public:
  // The open table for `path` (a .dbf path that exists), opening it when no
  // handle of the process has it open. Throws Error (kErrOpen, kErrData,
  // kErrMemo, kErrIndex, kErrExpression) when a file is missing or damaged,
  // and Error(kErrLock) when another process keeps the table's header or
  // index locked (while it changes them) for longer than `lockTimeout`.
  static std::shared_ptr<Table> Open(const std::string& path,
                                     std::chrono::milliseconds lockTimeout = std::chrono::milliseconds(5000));
  // Creates the table file, its memo file when a field is a memo and its
  // index when tags are given, then opens it. Refuses (kErrCreate) to replace
  // an existing file.
  static std::shared_ptr<Table> Create(const std::string& path, const std::vector<FieldDef>& fields,
                                       const std::vector<TagDef>& tags);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& Path() const { return path_; }
  // The file name without folder and extension, upper-cased.
  const std::string& DefaultAlias() const { return alias_; }
  const DbfHeader& Header() const { return dbf_->Header(); }
  const std::vector<DbfField>& Fields() const { return dbf_->Header().fields; }
  const CodePage& Codes() const { return codePage_; }
  std::uint32_t RecordCount() const { return dbf_->RecordCount(); }
  // Moves on every change of a record, of the record count or of an index.
  std::uint64_t Version() const { return version_; }
  // Moves with every change but this process's appends (Append): while it
  // stands, the records counted before are as they were, and any new ones
  // were appended after them. Read it in a ReadScope, which first picks up
  // other processes' changes (any of which moves it).
  std::uint64_t Rewrites() const { return version_ - appends_; }
  // A value that a caller derived from the records (kept with the open table
  // for as long as a handle of this process has it open), by name.
  std::shared_ptr<void>& Derived(const std::string& name) { return derived_[name]; }
  bool HasMemoFile() const { return memo_ != nullptr; }
  bool IsMemo(int field) const { return Header().IsMemoField(Fields()[static_cast<std::size_t>(field)]); }

  // Field index by name without regard to case; -1 when none.
  int FieldIndex(std::string_view name) const;
  std::optional<FieldInfo> FindField(std::string_view alias, std::string_view name) const override;
  std::string ToTableText(std::string_view utf8) const override;
  int CodePageNumber() const override { return codePage_.Number(); }

  // --- Records ---
  void ReadRecord(std::uint32_t recno, char* buffer) const { dbf_->ReadRecord(recno, buffer); }
  // The memo text (code-page bytes) a memo field of `record` points to.
  std::string ReadMemo(int field, const char* record) const;
  std::uint32_t MemoLength(int field, const char* record) const;
  // The value of a field for expressions; memo texts come from `pending` first.
  Value FieldValue(int field, const char* record, const PendingMemos* pending = nullptr) const;
  // A character field's bytes in `record` (see ExprRecord::CharacterBytes).
  std::optional<std::string_view> CharacterBytes(int field, const char* record) const;

  // Overwrites record `recno` with `record` and brings every tag up to date.
  void WriteRecord(std::uint32_t recno, const char* record);
  // Stores `text` for memo field `field` of existing record `recno` whose
  // buffer is `record` (updated with the new pointer), then writes the record.
  void WriteMemoField(std::uint32_t recno, char* record, int field, std::string_view text);
  // Appends a record: every memo text is written to fresh blocks (from
  // `pending`, else copied from the memo the buffer points to), then the
  // record and its tag entries. Returns the new record number.
  std::uint32_t Append(char* record, const PendingMemos& pending);

  void Pack();          // drops deleted records, rewrites the memo file, rebuilds the index
  void CompressMemo();  // rewrites the memo file without unused blocks
  void Reindex();       // rebuilds every tag from the records (in a new file moved into place)
  void Zap();           // removes every record

  // --- Write batches ---
  // Between BeginBatch and EndBatch the table's changes are held in memory
  // and written together: a few large writes instead of several small ones
  // per change (file_io.h). Every handle of this process sees the changes at
  // once; other processes see them when the batch ends. Batches nest; the
  // outermost EndBatch writes the memo file first, then the table, then the
  // index. A batch holding more than kBatchLimit bytes writes them and goes
  // on. EndBatch throws Error(kErrWrite); what could not be written stays
  // held, and the next change or batch end tries again.
  static constexpr std::size_t kBatchLimit = std::size_t(4) << 20;
  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return batchDepth_ > 0; }
  // Writes what a batch holds so far; the batch goes on. In a commit group
  // the group's end writes it, with the other tables' writes.
  void FlushBatch() {
    if (!commitGroup_) WriteHeld();
  }

  // --- Commit groups (table_commit.cpp) ---
  // Ends the batches of `tables` (each begun with BeginBatch) as one
  // commit: with durability full and the tables in one folder, the writes of
  // all of them go into one record of the first table's journal, put on the
  // device with one sync, so that after a power cut either all of them are
  // there or none (commit_journal.h). Otherwise each ends on its own. Every
  // batch ends either way; throws the first Error.
  static void CommitTogether(const std::vector<Table*>& tables);
  // The commit group this table is part of in this process (an opaque
  // owner, or null): a change to another table that goes with it joins it.
  void* CommitGroupOwner() const { return commitGroup_; }
  void SetCommitGroupOwner(void* owner) { commitGroup_ = owner; }

  // --- Checkpoints (table_commit.cpp) ---
  // A durable commit of a table with an index is on the device once its
  // journal record is; the files are written at once and synced by a
  // checkpoint: when the journal passes kCheckpointBytes, before pack,
  // zap or a rebuilt index, when the table closes, or here. Checkpoint
  // waits for the commit lock (Error kErrLock past the lock timeout) and
  // throws Error(kErrWrite) when a file cannot be synced.
  static constexpr std::uint64_t kCheckpointBytes = std::uint64_t(1) << 20;
  void Checkpoint();

  // --- Tags (in the index's directory order, which is by name) ---
  std::size_t TagCount() const { return tags_.size(); }
  const TableTag& Tag(std::size_t i) const { return tags_[i]; }
  // By name, or else by key expression, without regard to case; -1 when none.
  int FindTag(std::string_view nameOrExpression) const;
  // Tags of the index whose expressions this engine cannot compile, with
  // the reason. They are not among the tags above; while there are any, the
  // table is read but every change is refused.
  struct UnusableTag {
    std::string name, expression, reason;
  };
  const std::vector<UnusableTag>& UnusableTags() const { return unusableTags_; }

  // --- Tables read leniently (open_warnings.cpp) ---
  // What the table holds that other readers read but this engine does not
  // write (a record length one byte off, a field of width 0, numbers padded
  // with NUL bytes, a missing memo file, a language byte of no known page),
  // one line each. While there are any, the table is read and every change
  // is refused.
  const std::vector<std::string>& OpenWarnings() const { return openWarnings_; }
  bool ReadOnly() const { return !openWarnings_.empty(); }
  // Throws Error(kErrData) naming the table and the first warning when it is
  // open for reading only.
  void RefuseWritesWhenReadOnly() const;
  // True when the table's memo file was missing: memo fields read as NULL.
  bool MemoFileMissing() const { return memoMissing_; }
  // The warnings but the missing memo file, which repair mends.
  std::vector<std::string> WarningsRepairLeaves() const;

  // The tag selected when the table is opened: the first in directory order.
  int DefaultTag() const { return tags_.empty() ? -1 : 0; }
  // Whether the record belongs in the tag (FOR expression) and its key.
  bool InTag(std::size_t tag, const ExprRecord& record) const;
  std::string KeyOf(std::size_t tag, const ExprRecord& record) const;

  // What is wrong with the table, its memo file and its tags; empty when the
  // files are consistent. Reports damage, never throws for it.
  std::vector<std::string> Check() const;

  // --- Several processes (table_lock.cpp) ---
  // Every read of the files happens in a ReadScope and every change in a
  // WriteScope; scopes nest, and only the outermost takes locks (table_lock.h).
  // A ReadScope holds the index lock shared (the header lock without an
  // index) and first picks up what other processes changed: when the index's
  // change counter moved, the header, memo header and index are read again
  // and every handle re-reads its record; files that another process
  // replaced (pack) are opened afresh. A WriteScope holds the table's header
  // lock, the record's lock (Record), or the whole file (Whole, and every
  // write in a batch), the memo lock and the index lock exclusively. It
  // mends what a writer that was cut short left (Recover), refuses a
  // damaged table (Error kErrData naming repair), sets the change mark and
  // moves the counter; at its end the change mark is cleared and the locks
  // let go, or, in a write batch, when the batch writes what it holds.
  // Locks that cannot be had within the lock timeout throw Error(kErrLock).
  enum class WriteKind { Record, Append, Whole };
  class ReadScope {
   public:
    explicit ReadScope(Table& table) : table_(table) { table_.BeginRead(); }
    ~ReadScope() { table_.EndRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    // Lets other processes' changes in, then takes the lock again (see
    // LetWritersIn). Only for the outermost scope; true when the table changed.
    bool LetWritersIn() { return table_.LetWritersIn(); }

   private:
    Table& table_;
  };
  class WriteScope {
   public:
    WriteScope(Table& table, WriteKind kind, std::uint32_t recno = 0);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

   private:
    Table& table_;
    int exceptions_;
  };
  // Between the chunks of a long read: lets go of the read lock, waits (a
  // bounded time) while a writer of another process is under way, and takes
  // the lock again, picking up what changed. Nothing when the read is nested
  // in another scope or a change. True when the table changed meanwhile.
  bool LetWritersIn();
  static constexpr std::chrono::milliseconds kWriterGrace{250};
  void SetLockTimeout(std::chrono::milliseconds timeout) { lockTimeout_ = timeout; }
  // Whether a commit waits for its writes to reach the device (durability.h).
  void SetDurability(Durability durability) { durability_ = durability; }
  Durability GetDurability() const { return durability_; }
  std::chrono::milliseconds LockTimeout() const { return lockTimeout_; }
  // Locks a caller asks for (d4lock and its like); they keep other processes
  // from changing the record, from appending, or from changing anything
  // (LockFile: every record and appends), until UnlockAll or until the
  // table's last handle closes. Writes of this process go on as before. A
  // child process started by fork shares the parent's open files, and with
  // them these locks.
  void LockRecord(std::uint32_t recno);
  void LockAppend();
  void LockFile();
  void UnlockAll();

  // --- Repair (table_repair.cpp) ---
  // Builds an index with these tags for a table whose index was lost, then
  // fills it from the records. Throws as Create does.
  void CreateIndex(const std::vector<TagDef>& tags);
  // Blanks memo pointers that point past the end of the memo file or at
  // something that is not a memo; returns one line per pointer blanked.
  std::vector<std::string> ClearBrokenMemos();

 private:
  explicit Table(std::string path);
  void OpenFiles();
  // Collects the warnings of a lenient open: the header's, the code page's
  // and NUL bytes in the numbers of the first record.
  void NoteOpenWarnings(const std::string& codePageWarning);
  std::string MissingMemoWarning() const;
  void CompileTags();
  void RefuseWritesWithUnusableTags() const;
  void UpdateTags(std::uint32_t recno, const char* oldRecord, const char* newRecord);
  void RemoveFromTag(std::size_t tag, const std::string& key, std::uint32_t recno);
  // Writes the table and memo file anew beside the old ones and moves them
  // into place; `pack` leaves deleted records out and builds the index aside
  // with them.
  void Rewrite(bool pack);
  std::vector<std::vector<IndexEntry>> BuildEntries() const;
  std::string MemoPath() const;
  std::string IndexPath() const;
  // The open files, in the order their held writes go out.
  std::vector<BlockFile*> FilesInWriteOrder() const;
  // Writes what the files hold back; they go on holding inside a batch.
  void WriteHeld();
  // WriteHeld of a durable commit: the memo file with the change mark and
  // the counter on the device first, then the table and the index.
  void CommitHeld();
  // Puts the change mark and the counter on the device before a durable
  // change writes past them directly (recovery, a rebuilt index, zap).
  void SyncMark();
  // A durable commit of a table with an index (table_commit.cpp): the
  // journal record on the device, then the files written, not synced.
  void CommitThroughJournal();
  // Puts the files on the device and begins a new generation of the
  // journal. Under the commit lock.
  void CheckpointFiles();
  // At close, when this process's commits are in the journal only.
  void CheckpointAtClose();
  // Whether commits go through the journal: with an index, or with a
  // journal (a table that took part in a commit group).
  bool UsesJournal();
  // How far a group commit got before it failed: whether it had begun
  // writing the tables' files, and whether its journal record stands.
  struct GroupProgress {
    bool filesTouched = false;
    bool committed = false;
  };
  // The group commit of CommitTogether over the tables that hold writes, the
  // first leading; false when they cannot share one (each then commits alone).
  static bool CommitGroupOnce(const std::vector<Table*>& ready, GroupProgress& progress);
  // Ends the outermost batch of a group whose commit failed without letting
  // its writes go anywhere: they are dropped, and what this process knew of
  // them (the record count, the memo's free block, index pages) is read
  // again from the files. When the failed commit had begun writing the
  // files, the change mark stays set and the next writer mends them.
  void AbandonBatch(bool filesTouched);
  // Reads the header, the memo file's head and the index again from the
  // files, dropping what this process knew of them.
  void ReadFilesAgain();
  // Holds the writes of a file opened (or reopened after pack or reindex)
  // while a batch is under way.
  void HoldIfInBatch(BlockFile& file);
  // Ends every change: outside a batch nothing stays held (a failed earlier
  // write is tried again); inside one, a batch past its limit is written.
  void Settle();
  void RebuildIndex();
  // A new index (name.cdx.new) with the tags of this one filled from
  // `entries`, holding this one's locks and its change counter moved on.
  std::unique_ptr<CdxFile> CreateIndexAside(const std::vector<std::vector<IndexEntry>>& entries);
  void PutIndexInPlace(std::unique_ptr<CdxFile> fresh);
  // Writes the bytes of `fresh` over this index's file (which keeps its
  // name, inode and locks) and removes `fresh`.
  void WriteIndexOver(std::unique_ptr<CdxFile> fresh);

  // Locking (table_lock.cpp).
  void BeginRead();
  void EndRead();
  void BeginWrite(WriteKind kind, std::uint32_t recno);
  void EndWrite(bool failed);
  CountedLock& CommitLock() { return cdx_ ? indexLock_ : headerLock_; }
  BlockFile& CommitFile() { return cdx_ ? cdx_->File() : dbf_->File(); }
  void AcquireUnitLocks();
  void ReleaseUnitLocks();
  void AcquireRecordLock(std::uint32_t recno);
  void ReleaseRecordLock(std::uint32_t recno);
  void AcquireFileLock();
  // The header lock and, under it, the whole-file lock.
  void AcquireHeaderAndFileLocks();
  void ReleaseFileLock();
  // Takes the locks this process holds on the table file, memo file or
  // index over to a new file that replaces it (pack, reindex).
  void CarryLocks(BlockFile& fresh, const BlockFile& old);
  // Picks up other processes' changes; true when the files were replaced.
  bool Sync();
  // Reads the record count and the memo file's next free block again, which
  // another program changes before it changes the index (under the locks).
  void PickUpAppends();
  void Reopen();
  void EndUnit();
  void RefuseIfDamaged();
  // Mends what a change cut short left: leftover files of pack and reindex,
  // bytes after the counted records, and the index (rebuilt).
  void Recover();
  void RemoveLeftovers();
  std::uint32_t ReadCounter();
  void BumpCounter();

  std::string path_;
  std::string alias_;
  std::unique_ptr<DbfFile> dbf_;
  std::unique_ptr<MemoFile> memo_;
  std::unique_ptr<CdxFile> cdx_;
  std::vector<TableTag> tags_;
  std::vector<UnusableTag> unusableTags_;
  std::vector<std::string> openWarnings_;
  bool memoMissing_ = false;
  CodePage codePage_;
  std::uint64_t version_ = 1;
  std::uint64_t appends_ = 0;  // this process's appends, each of which moved version_
  std::map<std::string, std::shared_ptr<void>> derived_;
  int batchDepth_ = 0;

  std::chrono::milliseconds lockTimeout_{5000};
  Durability durability_ = Durability::Full;
  // Of the open unit, when durable: whether the change mark is on the
  // device, and whether something was written that no sync covers yet
  // (recovery, pack) or a file was moved.
  bool markSynced_ = false;
  // The redo journal (opened at the first durable commit), and whether this
  // process appended to it since its last checkpoint.
  std::unique_ptr<CommitJournal> journal_;
  bool journalWritten_ = false;
  void* commitGroup_ = nullptr;
  bool unsynced_ = false;
  bool moved_ = false;
  CountedLock headerLock_{lock_bytes::kHeader, 1};
  CountedLock fileLock_{lock_bytes::kFile, lock_bytes::kFileLength};
  CountedLock memoLock_{lock_bytes::kMemo, 1};
  CountedLock indexLock_{lock_bytes::kIndex, 1};
  std::map<std::uint32_t, int> recordLocks_;  // holders per record
  std::set<std::uint32_t> askedRecords_;      // LockRecord's
  bool askedAppend_ = false;
  bool askedFile_ = false;
  int readDepth_ = 0;
  bool readLocked_ = false;
  int writeDepth_ = 0;
  // A write unit: the locks of the outermost WriteScope (or of a batch) are
  // held and the change mark is set.
  bool unitOpen_ = false;
  WriteKind unitKind_ = WriteKind::Whole;
  std::uint32_t unitRecno_ = 0;
  bool unitClean_ = true;  // false when a failed change could not be mended
  std::optional<std::uint32_t> knownCounter_;
  // Files replaced during the unit, kept open (and locked) until it ends.
  std::vector<std::shared_ptr<void>> retired_;
};

// A record buffer seen as an expression record.
class RecordView : public ExprRecord {
 public:
  RecordView(const Table& table, const char* record, std::uint32_t recno, const PendingMemos* pending = nullptr)
      : table_(table), record_(record), recno_(recno), pending_(pending) {}
  Value Field(int index) const override { return table_.FieldValue(index, record_, pending_); }
  std::optional<std::string_view> CharacterBytes(int index) const override {
    return table_.CharacterBytes(index, record_);
  }
  std::uint32_t RecNo() const override { return recno_; }
  bool Deleted() const override { return record_[0] == '*'; }
  std::optional<Value> FieldByName(std::string_view name) const override;

 private:
  const Table& table_;
  const char* record_;
  std::uint32_t recno_;
  const PendingMemos* pending_;
};

// The tags' definitions checked against the table's fields (names,
// expressions, key types and lengths). Throws Error naming the tag.
std::vector<TagInfo> TagInfosFor(const DbfHeader& header, const std::vector<TagDef>& tags);

// `path` when a file exists there, else the file in the same folder whose
// name matches without regard to case, else empty.
std::string FindFileIgnoringCase(const std::string& path);
// The memo file of the table at `path` and its format: the .fpt (`fptPath`,
// matched without regard to case) or a dBase .dbt beside it, which a dBase
// table (by its `version` byte) prefers. Empty when there is neither.
std::pair<std::string, MemoFormat> FindMemoFile(const std::string& path, const std::string& fptPath,
                                                std::uint8_t version);
// Writes again, over the table at `dbfPath`, its memo file and its index,
// the records its commit journal holds of a system start that is over
// (commit_journal.h), under the table's header and index locks; puts them on
// the device, begins the journal again and sets the change mark, so that the
// next writer mends the rest as after a kill. Nothing when there are none or
// the files cannot be written. Throws Error(kErrLock) past `timeout`.
void ReplayJournalOfEarlierStart(const std::string& dbfPath, std::chrono::milliseconds timeout);
// `path` with its last three characters replaced by `extension` (three letters).
std::string SiblingPath(const std::string& path, std::string_view extension);

}  // namespace xbase
