// The cost of a durable commit: one new issue, and one edit of an issue, at
// a time, each on the disk before the call returns, in an issue table of
// 100,000 issues; beside SQLite in its durable mode (WAL journal,
// synchronous=FULL) doing the same insert or update in its own transaction.
// The engine's figures with durability off show what the syncs cost, and
// those with history (argument 2) the same change with its history entry,
// committed with it in one commit group (one wait for the disk).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "bench/support/issue_rows.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"
#include "history/history_table.h"
#include "history/issue_snapshot.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

namespace {

constexpr std::uint64_t kIssues = 100000;

bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

// The engine's table of kIssues issues, made once.
const std::string& EngineTable() {
  static const std::string path = [] {
    const std::string p = Folder().File("durable.dbf");
    CODE4 c4;
    c4.durability = xbase::Durability::Off;  // made as bulk work; synced below
    bench::CreateIssueTable(c4, p, kIssues, true);
    xbase::SyncTableFiles(p);
    return p;
  }();
  return path;
}

// The SQLite database of kIssues issues, made once, then in WAL mode.
const std::string& SqliteDatabase() {
  static const std::string path = [] {
    const std::string p = Folder().File("durable.sqlite");
    bench::SqliteIssues(p).Fill(kIssues);
    return p;
  }();
  return path;
}

// Rows for new issues, past those of the table, not repeated between runs.
std::uint64_t NextNew() {
  static std::uint64_t next = kIssues;
  return next++;
}

// The edit of an issue: a new subject and modification stamp, and a longer
// description.
struct Edit {
  std::string subject, modifiedon, desc;
};
Edit EditOf(std::uint64_t n, std::uint64_t round) {
  return {"edited " + std::to_string(round) + " " + std::to_string(n), "2026-12-13T10:00:00",
          "the description after edit " + std::to_string(round) + " of issue " + std::to_string(n) +
              ", with a line or two more than before so that the memo grows now and then"};
}

// The argument: 0 durability off, 1 full, 2 full with the history entry.
constexpr int kWithHistory = 2;

// The engine's table for the runs with history: its own copy, with its
// history begun (the first entry is a baseline of every issue, not timed).
const std::string& HistoryTable() {
  static const std::string path = [] {
    const std::string p = Folder().File("durablets.dbf");
    CODE4 c4;
    c4.durability = xbase::Durability::Off;
    bench::CreateIssueTable(c4, p, kIssues, true);
    xbase::SyncTableFiles(p);
    return p;
  }();
  return path;
}

const std::string& TableFor(const benchmark::State& state) {
  return state.range(0) == kWithHistory ? HistoryTable() : EngineTable();
}

// A change and, with history, its entry: one commit (group) either way.
template <typename Change>
bool Commit(DATA4* table, bool withHistory, const char* action, Change change) {
  if (!withHistory) return change();
  xbase::CommitGroup group(table);
  history::IssueSnapshot before;
  if (std::string(action) == "edit") before = history::IssueSnapshot(table);
  if (!change()) return false;
  if (!history::AppendChange(table, before, before.ChangeTo(table, action, "bench")).empty()) return false;
  return group.Finish() == 0;
}

void BM_EngineNew(benchmark::State& state) {
  CODE4 c4;
  c4.durability = state.range(0) ? xbase::Durability::Full : xbase::Durability::Off;
  DATA4* table = d4open(&c4, TableFor(state).c_str());
  if (!table) {
    state.SkipWithError(c4.errorText.c_str());
    return;
  }
  const bool withHistory = state.range(0) == kWithHistory;
  bench::IssueFields fields(table);
  auto one = [&] { return Commit(table, withHistory, "new", [&] { return fields.Append(bench::MakeIssue(NextNew())); }); };
  if (withHistory && !one()) state.SkipWithError("the history could not be begun");
  for (auto _ : state) {
    if (!one()) {
      state.SkipWithError(c4.errorText.c_str());
      break;
    }
  }
  d4close(table);
}

void BM_EngineEdit(benchmark::State& state) {
  CODE4 c4;
  c4.durability = state.range(0) ? xbase::Durability::Full : xbase::Durability::Off;
  DATA4* table = d4open(&c4, TableFor(state).c_str());
  if (!table) {
    state.SkipWithError(c4.errorText.c_str());
    return;
  }
  const bool withHistory = state.range(0) == kWithHistory;
  d4tag_select(table, d4tag(table, "T1"));
  FIELD4* subject = d4field(table, "subject");
  FIELD4* modifiedon = d4field(table, "modifiedon");
  FIELD4* desc = d4field(table, "desc");
  std::uint64_t round = 0, n = 0;
  for (auto _ : state) {
    n = (n + 7919) % kIssues;
    const Edit edit = EditOf(n, ++round);
    // One issue's save: its fields in one commit.
    if (d4seek(table, bench::IssueGuid(n).c_str()) != 0) {
      state.SkipWithError("issue not found");
      break;
    }
    const bool done = Commit(table, withHistory, "edit", [&] {
      d4batch_begin(table);
      f4assign(subject, edit.subject);
      f4assign(modifiedon, edit.modifiedon);
      f4memo_assign(desc, edit.desc);
      return d4batch_end(table) == 0;
    });
    if (!done) {
      state.SkipWithError(c4.errorText.c_str());
      break;
    }
  }
  d4close(table);
}

class Sqlite {
 public:
  explicit Sqlite(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
  }
  ~Sqlite() { sqlite3_close(db_); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    return s;
  }

