// Whole-file rebuilds: reindex, pack, memo compression and zap.

#include "xbase/table/table.h"

#include <filesystem>
#include <system_error>

#include "xbase/base/file_removal.h"
#include "xbase/format/dbf_field.h"

namespace xbase {

namespace fs = std::filesystem;

std::vector<std::vector<IndexEntry>> Table::BuildEntries() const {
  std::vector<std::vector<IndexEntry>> entries(tags_.size());
  std::vector<char> buffer(Header().recordLength);
  for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
    dbf_->ReadRecord(r, buffer.data());
    RecordView view(*this, buffer.data(), r);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (InTag(i, view)) entries[i].push_back({KeyOf(i, view), r});
    }
  }
  return entries;
}

void Table::Reindex() {
  RefuseWritesWithUnusableTags();
  WriteScope scope(*this, WriteKind::Whole);
  RebuildIndex();
  Settle();  // a durable commit reports its failure here, not in the scope's end
}

void Table::RebuildIndex() {
  ++version_;
  if (!cdx_) return;
  WriteHeld();
  // Build the new index beside the old one, so that a failure while building
  // leaves the old index as it was; then write it over the old file rather
  // than moving it into place: another xBase program keeps the old file open
  // and would go on writing into it, never looking for a new one. It reads
  // the index again when it finds the change counter moved.
  WriteIndexOver(CreateIndexAside(BuildEntries()));
}

void Table::WriteIndexOver(std::unique_ptr<CdxFile> fresh) {
  const std::string freshPath = fresh->File().Path();
  fresh->File().FlushWrites();
  std::vector<char> bytes(fresh->File().Size());
  fresh->File().Read(0, bytes.data(), bytes.size());
  fresh.reset();
  RemoveFile(freshPath);
  // Cut first, so that the file never holds pages of the old index past the
  // new one's end; a change cut short meanwhile leaves the change mark set,
  // and recovery builds the index again.
  BlockFile& file = cdx_->File();
  SyncMark();
  if (file.Size() > bytes.size()) file.Truncate(bytes.size());
  file.Write(0, bytes.data(), bytes.size());
  tags_.clear();
  cdx_->Reload();
  knownCounter_ = ReadCounter();
  CompileTags();
}

std::unique_ptr<CdxFile> Table::CreateIndexAside(const std::vector<std::vector<IndexEntry>>& entries) {
  std::vector<TagInfo> infos;
  for (const auto& t : tags_) infos.push_back(t.cdx->Info());
  // The new index takes over the locks and the change counter of the old
  // one, which the change moved on when it began.
  auto fresh = CdxFile::Create(cdx_->File().Path() + ".new", infos, entries);
  CarryLocks(fresh->File(), cdx_->File());
  std::uint8_t b[4];
  lock_bytes::EncodeCounter(ReadCounter(), b);
  fresh->File().WriteThrough(lock_bytes::kIndexCounter, b, 4);
  return fresh;
}

void Table::PutIndexInPlace(std::unique_ptr<CdxFile> fresh) {
  fresh->File().RenameTo(cdx_->File().Path());
  tags_.clear();
  // The old file stays open, and locked, until the change is complete:
  // other processes waiting on it then see that it was replaced.
  retired_.push_back(std::shared_ptr<CdxFile>(std::move(cdx_)));
  cdx_ = std::move(fresh);
  knownCounter_ = ReadCounter();
  HoldIfInBatch(cdx_->File());
  CompileTags();
}

