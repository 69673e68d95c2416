#pragma once
// One handle's view of a shared table: its own record buffer, position and
// selected tag. Every read first checks the table's change counter and
// re-reads the record when another handle (or this one) changed the table,
// so a handle always sees what is on disk. Changes to an existing record are
// written through at once; a record started with AppendStart stays in the
// buffer until Append.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/table/table.h"

namespace xbase {

// Results of positioning, as the CodeBase-style calls report them.
enum PositionResult : int { kSuccess = 0, kAfter = 2, kEof = 3, kBof = 4 };

class TableCursor : public ExprRecord {
 public:
  explicit TableCursor(std::shared_ptr<Table> table);

  Table& GetTable() const { return *table_; }

  // --- ExprRecord on the current record ---
  Value Field(int index) const override;
  std::optional<std::string_view> CharacterBytes(int index) const override;
  std::uint32_t RecNo() const override { return recno_; }  // 0 while appending
  bool Deleted() const override;
  std::optional<Value> FieldByName(std::string_view name) const override;

  // --- Position (selected tag's order, record order without one) ---
  int Top();
  int Bottom();
  int Skip(long n);
  // Goes to a record; throws Error(kErrRead) when it does not exist.
  int Go(std::uint32_t recno);
  int GoEof();
  // Seeks encoded key bytes in the selected tag (a shorter key matches as a
  // prefix): kSuccess when found, kAfter on the next entry, kEof past the end.
  // Throws Error(kErrUsage) when no tag is selected.
  int Seek(std::string_view key);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // Flags the current record as the start (a filtered walk ran off the front).
  void MarkBof() { bof_ = true; }
  int SelectedTag() const { return tag_; }
  void SelectTag(int tag);
  // The selected tag's key of the current record.
  std::string CurrentKey() const;

  // --- Record ---
  // The current record buffer, re-read when the table changed.
  const char* Record() const;
  // Field text in UTF-8 as stored (memo: the memo text).
  std::string FieldText(int field) const;
  // Memo text length in bytes of the code page.
  std::uint32_t MemoLength(int field) const;
  // Assignments; throw Error (kErrCodePage, kErrType, kErrUsage ...) and
  // leave the record unchanged when the value cannot be stored.
  void Assign(int field, std::string_view utf8);
  void AssignNumber(int field, double value);
  void AssignNull(int field);  // a nullable field (Visual FoxPro) becomes NULL
  void SetDeleted(bool deleted);
  void Blank();
  void AppendStart(bool useMemoEntries);
  std::uint32_t Append();
  bool Appending() const { return appending_; }

  struct State {
    int tag = -1;
    std::uint32_t recno = 0;
    bool eof = true;
    bool bof = true;
    bool appending = false;
    std::vector<char> record;  // only for a record being appended
    PendingMemos memos;
  };
  State Save() const;
  void Restore(const State& state);

 private:
  // First (or, with `last`, final) record in the selected order.
  int MoveToEnd(bool last);
  void Refresh() const;
  void Load(std::uint32_t recno);
  // Stands on record `recno`, whose bytes are already in the buffer.
  void StandOn(std::uint32_t recno);
  void SetEof();
  void RequireRecord() const;
  void Store(int field, const std::string& bytes);
  std::string Encode(int field, std::string_view utf8) const;
  IndexEntry CurrentEntry() const;
  void BlankInto(std::vector<char>& record) const;

  std::shared_ptr<Table> table_;
  mutable std::vector<char> record_;
  mutable std::uint64_t version_ = 0;
  mutable std::uint32_t recno_ = 0;
  mutable bool eof_ = true;
  mutable bool bof_ = true;
  bool appending_ = false;
  int tag_ = -1;
  std::optional<IndexEntry> entry_;  // position in the tag, valid for entryVersion_
  std::uint64_t entryVersion_ = 0;
  PendingMemos pending_;
};

}  // namespace xbase
