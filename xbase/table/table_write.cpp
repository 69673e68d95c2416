// Changes of records: each written with its memos and every tag kept right.

#include "xbase/table/table.h"

#include <string_view>

#include "xbase/base/error.h"
#include "xbase/format/dbf_field.h"

namespace xbase {

void Table::RemoveFromTag(std::size_t tag, const std::string& key, std::uint32_t recno) {
  CdxTag& cdx = *tags_[tag].cdx;
  if (!cdx.Info().unique) {
    cdx.Remove(key, recno);
    return;
  }
  // A unique tag lists one record per key. When that record leaves, the
  // first other record with the key takes its place.
  bool found = false;
  auto entry = cdx.Seek(key, found);
  if (!found || !entry || entry->key != key || entry->recno != recno) return;
  cdx.Remove(key, recno);
  std::vector<char> buffer(Header().recordLength);
  for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
    if (r == recno) continue;
    dbf_->ReadRecord(r, buffer.data());
    RecordView view(*this, buffer.data(), r);
    if (InTag(tag, view) && KeyOf(tag, view) == key) {
      cdx.Insert(key, r);
      return;
    }
  }
}

void Table::UpdateTags(std::uint32_t recno, const char* oldRecord, const char* newRecord) {
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    RecordView newView(*this, newRecord, recno);
    bool newIn = InTag(i, newView);
    std::string newKey = newIn ? KeyOf(i, newView) : std::string();
    bool oldIn = false;
    std::string oldKey;
    if (oldRecord) {
      RecordView oldView(*this, oldRecord, recno);
      oldIn = InTag(i, oldView);
      if (oldIn) oldKey = KeyOf(i, oldView);
    }
    if (oldIn && newIn && oldKey == newKey) continue;
    if (oldIn) RemoveFromTag(i, oldKey, recno);
    if (newIn) tags_[i].cdx->Insert(newKey, recno);
  }
}

void Table::RefuseWritesWithUnusableTags() const {
  RefuseWritesWhenReadOnly();
  if (unusableTags_.empty()) return;
  const UnusableTag& t = unusableTags_.front();
  throw Error(kErrIndex, path_ + " is open for reading only: its tag " + t.name + " (" + t.expression +
                             ") cannot be kept up to date: " + t.reason);
}

void Table::WriteRecord(std::uint32_t recno, const char* record) {
  RefuseWritesWithUnusableTags();
  std::vector<char> old(Header().recordLength);
  // Evaluate the new keys before anything is written, so that a key that
  // cannot be formed leaves the record and its tags as they were.
  if (!tags_.empty()) {
    RecordView view(*this, record, recno);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (InTag(i, view)) KeyOf(i, view);
    }
  }
  WriteScope scope(*this, WriteKind::Record, recno);
  dbf_->ReadRecord(recno, old.data());
  dbf_->WriteRecord(recno, record);
  ++version_;
  UpdateTags(recno, old.data(), record);
  Settle();
}

void Table::WriteMemoField(std::uint32_t recno, char* record, int field, std::string_view text) {
  RefuseWritesWithUnusableTags();
  if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  WriteScope scope(*this, WriteKind::Record, recno);
  // Read the pointer from the file, not from the caller's buffer: the blocks
  // to reuse are those the stored record owns.
  std::vector<char> stored(Header().recordLength);
  dbf_->ReadRecord(recno, stored.data());
  std::uint32_t oldBlock = 0;
  try {
    oldBlock = MemoBlockOf(f, stored.data());
  } catch (const Error&) {
    oldBlock = 0;  // an unreadable pointer is replaced, never followed
  }
  std::uint32_t block = memo_->Write(oldBlock, text);
  SetMemoBlock(f, record, block);
  ClearNullFlag(f, record);
  WriteRecord(recno, record);
}

std::uint32_t Table::Append(char* record, const PendingMemos& pending) {
  RefuseWritesWithUnusableTags();
  const auto& fields = Fields();
  // Keys first: a record whose key cannot be formed is not added.
  if (!tags_.empty()) {
    RecordView view(*this, record, RecordCount() + 1, &pending);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (InTag(i, view)) KeyOf(i, view);
    }
  }
  // Memos, then the record and its count, then the index (docs/xbase.md).
  WriteScope scope(*this, WriteKind::Append);
  // The new record is written under its own lock too, as other programs
  // write theirs.
  const std::uint32_t adding = RecordCount() + 1;
  AcquireRecordLock(adding);
  struct Unlock {
    Table& table;
    std::uint32_t recno;
    ~Unlock() { table.ReleaseRecordLock(recno); }
  } unlock{*this, adding};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!Header().IsMemoField(fields[i])) continue;
    int index = static_cast<int>(i);
    auto it = pending.find(index);
    std::string text = it != pending.end() ? it->second : ReadMemo(index, record);
    if (text.empty()) {
      SetMemoBlock(fields[i], record, 0);
      continue;
    }
    if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
    SetMemoBlock(fields[i], record, memo_->Write(0, text));
  }
  std::uint32_t recno = dbf_->AppendRecord(record);
  ++version_;
  ++appends_;
  UpdateTags(recno, nullptr, record);
  Settle();
  return recno;
}

}  // namespace xbase
