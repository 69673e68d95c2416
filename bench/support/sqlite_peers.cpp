/*
 * Builds and runs the SQLite counterparts of the copy, synchronisation and next-number work on the
 * issue tables. Each public function opens its own Connection, so the sqlite3_total_changes value
 * read at the end counts only what that function wrote. Synchronisation works on one file that
 * holds a master table ts and its copy cts. GroupUpdate builds the per-group updates keyed on
 * kxguid, and SyncPeerWithHistory first snapshots the affected rows into temporary tables so that
 * PeerHistory can write before-and-after entries. History entries are JSON texts built with
 * AppendJsonText and chained by Sha256Hex, each entry storing the previous entry's hash.
 */
#include "bench/support/sqlite_peers.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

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
    // Only the first statement in `sql` is prepared and run, and any text after it is ignored;
    // scripts of several statements go through the one-argument Exec.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_bind_text(statement, 1, parameter.data(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
    // The statement is stepped once and SQLITE_ROW counts as success, so a statement that yields
    // rows runs only up to its first one.
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  long long Single(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // The result is -1 when the statement yields no row. An aggregate such as MAX always yields a
    // row, so on an empty table its NULL comes back as 0.
    const long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
  }
  // The number of rows inserted, updated or deleted on this connection since it was opened.
  long Changes() const { return static_cast<long>(sqlite3_total_changes(db_)); }
  sqlite3* Handle() const { return db_; }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql.substr(0, 80));
    }
    return statement;
  }
  const char* Error() const { return sqlite3_errmsg(db_); }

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
  // Example: target ts, other cts, stamp kxdater and kResolution give UPDATE ts SET (kxdater,
  // status, reminder, percent, resolution) = (SELECT ... FROM cts AS o WHERE o.kxguid = ts.kxguid)
  // for the ts rows whose cts partner has a greater kxdater. Each group contains its own stamp, so
  // copying the group makes both stamps equal and the reverse update then finds nothing to take
  // back. Rows with equal stamps are left as they are on both sides.
  return std::string("UPDATE ") + target + " SET (" + group + ") = (SELECT " + group + " FROM " + other +
         " AS o WHERE o.kxguid = " + target + ".kxguid) WHERE rowid IN (SELECT t.rowid FROM " + target +
         " AS t JOIN " + other + " AS o ON o.kxguid = t.kxguid WHERE o." + stamp + " > t." + stamp + ");";
}

}  // namespace

void CreateSyncPeerDatabase(const std::string& path, std::uint64_t rows, const std::string& changedOn,
                            const std::string& newOn) {
  // The file is removed first because Fill creates the table without IF NOT EXISTS and would fail
  // on an existing one.
  std::filesystem::remove(path);
  // The master's rows and the copy's new ones, then the copy taken from them.
  { SqliteIssues(path).Fill(rows + rows / 100); }
  // The SqliteIssues above is a temporary that is closed before this second connection opens. Fill
  // loads rows + rows / 100 issues (101000 for 100000) into a fresh table, so their rowids run
  // from 1 in generation order.
  Connection db(path);
  const std::string n = std::to_string(rows);
  // The docid index is dropped so ts keeps only kxguid and id. cts takes every row and gets the
  // same two indexes, and then ts is cut back to its first n rows, which leaves the extra 1% only
  // in the copy.
  db.Exec("DROP INDEX t3;"
          "CREATE TABLE cts AS SELECT * FROM ts;"
          "CREATE INDEX ct1 ON cts(kxguid);"
          "CREATE INDEX ct14 ON cts(id);"
          "DELETE FROM ts WHERE rowid > " + n + ";");
  // The copy-only rows are stamped as created, modified and described at `newOn`; the sync later
  // compares createdon with its lastSync.
  db.Exec("UPDATE cts SET createdon = ?1, modifiedon = ?1, kxdated = ?1 WHERE rowid > " + n, newOn);
  for (const auto& [table, remainder, side] : {std::tuple{"ts", 0, "master"}, std::tuple{"cts", 5, "copy"}}) {
    // Example: with n = 1000, remainder 0 picks the master's rows 1, 11, ..., 991, and remainder 5
    // picks the copy's rows 6, 16, ..., 996.
    const std::string where = " WHERE rowid <= " + n + " AND (rowid - 1) % 10 = " + std::to_string(remainder);
    // The subject gets the side's name and the row's number, and kxdated and modifiedon move to
    // `changedOn`, so both the description and the record groups carry the change.
    db.Exec("UPDATE " + std::string(table) + " SET subject = 'Changed in the " + side +
             " ' || (rowid - 1), kxdated = ?1, modifiedon = ?1" + where, changedOn);
    db.Exec("UPDATE " + std::string(table) + " SET status = 'C', kxdater = ?1" + where + " AND (rowid - 1) % 2 = 0", changedOn);
  }
}

