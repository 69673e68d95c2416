#pragma once
// The history of an operation that changes many issues of a table at once
// (copy, sync, a type renamed or removed): the issues as they were before,
// and afterwards one entry for each issue that changed, was added or went
// away. Sync and copy also carry the other file's own entries into this
// file's history, each marked with the file it came from.
//
// A recorder either takes every issue of the table at the start (for an
// operation that cannot tell beforehand what it will change), or only the
// records the operation names before it changes, deletes or appends them
// (copy and sync): then it holds only those, and afterwards reads only
// those again, so that its time and memory follow what changes, not the
// size of the table. The entries are the same either way.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "history/issue_snapshot.h"

struct CODE4;
struct DATA4;

namespace history {

// The login name of the process's user ($USER, else the account's name).
std::string LoginUser();

class TableRecorder {
 public:
  // Takes every issue of the issue table at `issueTable` as it is now, on a
  // handle of its own in `code` (a missing table has none).
  TableRecorder(CODE4* code, const std::string& issueTable);
  // The same on the table `issues` stands for.
  explicit TableRecorder(DATA4* issues);
  // Takes nothing yet: the operation names each record before it changes it
  // (Before) and each record it appends (Added). Reads through a handle of
  // its own on the table `issues` stands for (nothing without a table).
  struct NamedRecords {};
  TableRecorder(DATA4* issues, NamedRecords);
  // The same on a handle of its own in `code` on the issue table at
  // `issueTable` (nothing when it is missing).
  TableRecorder(CODE4* code, const std::string& issueTable, NamedRecords);
  ~TableRecorder();
  TableRecorder(const TableRecorder&) = delete;
  TableRecorder& operator=(const TableRecorder&) = delete;

  // Appends the entries of what changed since (`action`, by `user`; the
  // login name when empty), then, with `carryFrom` (another issue table),
  // that file's own entries this history does not hold yet. "" or what failed.
  std::string Finish(const std::string& action, const std::string& user = {}, const std::string& carryFrom = {});

  // With NamedRecords: the record `record` as it is now, just before the
  // operation changes or deletes it. A record named before keeps its first
  // picture. Reads through the recorder's own handle; other handles keep
  // their place.
  void Before(long record);
  // With NamedRecords: a record the operation appended.
  void Added(long record);
  // With NamedRecords: the record `writer` stands on was just written by the
  // operation (appended, or overwritten after Before named it). Its entry is
  // made from that handle's fields as they were written, without reading the
  // record again, and held until Flush (or Finish) appends it.
  void Written(DATA4* writer);
  // The entries held by Written.
  std::size_t Held() const { return heldAfter_.size(); }
  // Appends the entries held by Written (`action`, by `user`; the login name
  // when empty), in kxguid order, and lets go of them: an operation that
  // writes its records in kxguid order and flushes in parts appends the same
  // entries, in the same order, as one Finish would. "" or what failed.
  std::string Flush(const std::string& action, const std::string& user = {});

 private:
  std::string FinishNamed(const std::string& action, const std::string& who);

  CODE4* code_ = nullptr;
  DATA4* issues_ = nullptr;
  bool owned_ = false;
  bool named_ = false;
  std::map<std::string, IssueFields> before_;  // by kxguid
  // NamedRecords: record number -> its fields before (none: appended).
  std::map<long, std::optional<IssueFields>> records_;
  // Written: by kxguid, the fields before (overwritten records only) and as
  // written, until they are appended.
  std::map<std::string, IssueFields> heldBefore_;
  std::map<std::string, IssueFields> heldAfter_;
  // The time of the operation's entries, taken at its first append.
  std::string at_;
};

// Appends the entries of the history beside `fromIssueTable` that were made
// there (not carried there from elsewhere, and not baselines) and that the
// history of `to` does not hold yet, in their order, each marked with the
// file it came from. "" or what failed.
std::string CarryEntries(CODE4* code, const std::string& fromIssueTable, DATA4* to, const std::string& user);

}  // namespace history
