#pragma once
// Appends entries to the history of a client file one at a time, each
// chained to the one before, under the history table's append lock, so that
// any number of entries costs memory for one: the table's write batch puts
// what it holds on the disk as it grows (docs/history.md).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "history/history_entry.h"
#include "history/issue_snapshot.h"

struct CODE4;
struct DATA4;

namespace xbase {
class WriteBatch;
}

namespace history {

class HistoryFields;

class EntryAppender {
 public:
  // What a history that has no entries yet begins with: a `baseline` entry
  // for every issue of the table, as it is.
  struct Opening {
    std::string user;                                   // who the baseline names
    std::set<std::string> fresh;                        // issues a `new` entry follows: left out
    std::map<std::string, const IssueFields*> before;   // issues pictured as they were before a change
    long lastRecord = -1;                               // records past this one are left out (-1: none)
  };

  // For the client file whose issue table is `issues`.
  explicit EntryAppender(DATA4* issues);
  ~EntryAppender();
  EntryAppender(const EntryAppender&) = delete;
  EntryAppender& operator=(const EntryAppender&) = delete;

  // Opens the history (creating it, or keeping a history that cannot be
  // opened aside under a new name), takes its append lock and finds the
  // chain's head. A damaged head is followed by a `break` entry, a history
  // without entries by the opening picture; both are committed on their
  // own, before the entries, which then join the issue table's commit group
  // when it has one. "" or what failed.
  std::string Begin(const Opening& opening);
  // Whether the history had no entries at Begin.
  bool Started() const { return started_; }
  // Chains `entry` to the one before (setting its `seq` and `prev`) and
  // appends it. "" or what failed.
  std::string Append(Entry& entry);
  // Commits what was appended and lets go of the lock. "" or what failed.
  std::string Finish();

 private:
  std::string OpenTable(std::string& breakNote);
  void FindHead(std::string& breakNote);
  std::string WriteOpening(const Opening& opening, const std::string& breakNote);
  std::string AppendOne(Entry& entry);
  std::string Failed(const std::string& what);

  DATA4* issues_;
  CODE4* code_;
  std::string path_;
  DATA4* table_ = nullptr;
  bool locked_ = false;
  bool started_ = false;
  long seq_ = 0;
  std::string prev_;
  std::unique_ptr<HistoryFields> fields_;
  std::unique_ptr<xbase::WriteBatch> batch_;
};

}  // namespace history