long SyncPeer(const std::string& path, const std::string& lastSync) {
  Connection db(path);
  // One transaction covers every update, insert and delete, so the merge is committed as a whole.
  db.Exec("BEGIN");
  // Each stamp selects its own field group. The three groups share no column, so one group's
  // update never alters what another group compares or copies.
  for (const char* stamp : {"kxdated", "kxdater", "modifiedon"}) {
    const char* group = stamp == std::string("kxdated") ? kDescription
                        : stamp == std::string("kxdater") ? kResolution : kRecord;
    db.Exec(GroupUpdate("ts", "cts", stamp, group));
    db.Exec(GroupUpdate("cts", "ts", stamp, group));
  }
  // SELECT * relies on cts having ts's columns in the same order, as CreateSyncPeerDatabase
  // creates it from ts.
  db.Exec("INSERT INTO ts SELECT * FROM cts WHERE createdon > ?1 AND kxguid NOT IN (SELECT kxguid FROM ts)",
          lastSync);
  // This runs after the insert, but the rows just added exist in cts, so this delete never takes
  // them.
  db.Exec("DELETE FROM ts WHERE createdon < ?1 AND kxguid NOT IN (SELECT kxguid FROM cts)", lastSync);
  db.Exec("COMMIT");
  return db.Changes();
}

