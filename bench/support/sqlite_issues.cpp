/*
 * Keeps an SQLite copy of the issue rows for the engine comparisons. The constructor opens the
 * file with syncing off. Insert or Fill then creates the table with its three indexes and loads
 * rows in one transaction through InsertRows, and Seek and FilterWalk are the measured reads. The
 * table must not exist yet when Insert or Fill runs: kCreate has no IF NOT EXISTS, so Exec throws.
 * The read statements are prepared on first use, kept in seek_, filter_ and orderedFilter_, and
 * reused across calls; the destructor finalizes them before closing the database.
 */
#include "bench/support/sqlite_issues.h"

#include <stdexcept>

namespace bench {
namespace {

// The CREATE TABLE and three CREATE INDEX statements run together through sqlite3_exec, which runs
// each in turn. roll, archive, percent and cleared are integers; every other column is text.
constexpr const char* kCreate =
    "CREATE TABLE ts (kxguid TEXT, fileid TEXT, docid TEXT, objectid TEXT, objecttype TEXT, field TEXT,"
    " type TEXT, id TEXT, subject TEXT, desc TEXT, resolution TEXT, priority TEXT, createdby TEXT,"
    " assignedto TEXT, createdon TEXT, modifiedon TEXT, kxdated TEXT, kxdater TEXT, starton TEXT,"
    " dueon TEXT, reminder TEXT, completeon TEXT, clearedon TEXT, roll INTEGER, archive INTEGER,"
    " status TEXT, percent INTEGER, cleared INTEGER, historycre TEXT, historycom TEXT, exinfo TEXT,"
    " clearedby TEXT, completeby TEXT);"
    "CREATE INDEX t1 ON ts(kxguid);"
    "CREATE INDEX t14 ON ts(id);"
    "CREATE INDEX t3 ON ts(docid);";

// 27 placeholders, one per listed column. InsertRows binds them in exactly this order, so a column
// added here needs its binding at the same position there.
constexpr const char* kInsert =
    "INSERT INTO ts (kxguid, fileid, docid, objectid, objecttype, field, type, id, subject, desc,"
    " resolution, priority, createdby, assignedto, createdon, modifiedon, kxdated, kxdater, starton,"
    " dueon, status, percent, roll, archive, cleared, clearedon, clearedby)"
    " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

}  // namespace

SqliteIssues::SqliteIssues(const std::string& path) {
  // sqlite3_open can leave a handle even when it fails, and that handle must still be closed; db_
  // stays null only when SQLite could not allocate one.
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + path + ": " + why);
  }
  Exec("PRAGMA synchronous=OFF");
}

SqliteIssues::~SqliteIssues() {
  // Finalizing a statement that was never prepared (still null) is a no-op in SQLite, so
  // statements that Seek or FilterWalk never created need no check here.
  sqlite3_finalize(seek_);
  sqlite3_finalize(filter_);
  sqlite3_finalize(orderedFilter_);
  sqlite3_close(db_);
}

void SqliteIssues::Exec(const char* sql) {
  char* message = nullptr;
  // The error text is allocated by SQLite, so it is copied into a std::string and freed with
  // sqlite3_free before the throw.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string why = message ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error(why);
  }
}

sqlite3_stmt* SqliteIssues::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  return statement;
}

