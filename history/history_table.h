#pragma once
// The history table of a client file: `<base>hi.dbf` with its memo file,
// beside the issue table `<base>ts.dbf` (docs/history.md). One record per
// entry, in chain order; the entry's text is in the memo field `entry`, its
// hash in `hash`, and the other fields repeat parts of it for other xBase
// tools to read.

#include <string>
#include <vector>

#include "history/history_entry.h"
#include "history/history_record.h"
#include "history/issue_snapshot.h"

struct CODE4;
struct DATA4;

namespace history {

// `<base>hi.dbf` for the issue table `<base>ts.dbf` (any case of "ts").
std::string HistoryPathFor(const std::string& issueTablePath);

// Every record of the history table at `path`, in record order. False with
// `error` set when the table cannot be opened (a missing table is empty).
bool ReadHistory(CODE4* code, const std::string& path, std::vector<StoredEntry>& entries, std::string& error);

// Creates the empty history of the client file whose issue table is at
// `issueTablePath` (nothing when it exists). "" or what failed.
std::string CreateHistory(CODE4* code, const std::string& issueTablePath);

// The entries of one issue (by its kxguid), newest first; entries carried
// from another file included. Empty when there are none or the history
// cannot be read.
std::vector<Entry> IssueEntries(DATA4* issues, const std::string& kxguid);

// Appends `entries` to the history of the client file whose issue table is
// `issues`, chaining each to the one before under the history table's append
// lock, in one write batch (EntryAppender; each entry's text is made as it
// is written). A history that does not exist yet is created; one
// without entries starts with a baseline entry for every issue of the table
// (for the issues of `entries`, as `befores` gives them before their change). A history
// whose last entry is damaged, or that cannot be opened (it is then kept
// aside under a new name), is continued by a new chain segment whose first
// entry names the break. Returns "" or what failed; nothing in the issue
// table is touched.
std::string AppendEntries(DATA4* issues, std::vector<Entry> entries,
                          const std::vector<IssueFields>& befores = {});

// The same for one change: nothing is appended when the entry changes nothing
// (an edit that stored the same values).
std::string AppendChange(DATA4* issues, const IssueSnapshot& before, Entry entry);

// The history of issues made in bulk, from record `firstRecord` of `issues`
// on: a history without entries begins with its opening picture (a
// `baseline` of every issue, these included); otherwise each of them gets a
// `new` entry (with `note`) as its record is now. Each entry is written as
// it is made, so any number of issues needs memory for one. "" or what
// failed.
std::string RecordNewIssues(DATA4* issues, long firstRecord, const std::string& user, const std::string& note);

}  // namespace history
