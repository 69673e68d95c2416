#include "bench/support/sqlite_peers.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "bench/support/sqlite_issues.h"

namespace bench {
namespace {

// One connection, closed at the end.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + path + ": " + why);
    }
    Exec("PRAGMA synchronous=OFF");
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string why = message ? message : "unknown error";
      sqlite3_free(message);
      throw std::runtime_error(why + " in: " + sql.substr(0, 80));
    }
  }
  // Runs a statement with one text parameter (bound wherever ?1 appears).
  void Exec(const std::string& sql, const std::string& parameter) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_bind_text(statement, 1, parameter.data(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  long long Single(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    const long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
  }
  long Changes() const { return static_cast<long>(sqlite3_total_changes(db_)); }

 private:
  sqlite3* db_ = nullptr;
};

// The groups of an issue's fields, each carried by its stamp.
constexpr const char* kDescription =
    "kxdated, id, subject, type, assignedto, docid, starton, dueon, priority, roll, archive, cleared, desc";
constexpr const char* kResolution = "kxdater, status, reminder, percent, resolution";
constexpr const char* kRecord =
    "modifiedon, completeon, historycom, historycre, objectid, objecttype, field, clearedby, completeby, clearedon";

// UPDATE target SET (group) = (the other side's) where the other side's stamp is later.
std::string GroupUpdate(const char* target, const char* other, const char* stamp, const char* group) {
  return std::string("UPDATE ") + target + " SET (" + group + ") = (SELECT " + group + " FROM " + other +
         " AS o WHERE o.kxguid = " + target + ".kxguid) WHERE rowid IN (SELECT t.rowid FROM " + target +
         " AS t JOIN " + other + " AS o ON o.kxguid = t.kxguid WHERE o." + stamp + " > t." + stamp + ");";
}

}  // namespace

void CreateSyncPeerDatabase(const std::string& path, std::uint64_t rows, const std::string& changedOn,
                            const std::string& newOn) {
  std::filesystem::remove(path);
  // The master's rows and the copy's new ones, then the copy taken from them.
  { SqliteIssues(path).Fill(rows + rows / 100); }
  Connection db(path);
  const std::string n = std::to_string(rows);
  db.Exec("DROP INDEX t3;"
          "CREATE TABLE cts AS SELECT * FROM ts;"
          "CREATE INDEX ct1 ON cts(kxguid);"
          "CREATE INDEX ct14 ON cts(id);"
          "DELETE FROM ts WHERE rowid > " + n + ";");
  db.Exec("UPDATE cts SET createdon = ?1, modifiedon = ?1, kxdated = ?1 WHERE rowid > " + n, newOn);
  for (const auto& [table, remainder, side] : {std::tuple{"ts", 0, "master"}, std::tuple{"cts", 5, "copy"}}) {
    const std::string where = " WHERE rowid <= " + n + " AND (rowid - 1) % 10 = " + std::to_string(remainder);
    db.Exec("UPDATE " + std::string(table) + " SET subject = 'Changed in the " + side +
             " ' || (rowid - 1), kxdated = ?1, modifiedon = ?1" + where, changedOn);
    db.Exec("UPDATE " + std::string(table) + " SET status = 'C', kxdater = ?1" + where + " AND (rowid - 1) % 2 = 0", changedOn);
  }
}

long SyncPeer(const std::string& path, const std::string& lastSync) {
  Connection db(path);
  db.Exec("BEGIN");
  for (const char* stamp : {"kxdated", "kxdater", "modifiedon"}) {
    const char* group = stamp == std::string("kxdated") ? kDescription
                        : stamp == std::string("kxdater") ? kResolution : kRecord;
    db.Exec(GroupUpdate("ts", "cts", stamp, group));
    db.Exec(GroupUpdate("cts", "ts", stamp, group));
  }
  db.Exec("INSERT INTO ts SELECT * FROM cts WHERE createdon > ?1 AND kxguid NOT IN (SELECT kxguid FROM ts)",
          lastSync);
  db.Exec("DELETE FROM ts WHERE createdon < ?1 AND kxguid NOT IN (SELECT kxguid FROM cts)", lastSync);
  db.Exec("COMMIT");
  return db.Changes();
}

void CreateCopySource(const std::string& path, std::uint64_t rows) {
  std::filesystem::remove(path);
  SqliteIssues(path).Fill(rows);
}

long CopyPeer(const std::string& source, const std::string& destination) {
  std::filesystem::remove(destination);
  Connection db(destination);
  db.Exec("ATTACH DATABASE ?1 AS source", source);
  db.Exec("CREATE TABLE ts AS SELECT * FROM source.ts WHERE 0;"
          "CREATE INDEX t1 ON ts(kxguid);"
          "CREATE INDEX t14 ON ts(id);"
          "BEGIN;"
          "INSERT INTO ts SELECT * FROM source.ts;"
          "COMMIT;");
  return db.Changes();
}

long long MaxIdFresh(const std::string& path) {
  Connection db(path);
  return db.Single("SELECT MAX(CAST(id AS INTEGER)) FROM ts");
}

}  // namespace bench