namespace {

// A prepared statement, finalized at the end.
class Statement {
 public:
  Statement(Connection& db, const std::string& sql) : db_(db), statement_(db.Prepare(sql)) {}
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  bool Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw std::runtime_error(db_.Error());
    return false;
  }
  // Bindings are cleared as well, so a parameter that is not bound again before the next Step is
  // NULL.
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  // A NULL column comes back as an empty string, so NULL and '' compare equal in the history's
  // before-and-after test.
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  void Bind(int at, const std::string& text) {
    sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

 private:
  Connection& db_;
  sqlite3_stmt* statement_;
};

void AppendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7f) {
      // Six characters plus the terminator fit in the eight bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// EVP_Digest sets `length` to the digest size, 32 for SHA-256, so the result is 64 lowercase hex
// digits, high nibble first: byte 0xa5 gives "a5".
std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// The history table of one side and the hash of its last entry.
class PeerHistory {
 public:
  // Created runs inside append_'s initializer, so the table exists before the INSERT is prepared
  // against it; preparing against a missing table would throw. seq, the INTEGER PRIMARY KEY, is
  // assigned by SQLite, and origin is left NULL.
  PeerHistory(Connection& db, const std::string& table)
      : append_(Created(db, table), "INSERT INTO " + table + " (at, user, kxguid, number, action, entry, prev, hash)"
                                    " VALUES ('2025-03-01T10:00:00Z', 'bench', ?1, ?2, ?3, ?4, ?5, ?6)") {
    // Takes the newest entry's hash by seq, so a chain continues across runs; prev_ stays empty
    // when the table has no entries.
    Statement last(db, "SELECT hash FROM " + table + " ORDER BY seq DESC LIMIT 1");
    if (last.Step()) prev_ = last.Text(0);
  }

  // One entry: the fields of `before` and `after` (column name, value) that differ.
  void Append(const std::string& action, const std::string& kxguid, const std::string& number,
              const std::vector<std::string>& names, const std::vector<std::string>& before,
              const std::vector<std::string>& after) {
    // Keys are written in this fixed order and the hash is taken over this exact text, so changing
    // the layout changes every later hash.
    std::string text = "{\"action\":";
    AppendJsonText(text, action);
    text += ",\"kxguid\":";
    AppendJsonText(text, kxguid);
    text += ",\"number\":";
    AppendJsonText(text, number);
    text += ",\"changes\":[";
    bool first = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Positions missing from `before` or `after` count as empty strings. A new issue therefore
      // lists each non-empty field with an empty before, and a field equal on both sides is left
      // out.
      const std::string& was = i < before.size() ? before[i] : kNone;
      const std::string& now = i < after.size() ? after[i] : kNone;
      if (was == now) continue;
      text += first ? "{\"field\":" : ",{\"field\":";
      first = false;
      AppendJsonText(text, names[i]);
      text += ",\"before\":";
      AppendJsonText(text, was);
      text += ",\"after\":";
      AppendJsonText(text, now);
      text += '}';
    }
    text += "],\"prev\":";
    AppendJsonText(text, prev_);
    text += '}';
    // prev_ is stored both inside the entry's text and in its own column. After the insert prev_
    // becomes this hash, which links the next entry to this one.
    const std::string hash = Sha256Hex(text);
    append_.Reset();
    append_.Bind(1, kxguid);
    append_.Bind(2, number);
    append_.Bind(3, action);
    append_.Bind(4, text);
    append_.Bind(5, prev_);
    append_.Bind(6, hash);
    append_.Step();
    prev_ = hash;
  }

 private:
  static Connection& Created(Connection& db, const std::string& table) {
    db.Exec("CREATE TABLE IF NOT EXISTS " + table +
            " (seq INTEGER PRIMARY KEY, at TEXT, user TEXT, kxguid TEXT, number TEXT, action TEXT,"
            " origin TEXT, entry TEXT, prev TEXT, hash TEXT)");
    return db;
  }

  static inline const std::string kNone;
  Statement append_;
  std::string prev_;
};

// Every column of `statement` from `from` on, `count` of them, as text.
std::vector<std::string> Columns(const Statement& statement, int from, int count) {
  // NULL columns come back as empty strings, as Statement::Text gives them.
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) values.push_back(statement.Text(from + i));
  return values;
}

}  // namespace

