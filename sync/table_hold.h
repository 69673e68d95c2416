#pragma once
// Keeps other processes from changing a few tables while a copy or a
// synchronisation reads and changes them in place: from the moment the
// operation first reads them until its last write, no other user's change
// can come between (theirs wait, or ours waits for theirs), so that a
// change made meanwhile by someone else is never lost, and two operations
// on one table follow each other.
//
// The hold is the table's whole-file lock (every record and appends), the
// lock that xBase programs of the FoxPro family take for the same purpose.
// The tables are taken in the order of their paths, so that two operations
// holding some of the same tables never wait for each other in a circle.
// Reading by other processes goes on.

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct CODE4;
struct DATA4;

namespace task_sync {

// How long an operation waits for a table that another user holds, and whom
// it tells that it waits.
struct TableWait {
  std::chrono::seconds limit{60};
  // Called once for each table the operation has to wait for (its path),
  // before it waits. Null: nobody is told.
  std::function<void(const std::string& table)> onWait;
};

// The hold could not be had within the wait limit; nothing was changed.
class TablesBusy : public std::runtime_error {
 public:
  TablesBusy(const std::string& table, std::chrono::seconds limit);
  const std::string& Table() const { return table_; }
  std::chrono::seconds Limit() const { return limit_; }

 private:
  std::string table_;
  std::chrono::seconds limit_;
};

class TableHold {
 public:
  // Opens and holds the tables at these .dbf paths in `context`; a path
  // where no table exists is left out. For the length of the hold every
  // lock the environment takes waits up to the limit. Throws TablesBusy when
  // a table stays held by another process for longer than the limit, and
  // CDBException when a table cannot be opened or locked for another reason.
  TableHold(CODE4* context, std::vector<std::string> tables, const TableWait& wait);
  // Lets go of the tables and gives the environment its lock timeout back.
  ~TableHold();
  TableHold(const TableHold&) = delete;
  TableHold& operator=(const TableHold&) = delete;

 private:
  void Release();

  CODE4* context_;
  int savedTimeout_;
  std::vector<DATA4*> held_;
};

}  // namespace task_sync