 private:
  sqlite3* db_ = nullptr;
};

void Bind(sqlite3_stmt* s, int i, const std::string& text) {
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BM_SqliteNew(benchmark::State& state) {
  Sqlite db(SqliteDatabase());
  sqlite3_stmt* insert = db.Prepare(
      "INSERT INTO ts (kxguid, fileid, docid, objectid, objecttype, field, type, id, subject, desc,"
      " resolution, priority, createdby, assignedto, createdon, modifiedon, kxdated, kxdater, starton,"
      " dueon, status, percent, roll, archive, cleared) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  for (auto _ : state) {
    const bench::IssueRow r = bench::MakeIssue(NextNew());
    int i = 0;
    for (const std::string* s : {&r.kxguid, &r.fileid, &r.docid, &r.objectid, &r.objecttype, &r.field, &r.type,
                                 &r.id, &r.subject, &r.desc, &r.resolution, &r.priority, &r.createdby,
                                 &r.assignedto, &r.createdon, &r.modifiedon, &r.kxdated, &r.kxdater, &r.starton,
                                 &r.dueon, &r.status}) {
      Bind(insert, ++i, *s);
    }
    sqlite3_bind_int(insert, ++i, r.percent);
    sqlite3_bind_int(insert, ++i, r.roll);
    sqlite3_bind_int(insert, ++i, r.archive);
    sqlite3_bind_int(insert, ++i, r.cleared);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      state.SkipWithError("insert failed");
      break;
    }
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

void BM_SqliteEdit(benchmark::State& state) {
  Sqlite db(SqliteDatabase());
  sqlite3_stmt* update = db.Prepare("UPDATE ts SET subject = ?, modifiedon = ?, desc = ? WHERE kxguid = ?");
  std::uint64_t round = 0, n = 0;
  for (auto _ : state) {
    n = (n + 7919) % kIssues;
    const Edit edit = EditOf(n, ++round);
    Bind(update, 1, edit.subject);
    Bind(update, 2, edit.modifiedon);
    Bind(update, 3, edit.desc);
    Bind(update, 4, bench::IssueGuid(n));
    if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(sqlite3_db_handle(update)) != 1) {
      state.SkipWithError("update failed");
      break;
    }
    sqlite3_reset(update);
  }
  sqlite3_finalize(update);
}

// Each iteration waits for the disk: real time is what counts.
BENCHMARK(BM_EngineNew)->Arg(1)->Arg(kWithHistory)->Arg(0)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteNew)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineEdit)->Arg(1)->Arg(kWithHistory)->Arg(0)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteEdit)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  EngineTable();
  HistoryTable();
  SqliteDatabase();
  return bench::RunWithRatios(argc, argv,
                              {
                                  {"durable new issue, 100k: engine / SQLite (WAL, synchronous=FULL)",
                                   "BM_EngineNew/1/iterations:100/real_time", "BM_SqliteNew/iterations:100/real_time",
                                   1.5, ""},
                                  {"durable edit, 100k: engine / SQLite (WAL, synchronous=FULL)",
                                   "BM_EngineEdit/1/iterations:100/real_time",
                                   "BM_SqliteEdit/iterations:100/real_time", 1.5, ""},
                                  {"durable new issue with its history entry / without, 100k",
                                   "BM_EngineNew/2/iterations:100/real_time", "BM_EngineNew/1/iterations:100/real_time",
                                   1.10, ""},
                                  {"durable edit with its history entry / without, 100k",
                                   "BM_EngineEdit/2/iterations:100/real_time",
                                   "BM_EngineEdit/1/iterations:100/real_time", 1.10, ""},
                                  {"durable edit with its history entry, 100k: engine / SQLite (WAL, FULL)",
                                   "BM_EngineEdit/2/iterations:100/real_time",
                                   "BM_SqliteEdit/iterations:100/real_time", 1.5, ""},
                                  {"new issue, durability off / full", "BM_EngineNew/0/iterations:100/real_time",
                                   "BM_EngineNew/1/iterations:100/real_time", 0.0, ""},
                                  {"edit, durability off / full", "BM_EngineEdit/0/iterations:100/real_time",
                                   "BM_EngineEdit/1/iterations:100/real_time", 0.0, ""},
                              });
}
