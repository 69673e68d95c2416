#pragma once
// The redo journal of a durable commit (docs/xbase.md, "Durable commits"):
// before a commit writes anything over the table or its memo file, it puts
// the bytes it is about to write, tagged with the change mark's tag, in
// <table>.dbj and syncs it with the mark; once the change is on the disk
// the journal is removed. A power cut can then tear a record or a memo
// half-written; the next open, finding the mark set, writes the journal's
// bytes again, so the change is there whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xbase {

class BlockFile;

struct JournalRun {
  enum File : std::uint8_t { Table = 0, Memo = 1 };
  File file = Table;
  std::uint64_t offset = 0;
  std::string bytes;
};

// t.dbf -> t.dbj (T.DBF -> T.DBJ).
std::string JournalPath(const std::string& tablePath);

// Writes the journal at `path` (created anew) and returns the open file; the
// caller syncs it and its folder. Throws Error(kErrWrite).
std::unique_ptr<BlockFile> WriteJournal(const std::string& path, std::uint16_t tag, const std::vector<JournalRun>& runs);

// The runs of a whole journal written under `tag`; nullopt when there is no
// journal, it is cut short or damaged, or it belongs to another change.
std::optional<std::vector<JournalRun>> ReadJournal(const std::string& path, std::uint16_t tag);

}  // namespace xbase
