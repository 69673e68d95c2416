#pragma once
// A commit group: changes to several tables of one folder that are committed
// together, with one wait for the disk, so that after a power cut either all
// of them are there or none (docs/xbase.md, "Commit groups").
//
//     xbase::CommitGroup group(issues);       // a write batch on `issues`
//     ... change issues ...
//     group.Join(history);                     // a write batch on `history`
//     ... append to history ...
//     if (group.Finish() < 0) { /* the environment's error says what failed */ }
//
// Each table is in a write batch from the moment it joins (so it holds its
// locks from its first change until the group ends: join tables in the order
// every writer locks them). Finish ends the batches as one durable commit
// (Table::CommitTogether). Code that changes a table can ask whether a group
// is open on it (Of) and join its own changes to it.

#include <memory>
#include <vector>

struct CODE4;
struct DATA4;

namespace xbase {

class Table;

class CommitGroup {
 public:
  // Begins the group with `lead`'s table; its journal holds the group's
  // records. A table already in an open group begins none (Of finds that one).
  explicit CommitGroup(DATA4* lead);
  // Ends the group as Finish does, leaving the environment's error as it was.
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Adds `member`'s table (nothing when it is in already). 0, or -1 with the
  // environment's error set.
  int Join(DATA4* member);
  // Commits the group: 0, or -1 with the error of the first write that failed.
  int Finish();

  // The open group `d4`'s table is part of in this process, or null.
  static CommitGroup* Of(DATA4* d4);

 private:
  CODE4* code_ = nullptr;
  std::vector<std::shared_ptr<Table>> tables_;
};

}  // namespace xbase