long SyncPeerWithHistory(const std::string& path, const std::string& lastSync) {
  Connection db(path);
  db.Exec("BEGIN");
  // The rows each side is about to take from the other, as they are before.
  const std::string later =
      " AS t JOIN {other} AS o ON o.kxguid = t.kxguid WHERE o.kxdated > t.kxdated OR o.kxdater > t.kxdater"
      " OR o.modifiedon > t.modifiedon";
  // Puts the other table's name in place of {other}; 7 is the length of that placeholder. Example:
  // with cts, before_ts holds the ts rows whose cts partner has any of the three stamps later.
  auto replace = [](std::string text, const std::string& other) {
    return text.replace(text.find("{other}"), 7, other);
  };
  // These snapshots are taken before any update, so they hold the values each side had. The issues
  // to delete are captured now too, under the same condition SyncPeer uses.
  db.Exec("CREATE TEMP TABLE before_ts AS SELECT t.* FROM ts" + replace(later, "cts"));
  db.Exec("CREATE TEMP TABLE before_cts AS SELECT t.* FROM cts" + replace(later, "ts"));
  db.Exec("CREATE TEMP TABLE gone_ts AS SELECT * FROM ts WHERE createdon < ?1 AND kxguid NOT IN (SELECT kxguid FROM cts)",
          lastSync);
  for (const char* stamp : {"kxdated", "kxdater", "modifiedon"}) {
    const char* group = stamp == std::string("kxdated") ? kDescription
                        : stamp == std::string("kxdater") ? kResolution : kRecord;
    db.Exec(GroupUpdate("ts", "cts", stamp, group));
    db.Exec(GroupUpdate("cts", "ts", stamp, group));
  }
  // The new issues' kxguids are kept so that the same set can be both inserted and later listed
  // for the history.
  db.Exec("CREATE TEMP TABLE added_ts AS SELECT kxguid FROM cts WHERE createdon > ?1 AND kxguid NOT IN"
          " (SELECT kxguid FROM ts)", lastSync);
  db.Exec("INSERT INTO ts SELECT * FROM cts WHERE kxguid IN (SELECT kxguid FROM added_ts)");
  // gone_ts was taken before the insert, and the rows just added exist in cts, so none of them is
  // deleted here.
  db.Exec("DELETE FROM ts WHERE kxguid IN (SELECT kxguid FROM gone_ts)");

  std::vector<std::string> names;
  {
    // LIMIT 0 gives the column names without reading a row. The snapshot tables were made with t.*
    // or * from ts or cts, and cts from ts, so all of them share these names in this order.
    Statement columns(db, "SELECT * FROM ts LIMIT 0");
    const int count = sqlite3_column_count(columns.get());
    for (int i = 0; i < count; ++i) names.emplace_back(sqlite3_column_name(columns.get(), i));
  }
  const int n = static_cast<int>(names.size());
  // Returns a column's index by name, or 0 when the column is absent.
  auto column = [&](const char* name) {
    for (int i = 0; i < n; ++i)
      if (names[static_cast<std::size_t>(i)] == name) return i;
    return 0;
  };
  const int guid = column("kxguid"), number = column("id");
  const std::vector<std::string> nothing;
  // Each side writes its own chain: ts into hi and cts into chi.
  for (const auto& [table, history] : {std::pair{"ts", "hi"}, std::pair{"cts", "chi"}}) {
    PeerHistory entries(db, history);
    // Each changed row, before and after, in kxguid order.
    Statement changed(db, std::string("SELECT b.*, t.* FROM before_") + table + " AS b JOIN " + table +
                              " AS t ON t.kxguid = b.kxguid ORDER BY b.kxguid");
    // Columns 0 to n-1 are the snapshot and n to 2n-1 the current row. A snapshot row whose values
    // came out equal, NULL and empty alike, gets no entry.
    while (changed.Step()) {
      const std::vector<std::string> before = Columns(changed, 0, n), after = Columns(changed, n, n);
      if (before != after) entries.Append("sync", after[guid], after[number], names, before, after);
    }
    // Added and deleted issues exist only on the master's side, so only hi records them.
    if (std::string(table) != "ts") continue;
    Statement added(db, "SELECT * FROM ts WHERE kxguid IN (SELECT kxguid FROM added_ts) ORDER BY kxguid");
    while (added.Step()) {
      const std::vector<std::string> after = Columns(added, 0, n);
      entries.Append("new", after[guid], after[number], names, nothing, after);
    }
    Statement gone(db, "SELECT * FROM gone_ts ORDER BY kxguid");
    while (gone.Step()) {
      const std::vector<std::string> before = Columns(gone, 0, n);
      // Deletions pass no field names, so their entry's changes list is empty and only the action,
      // kxguid and number identify it.
      entries.Append("delete", before[guid], before[number], {}, before, nothing);
    }
  }
  db.Exec("COMMIT");
  // Counts every insert, update and delete on this connection since it opened, the history entries
  // among them.
  return db.Changes();
}

void CreateCopySource(const std::string& path, std::uint64_t rows) {
  // The file is removed so that Fill's CREATE TABLE does not meet an existing table.
  std::filesystem::remove(path);
  SqliteIssues(path).Fill(rows);
}

