#pragma once
// Both issue tables of a synchronisation side by side, in one ordered pass
// in the order of their kxguid tags (`T1`): every identifier either side
// holds, with the records that hold it on each side. The plan and the merge
// work from this instead of seeking each issue of one table in the other.
// Each table is read once in record order (long sequential reads) and its
// identifiers put in the tag's order in memory; the two ordered lists are
// then merged in one pass.
//
// A record with an empty kxguid cannot be matched; live ones are counted.
// Deleted records (not yet packed away) are seen too: a copy's deleted
// record still shows that the copy had the issue.

#include <cstddef>
#include <string>
#include <vector>

#include "store/codebase_rowset.h"

namespace task_sync {

// One identifier and what each side holds of it (record numbers; 0: none).
struct JoinedIssue {
  std::string guid;           // without trailing blanks
  long copyAny = 0;           // first copy record in tag order, deleted or not
  long copyLive = 0;          // first live copy record
  long masterAny = 0;
  long masterLive = 0;
  bool copyHasNew = false;    // a live copy record created after the last sync
  bool masterHasOld = false;  // a live master record created before the last sync
};

// A live record of one side, in tag order, with the identifier it holds.
struct LiveRecord {
  long record = 0;
  std::size_t issue = 0;  // index into IssueJoin::issues
};

struct IssueJoin {
  std::vector<JoinedIssue> issues;     // in key order
  std::vector<LiveRecord> copyLive;    // every live copy record with a kxguid, tag order
  std::vector<LiveRecord> masterLive;  // the same for the master
  int withoutIdentifier = 0;           // live records of either side with an empty kxguid
};

// Reads both rowsets' tables once each (a table without the `T1` tag, or
// without a table, holds nothing). Moves the tables' handles, not the
// rowsets' cursors. The record numbers stay true only while nobody else
// changes the tables (a sync holds them). An engine error raises CDBException.
IssueJoin JoinIssues(CodeBaseRowset::Rowset& copy, CodeBaseRowset::Rowset& master, double lastSync);

// Orders identifiers as the tag orders their blank-padded keys.
int CompareKeys(const std::string& a, const std::string& b);

}  // namespace task_sync
