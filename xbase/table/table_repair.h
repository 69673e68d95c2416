#pragma once
// Repair of a damaged table on demand (papyrel-dbf repair): everything that
// recovery after a crash does, and what it leaves to a person because data
// may be at stake.

#include <string>
#include <vector>

#include "xbase/table/table_def.h"

namespace xbase {

struct RepairResult {
  std::vector<std::string> changes;   // what was changed, one line each
  std::vector<std::string> copies;    // copies of the files as they were before
  std::vector<std::string> problems;  // what the check still finds afterwards
};

// Repairs the table at `path` (a .dbf), its memo file and its index, holding
// every lock of the table for the time:
// - leftover files of a pack or reindex that was cut short are moved into
//   place or removed, as recovery does;
// - a record count larger than the file is lowered to the whole records
//   there; records after the counted ones are counted (unless a change cut
//   short left them, which recovery drops), part of a record is dropped;
// - an unreadable memo file is replaced by an empty one, and memo pointers
//   past its end or at something that is not a memo are blanked;
// - the index is rebuilt from its tags, or, when it cannot be read, built
//   with `knownTags` (the tables of a client file know theirs).
// Before it changes anything it copies each file to FILE.YYYYMMDD-HHMMSS.bak
// beside it. Throws Error when the table cannot be mended (a header that
// cannot be read; an unreadable index and no known tags); the copies stay.
RepairResult RepairTable(const std::string& path, const std::vector<TagDef>& knownTags = {},
                         int lockTimeoutMs = 5000);

}  // namespace xbase