void SqliteIssues::InsertRows(const std::vector<IssueRow>& rows) {
  // One statement serves every row of this call. It is reset, not prepared again, between rows,
  // and finalized on both the normal and the failing path.
  sqlite3_stmt* insert = Prepare(kInsert);
  for (const IssueRow& r : rows) {
    int i = 0;
    // Each call binds the next parameter because `i` is shared by reference: after the 21 text
    // columns below it stands at 21, and the four integers take 22 to 25. SQLITE_STATIC is used
    // because the strings belong to `rows` and outlive the step.
    auto text = [&](const std::string& s) {
      sqlite3_bind_text(insert, ++i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    };
    for (const std::string* s : {&r.kxguid, &r.fileid, &r.docid, &r.objectid, &r.objecttype, &r.field, &r.type,
                                 &r.id, &r.subject, &r.desc, &r.resolution, &r.priority, &r.createdby,
                                 &r.assignedto, &r.createdon, &r.modifiedon, &r.kxdated, &r.kxdater, &r.starton,
                                 &r.dueon, &r.status}) {
      text(*s);
    }
    sqlite3_bind_int(insert, ++i, r.percent);
    sqlite3_bind_int(insert, ++i, r.roll);
    sqlite3_bind_int(insert, ++i, r.archive);
    sqlite3_bind_int(insert, ++i, r.cleared);
    // clearedon and clearedby (parameters 26 and 27) are filled only for cleared rows, from
    // modifiedon and createdby. Other rows get an empty string, which `none` keeps alive until the
    // step below.
    const std::string none;
    text(r.cleared ? r.modifiedon : none);
    text(r.cleared ? r.createdby : none);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      std::string why = sqlite3_errmsg(db_);
      sqlite3_finalize(insert);
      throw std::runtime_error(why);
    }
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

void SqliteIssues::Insert(const std::vector<IssueRow>& rows) {
  Exec(kCreate);
  Exec("BEGIN");
  InsertRows(rows);
  Exec("COMMIT");
}

void SqliteIssues::Fill(std::uint64_t count) {
  // In slices, so that the rows of a large table are never all in memory.
  constexpr std::uint64_t kSlice = 10000;
  Exec(kCreate);
  Exec("BEGIN");
  // Example: count 25000 gives the slices 0 to 9999, 10000 to 19999 and 20000 to 24999. All of
  // them stay inside one transaction, and a count of 0 leaves an empty table.
  for (std::uint64_t start = 0; start < count; start += kSlice) {
    std::vector<IssueRow> rows;
    for (std::uint64_t n = start; n < count && n < start + kSlice; ++n) rows.push_back(MakeIssue(n));
    InsertRows(rows);
  }
  Exec("COMMIT");
}

bool SqliteIssues::Seek(const std::string& guid, std::string& id) {
  if (!seek_) seek_ = Prepare("SELECT id FROM ts WHERE kxguid=?");
  // Reset before binding, because the previous call left the statement positioned on its row.
  sqlite3_reset(seek_);
  sqlite3_bind_text(seek_, 1, guid.data(), static_cast<int>(guid.size()), SQLITE_STATIC);
  // Only the first matching row is read. When there is no row, `id` is left as it was.
  if (sqlite3_step(seek_) != SQLITE_ROW) return false;
  id.assign(reinterpret_cast<const char*>(sqlite3_column_text(seek_, 0)),
            static_cast<std::size_t>(sqlite3_column_bytes(seek_, 0)));
  return true;
}

long SqliteIssues::FilterWalk(const std::string& assignee, bool inKeyOrder) {
  // This is a reference to the member, so the statement prepared here is stored for the next call
  // with the same ordering.
  sqlite3_stmt*& statement = inKeyOrder ? orderedFilter_ : filter_;
  if (!statement) {
    statement = Prepare(inKeyOrder
                            ? "SELECT kxguid FROM ts WHERE status<>'C' AND cleared=0 AND assignedto=? ORDER BY kxguid"
                            : "SELECT kxguid FROM ts WHERE status<>'C' AND cleared=0 AND assignedto=?");
  }
  sqlite3_stmt* filter = statement;
  sqlite3_reset(filter);
  // SQLITE_TRANSIENT makes SQLite take its own copy of the assignee.
  sqlite3_bind_text(filter, 1, assignee.data(), static_cast<int>(assignee.size()), SQLITE_TRANSIENT);
  long count = 0;
  std::string guid;
  // Each row's kxguid is copied out, so every row is actually read; only the number of rows is
  // returned.
  while (sqlite3_step(filter) == SQLITE_ROW) {
    guid.assign(reinterpret_cast<const char*>(sqlite3_column_text(filter, 0)),
                static_cast<std::size_t>(sqlite3_column_bytes(filter, 0)));
    ++count;
  }
  return count;
}

}  // namespace bench
