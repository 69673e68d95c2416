#include "bench/support/sqlite_peers.h"

#include <openssl/evp.h>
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
  sqlite3* Handle() const { return db_; }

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

namespace {

// A JSON string literal of `text`.
void AppendJsonString(std::string& out, const unsigned char* text, int size) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  for (int i = 0; i < size; ++i) {
    const unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// A prepared statement, finalised at the end.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

long CopyWithHistoryPeer(const std::string& source, const std::string& destination) {
  std::filesystem::remove(destination);
  Connection db(destination);
  db.Exec("ATTACH DATABASE ?1 AS source", source);
  db.Exec("CREATE TABLE ts AS SELECT * FROM source.ts WHERE 0;"
          "CREATE INDEX t1 ON ts(kxguid);"
          "CREATE INDEX t14 ON ts(id);"
          "CREATE TABLE hi (seq INTEGER, at TEXT, user TEXT, kxguid TEXT, number TEXT, action TEXT,"
          " origin TEXT, entry TEXT, prev TEXT, hash TEXT);"
          "BEGIN;"
          "INSERT INTO ts SELECT * FROM source.ts;");
  const long copied = db.Changes();
  {
    sqlite3* handle = db.Handle();
    Statement rows(handle, "SELECT * FROM ts ORDER BY kxguid");
    Statement insert(handle, "INSERT INTO hi VALUES (?1, ?2, ?3, ?4, ?5, 'new', '', ?6, ?7, ?8)");
    const std::string at = "2026-12-14T00:00:00Z";
    const std::string user = "bench";
    std::string prev;
    long seq = 0;
    const int columns = sqlite3_column_count(rows.get());
    int guidColumn = 0, idColumn = 0;
    for (int c = 0; c < columns; ++c) {
      const std::string name = sqlite3_column_name(rows.get(), c);
      if (name == "kxguid") guidColumn = c;
      if (name == "id") idColumn = c;
    }
    std::string entry;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
      ++seq;
      auto text = [&](int c) { return sqlite3_column_text(rows.get(), c); };
      auto size = [&](int c) { return sqlite3_column_bytes(rows.get(), c); };
      entry.clear();
      entry += "{\"action\":\"new\",\"at\":\"" + at + "\",\"changes\":[";
      bool first = true;
      for (int c = 0; c < columns; ++c) {
        if (size(c) == 0) continue;
        if (!first) entry += ',';
        first = false;
        entry += "{\"after\":";
        AppendJsonString(entry, text(c), size(c));
        entry += ",\"before\":\"\",\"field\":\"";
        entry += sqlite3_column_name(rows.get(), c);
        entry += "\"}";
      }
      entry += "],\"kxguid\":";
      AppendJsonString(entry, text(guidColumn), size(guidColumn));
      entry += ",\"note\":\"copy\",\"number\":";
      AppendJsonString(entry, text(idColumn), size(idColumn));
      entry += ",\"prev\":\"" + prev + "\",\"seq\":" + std::to_string(seq) + ",\"user\":\"" + user + "\"}";
      const std::string hash = Sha256Hex(entry);
      sqlite3_stmt* s = insert.get();
      sqlite3_bind_int64(s, 1, seq);
      sqlite3_bind_text(s, 2, at.data(), static_cast<int>(at.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 3, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 4, reinterpret_cast<const char*>(text(guidColumn)), size(guidColumn), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 5, reinterpret_cast<const char*>(text(idColumn)), size(idColumn), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 6, entry.data(), static_cast<int>(entry.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 7, prev.data(), static_cast<int>(prev.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 8, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(handle));
      sqlite3_reset(s);
      prev = hash;
    }
  }
  db.Exec("COMMIT");
  return copied;
}

long long MaxIdFresh(const std::string& path) {
  Connection db(path);
  return db.Single("SELECT MAX(CAST(id AS INTEGER)) FROM ts");
}

}  // namespace bench
