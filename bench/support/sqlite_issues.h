#pragma once
// The SQLite side of the engine comparisons: the same issue rows in a table
// with the same columns and the same three indexes (kxguid, id, docid).
// Character values are stored without the engine's padding blanks.

#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "bench/support/issue_rows.h"

namespace bench {

// An open database; closed at the end. Every call throws std::runtime_error
// with SQLite's message on failure.
class SqliteIssues {
 public:
  // Opens (creating) the database at `path`. Writes are not synced to the
  // device, like the engine's.
  explicit SqliteIssues(const std::string& path);
  ~SqliteIssues();
  SqliteIssues(const SqliteIssues&) = delete;
  SqliteIssues& operator=(const SqliteIssues&) = delete;

  // Creates the table and its indexes and inserts the rows in one transaction.
  void Insert(const std::vector<IssueRow>& rows);
  // Creates the table with `count` generated rows.
  void Fill(std::uint64_t count);
  // The `id` of the issue with this kxguid; false when there is none.
  bool Seek(const std::string& guid, std::string& id);
  // Walks the issues with status <> 'C', not cleared and assigned to
  // `assignee`, reading each one's kxguid (in kxguid order with
  // `inKeyOrder`); returns how many there were.
  long FilterWalk(const std::string& assignee, bool inKeyOrder);

 private:
  void Exec(const char* sql);
  void InsertRows(const std::vector<IssueRow>& rows);
  sqlite3_stmt* Prepare(const char* sql);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* seek_ = nullptr;
  sqlite3_stmt* filter_ = nullptr;
  sqlite3_stmt* orderedFilter_ = nullptr;
};

}  // namespace bench