long CopyPeer(const std::string& source, const std::string& destination) {
  std::filesystem::remove(destination);
  Connection db(destination);
  // The path goes in as a bound parameter, so it needs no quoting inside the SQL.
  db.Exec("ATTACH DATABASE ?1 AS source", source);
  // WHERE 0 takes the source's columns without any row. The indexes exist before the insert, so
  // the insert also maintains them.
  db.Exec("CREATE TABLE ts AS SELECT * FROM source.ts WHERE 0;"
          "CREATE INDEX t1 ON ts(kxguid);"
          "CREATE INDEX t14 ON ts(id);"
          "BEGIN;"
          "INSERT INTO ts SELECT * FROM source.ts;"
          "COMMIT;");
  return db.Changes();
}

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
  // Read before the history rows are written, so the result counts only the copied issues. The
  // transaction begun above stays open until the COMMIT after them.
  const long copied = db.Changes();
  {
    sqlite3* handle = db.Handle();
    Statement rows(db, "SELECT * FROM ts ORDER BY kxguid");
    Statement insert(db, "INSERT INTO hi VALUES (?1, ?2, ?3, ?4, ?5, 'new', '', ?6, ?7, ?8)");
    const std::string at = "2026-12-14T00:00:00Z";
    const std::string user = "bench";
    std::string prev;
    long seq = 0;
    // Columns are found by name; either index stays 0 when its column is missing.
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
      auto Column = [&](int c) {
        return std::string_view(reinterpret_cast<const char*>(text(c)), static_cast<std::size_t>(size(c)));
      };
      entry.clear();
      // Keys appear in alphabetical order at every level (action, at, changes, kxguid, note,
      // number, prev, seq, user; after, before, field), and the hash covers this exact text.
      entry += "{\"action\":\"new\",\"at\":\"" + at + "\",\"changes\":[";
      bool first = true;
      for (int c = 0; c < columns; ++c) {
        // Empty values, NULL included, are left out of the entry.
        if (size(c) == 0) continue;
        if (!first) entry += ',';
        first = false;
        entry += "{\"after\":";
        AppendJsonText(entry, Column(c));
        entry += ",\"before\":\"\",\"field\":\"";
        entry += sqlite3_column_name(rows.get(), c);
        entry += "\"}";
      }
      entry += "],\"kxguid\":";
      AppendJsonText(entry, Column(guidColumn));
      entry += ",\"note\":\"copy\",\"number\":";
      AppendJsonText(entry, Column(idColumn));
      // seq runs from 1 in kxguid order, and the first entry's prev is the empty string.
      entry += ",\"prev\":\"" + prev + "\",\"seq\":" + std::to_string(seq) + ",\"user\":\"" + user + "\"}";
      const std::string hash = Sha256Hex(entry);
      sqlite3_stmt* s = insert.get();
      sqlite3_bind_int64(s, 1, seq);
      sqlite3_bind_text(s, 2, at.data(), static_cast<int>(at.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 3, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 4, reinterpret_cast<const char*>(text(guidColumn)), size(guidColumn), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 5, reinterpret_cast<const char*>(text(idColumn)), size(idColumn), SQLITE_TRANSIENT);
      // SQLITE_STATIC is enough for entry, prev and hash because each stays unchanged until the
      // step below has run.
      sqlite3_bind_text(s, 6, entry.data(), static_cast<int>(entry.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 7, prev.data(), static_cast<int>(prev.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 8, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(handle));
      sqlite3_reset(s);
      // The next entry's prev is this hash, which continues the chain.
      prev = hash;
    }
  }
  db.Exec("COMMIT");
  return copied;
}

long long MaxIdFresh(const std::string& path) {
  Connection db(path);
  // Each call opens a fresh connection, so it also pays for opening the file. The CAST makes MAX
  // compare ids as numbers, so "10" ranks above "9".
  return db.Single("SELECT MAX(CAST(id AS INTEGER)) FROM ts");
}

}  // namespace bench