void Table::Rewrite(bool pack) {
  if (memo_) memo_->RefuseWrites();
  WriteHeld();
  // Pack and memo compression put their files on the device whatever the
  // durability: the change mark first, then each new file complete before
  // it is moved into place, and the folder after each move, so that the
  // moves reach the device in the order recovery expects.
  {
    const Durability was = durability_;
    durability_ = Durability::Full;
    try {
      SyncMark();
    } catch (...) {
      durability_ = was;
      throw;
    }
    durability_ = was;
  }
  const DbfHeader header = Header();
  // Every new file is complete beside the old one before the first is moved
  // into place: the table, its memo file and (pack) the index of the kept
  // records under their new numbers. A failure before the table is moved
  // removes them and leaves the old files as they were.
  const std::string dbfNew = path_ + ".new";
  const std::string memoNew = memo_ ? memo_->Path() + ".new" : std::string();
  const std::string indexNew = cdx_ ? cdx_->File().Path() + ".new" : std::string();
  std::unique_ptr<DbfFile> out;
  std::unique_ptr<MemoFile> memo;
  std::unique_ptr<CdxFile> index;
  try {
    DbfHeader copy = header;
    copy.recordCount = 0;
    out = DbfFile::Create(dbfNew, copy);
    CarryLocks(out->File(), dbf_->File());
    // Its name on the disk before that of the new memo file: recovery takes
    // a new memo file without a new table for one whose table was moved.
    SyncFolderOf(dbfNew);
    if (memo_) {
      memo = MemoFile::Create(memoNew, memo_->BlockSize());
      CarryLocks(memo->File(), memo_->File());
    }
    {
      // Keep the header bytes the table had (reserved bytes, backlink, and
      // the change mark, which stays set until the change is complete).
      std::vector<char> original(header.headerLength);
      dbf_->File().Read(0, original.data(), original.size());
      out->File().Write(8, original.data() + 8, original.size() - 8);
    }
    std::vector<std::vector<IndexEntry>> entries(pack && cdx_ ? tags_.size() : 0);
    std::vector<char> buffer(header.recordLength);
    std::uint32_t kept = 0;
    for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
      dbf_->ReadRecord(r, buffer.data());
      if (pack && buffer[0] == '*') continue;
      ++kept;
      if (!entries.empty()) {
        // Keys before the memo pointers change: they are read from the old memo file.
        RecordView view(*this, buffer.data(), kept);
        for (std::size_t i = 0; i < tags_.size(); ++i) {
          if (InTag(i, view)) entries[i].push_back({KeyOf(i, view), kept});
        }
      }
      for (std::size_t i = 0; i < header.fields.size(); ++i) {
        if (!header.IsMemoField(header.fields[i]) || !memo) continue;
        std::string text = ReadMemo(static_cast<int>(i), buffer.data());
        SetMemoBlock(header.fields[i], buffer.data(), memo->Write(0, text));
      }
      out->AppendRecord(buffer.data());
    }
    if (pack && cdx_) index = CreateIndexAside(entries);
    out->File().FlushWrites();
    SyncFiles({&out->File(), memo ? &memo->File() : nullptr, index ? &index->File() : nullptr});
    SyncFolderOf(dbfNew);  // their names too
    // The table first: once it is in place the change is made, and what is
    // left beside it (a new memo file, a new index) is moved in after it,
    // here or by recovery.
    out->File().RenameTo(path_);
    SyncFolderOf(path_);
  } catch (...) {
    if (out) RemoveFile(dbfNew);
    if (memo) RemoveFile(memoNew);
    if (index) RemoveFile(indexNew);
    throw;
  }
  retired_.push_back(std::shared_ptr<DbfFile>(std::move(dbf_)));
  dbf_ = std::move(out);
  HoldIfInBatch(dbf_->File());
  if (memo) {
    const std::string memoPath = memo_->Path();
    memo->File().RenameTo(memoPath);
    SyncFolderOf(memoPath);
    retired_.push_back(std::shared_ptr<MemoFile>(std::move(memo_)));
    memo_ = std::move(memo);
    HoldIfInBatch(memo_->File());
  }
  if (index) {
    const std::string indexPath = cdx_->File().Path();
    PutIndexInPlace(std::move(index));
    SyncFolderOf(indexPath);
  }
  ++version_;
}

void Table::Pack() {
  RefuseWritesWithUnusableTags();
  WriteScope scope(*this, WriteKind::Whole);
  Rewrite(true);
  Settle();
}

void Table::CompressMemo() {
  if (!memo_) return;
  RefuseWritesWhenReadOnly();
  WriteScope scope(*this, WriteKind::Whole);
  Rewrite(false);
  Settle();
}

void Table::Zap() {
  RefuseWritesWithUnusableTags();
  if (memo_) memo_->RefuseWrites();
  WriteScope scope(*this, WriteKind::Whole);
  WriteHeld();
  SyncMark();
  // The count of none on the device before the records are cut: the cut
  // and the end-of-file byte may reach it in any order.
  if (durability_ == Durability::Full) {
    const std::uint8_t none[4] = {0, 0, 0, 0};
    dbf_->File().WriteThrough(4, none, sizeof none);
    dbf_->File().Sync();
  }
  dbf_->SetRecordCount(0);
  // No record points into the memo file on the device before it is cut.
  if (memo_ && durability_ == Durability::Full) dbf_->File().Sync();
  if (memo_) memo_->Clear();
  RebuildIndex();
  Settle();
}

}  // namespace xbase
