// Copying and synchronising issue tables at two sizes, so that the growth
// shows, each beside the plain engine work it cannot do without: a record
// copy with the same lookups, and a match walk seeking every issue on the
// other side; and the staging of the tables that makes a sync all or nothing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/issue_rows.h"
#include "bench/support/memory_probe.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sqlite_peers.h"
#include "bench/support/temp_folder.h"
#include "history/history_table.h"
#include "platform/date_time.h"
#include "store/client_file_schema.h"
#include "sync/task_copy.h"
#include "xbase/codebase/codebase.h"

namespace {

namespace fs = std::filesystem;

// Generated issues are created in 2024; the last synchronisation was at the
// start of 2025; changes and new issues came after it.
constexpr const char* kLastSync = "2025-01-01 00:00:00";
constexpr const char* kChangedOn = "2025-01-15 10:00:00";
constexpr const char* kNewOn = "2025-02-01 09:30:00";

bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

void CopyTable(const std::string& fromDbf, const std::string& toDbf) {
  fs::path from(fromDbf), to(toDbf);
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    fs::path source = fs::path(from).replace_extension(ext);
    if (fs::exists(source)) fs::copy_file(source, fs::path(to).replace_extension(ext), fs::copy_options::overwrite_existing);
  }
}

// The issue table and its history beside it ("...ts.dbf" and "...hi.dbf"):
// a history the source lacks is removed at the destination.
void CopyTableWithHistory(const std::string& fromDbf, const std::string& toDbf) {
  CopyTable(fromDbf, toDbf);
  const std::string from = history::HistoryPathFor(fromDbf), to = history::HistoryPathFor(toDbf);
  if (fs::exists(from)) {
    CopyTable(from, to);
  } else {
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) fs::remove(fs::path(to).replace_extension(ext));
  }
}

// Starts the history of the issue table `issues` as a client file in use
// has one: its opening picture of every issue (written with the first
// change to a file without history, once per file), here with an entry
// that changes nothing.
void StartHistory(DATA4* issues) {
  history::Entry entry;
  entry.at = history::NowUtcText();
  entry.user = "bench";
  entry.kxguid = bench::IssueGuid(0);
  entry.number = "1";
  entry.action = "edit";
  const std::string failed = history::AppendEntries(issues, {entry});
  if (!failed.empty()) throw std::runtime_error("cannot start the history: " + failed);
}

void RemoveClientFile(const std::string& base) {
  for (const char* suffix : {"ts", "sh", "an", "ac"}) {
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) fs::remove(base + suffix + ext);
  }
}

class OpenTable {
 public:
  OpenTable(CODE4& c4, const std::string& path) : table_(d4open(&c4, path.c_str())) {
    if (!table_) throw std::runtime_error("cannot open " + path + ": " + c4.errorText);
  }
  ~OpenTable() { d4close(table_); }
  DATA4* get() const { return table_; }

 private:
  DATA4* table_;
};

// Changes issue n of an open table (tag T1 selected) in its description and,
// for every other one, its resolution group, stamped after the last sync.
void ChangeIssue(DATA4* table, std::uint64_t n, const char* side) {
  if (d4seek(table, bench::IssueGuid(n).c_str()) != r4success) throw std::runtime_error("an issue is missing");
  f4assign(d4field(table, "subject"), std::string("Changed in the ") + side + " " + std::to_string(n));
  f4assign(d4field(table, "kxdated"), kChangedOn);
  f4assign(d4field(table, "modifiedon"), kChangedOn);
  if (n % 2 == 0) {
    f4assign(d4field(table, "status"), "C");
    f4assign(d4field(table, "kxdater"), kChangedOn);
  }
}

// A master and its checked-out copy with `rows` issues each: 10% changed in
// the master (n % 10 == 0), another 10% in the copy (n % 10 == 5), and 1%
// more issues created in the copy after the last sync. Built once per size.
struct SyncTables {
  std::string master, copy;
};

const SyncTables& SyncTablesOf(std::uint64_t rows) {
  static std::map<std::uint64_t, SyncTables> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  const std::string tag = std::to_string(rows);
  SyncTables t{Folder().File("master" + tag + "ts.dbf"), Folder().File("copy" + tag + "ts.dbf")};
  CODE4 c4;
  c4.durability = xbase::Durability::Off;  // data made once, outside the timing
  bench::CreateIssueTable(c4, t.master, rows, false);
  {
    // Both files have their history already, as after a checkout: the
    // timed sync writes only the entries of what it changes.
    OpenTable master(c4, t.master);
    StartHistory(master.get());
  }
  CopyTableWithHistory(t.master, t.copy);
  {
    OpenTable master(c4, t.master), copy(c4, t.copy);
    d4tag_select(master.get(), d4tag(master.get(), "T1"));
    d4tag_select(copy.get(), d4tag(copy.get(), "T1"));
    for (std::uint64_t n = 0; n < rows; n += 10) {
      ChangeIssue(master.get(), n, "master");
      if (n + 5 < rows) ChangeIssue(copy.get(), n + 5, "copy");
    }
    bench::IssueFields fields(copy.get());
    for (std::uint64_t n = rows; n < rows + rows / 100; ++n) {
      bench::IssueRow row = bench::MakeIssue(n);
      row.createdon = row.modifiedon = row.kxdated = kNewOn;
      if (!fields.Append(row)) throw std::runtime_error("cannot append: " + c4.errorText);
    }
  }
  return built.emplace(rows, t).first->second;
}

// A client file whose issue table holds `rows` issues, built once per size.
const std::string& SourceClientFileOf(std::uint64_t rows) {
  static std::map<std::uint64_t, std::string> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  const std::string base = Folder().File("source" + std::to_string(rows));
  CODE4 c4;
  c4.durability = xbase::Durability::Off;  // data made once, outside the timing
  std::string why = app::CreateClientFileTables(c4, base);
  if (!why.empty()) throw std::runtime_error(why);
  fs::remove(base + "ts.dbf");
  fs::remove(base + "ts.fpt");
  fs::remove(base + "ts.cdx");
  bench::CreateIssueTable(c4, base + "ts.dbf", rows, false);
  return built.emplace(rows, base).first->second;
}

void SetMemoryCounters(benchmark::State& state, const bench::MemoryProbe& probe, std::int64_t residentBefore) {
  state.counters["peak_heap"] = static_cast<double>(probe.PeakHeapGrowth());
  const std::int64_t peak = bench::MemoryProbe::PeakResident();
  state.counters["rss_growth"] = static_cast<double>(peak > residentBefore ? peak - residentBefore : 0);
}

// --- Sync -------------------------------------------------------------------------------

void BM_Sync(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const SyncTables& pristine = SyncTablesOf(rows);
  const std::string master = Folder().File("work-masterts.dbf"), copy = Folder().File("work-copyts.dbf");
  const double lastSync = platform::StringToDateTimeA(kLastSync, 0);
  for (auto _ : state) {
    state.PauseTiming();
    CopyTableWithHistory(pristine.master, master);
    CopyTableWithHistory(pristine.copy, copy);
    CODE4 c4;
    const std::int64_t before = bench::MemoryProbe::Resident();
    bench::MemoryProbe probe;
    state.ResumeTiming();
    const bool ok = TaskCopy::Sync(&c4, copy, master, lastSync);
    state.PauseTiming();
    SetMemoryCounters(state, probe, before);
    if (!ok) state.SkipWithError("the sync failed");
    state.ResumeTiming();
  }
  // Every new issue of the copy arrived in the master.
  CODE4 c4;
  OpenTable merged(c4, master);
  state.counters["master_records"] = static_cast<double>(d4reccount(merged.get()));
  state.counters["records"] = static_cast<double>(rows);
}

// Seeks every issue of each side in the other and reads its four stamps.
long MatchWalk(DATA4* from, DATA4* to) {
  static constexpr const char* kStamps[] = {"kxdated", "kxdater", "modifiedon", "clearedon"};
  FIELD4* guid = d4field(from, "kxguid");
  long matched = 0;
  for (int rc = d4top(from); rc == r4success && !d4eof(from); rc = d4skip(from, 1)) {
    if (d4seek(to, f4str(guid).c_str()) != r4success) continue;
    ++matched;
    for (const char* name : kStamps) {
      std::string a = f4str(d4field(from, name)), b = f4str(d4field(to, name));
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
    }
  }
  return matched;
}

void BM_EngineMatchWalk(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const SyncTables& tables = SyncTablesOf(rows);
  for (auto _ : state) {
    CODE4 c4;
    const std::int64_t before = bench::MemoryProbe::Resident();
    bench::MemoryProbe probe;
    OpenTable master(c4, tables.master), copy(c4, tables.copy);
    for (DATA4* t : {master.get(), copy.get()}) d4tag_select(t, d4tag(t, "T1"));
    const long matched = MatchWalk(copy.get(), master.get()) + MatchWalk(master.get(), copy.get());
    if (matched != static_cast<long>(2 * rows)) state.SkipWithError("the walk missed issues");
    state.PauseTiming();
    SetMemoryCounters(state, probe, before);
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(rows);
}

// --- Copy into an empty client file -------------------------------------------------

void BM_Copy(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string& source = SourceClientFileOf(rows);
  const std::string destination = Folder().File("destination");
  TaskCopyOptions options;
  options.copyIssues = true;
  options.includeCompleted = true;
  options.includeCleared = true;
  TaskCopyResult result;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveClientFile(destination);
    CODE4 c4;
    std::string why = app::CreateClientFileTables(c4, destination);
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    const std::int64_t before = bench::MemoryProbe::Resident();
    bench::MemoryProbe probe;
    state.ResumeTiming();
    result = TaskCopy::Copy(&c4, source, destination, "", 'U', options);
    state.PauseTiming();
    SetMemoryCounters(state, probe, before);
    state.ResumeTiming();
  }
  if (result.issuesAdded != static_cast<int>(rows)) state.SkipWithError("not every issue was copied");
  state.counters["records"] = static_cast<double>(rows);
}

// Copies every record of the source's issue table into the destination's,
// field by field, after looking up its kxguid and id there as the copy does.
void BM_EngineRecordCopy(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string& source = SourceClientFileOf(rows);
  const std::string destination = Folder().File("plain-destination");
  for (auto _ : state) {
    state.PauseTiming();
    RemoveClientFile(destination);
    CODE4 c4;
    c4.durability = xbase::Durability::Off;  // plain engine appends, each left to the system's cache
    std::string why = app::CreateClientFileTables(c4, destination);
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    const std::int64_t before = bench::MemoryProbe::Resident();
    bench::MemoryProbe probe;
    state.ResumeTiming();
    OpenTable from(c4, source + "ts.dbf"), to(c4, destination + "ts.dbf");
    d4tag_select(from.get(), d4tag(from.get(), "T1"));
    TAG4* byGuid = d4tag(to.get(), "T1");
    TAG4* byId = d4tag(to.get(), "T14");
    const int count = d4num_fields(from.get());
    std::vector<std::pair<FIELD4*, FIELD4*>> fields;
    for (int j = 1; j <= count; ++j) {
      FIELD4* f = d4field_j(from.get(), j);
      fields.emplace_back(f, d4field(to.get(), f4name(f)));
    }
    FIELD4* guid = d4field(from.get(), "kxguid");
    FIELD4* id = d4field(from.get(), "id");
    for (int rc = d4top(from.get()); rc == r4success && !d4eof(from.get()); rc = d4skip(from.get(), 1)) {
      d4tag_select(to.get(), byGuid);
      if (d4seek(to.get(), f4str(guid).c_str()) == r4success) continue;
      d4tag_select(to.get(), byId);
      benchmark::DoNotOptimize(d4seek(to.get(), f4str(id).c_str()));
      d4append_start(to.get());
      d4blank(to.get());
      for (auto& [a, b] : fields) f4assign(b, f4str(a));
      if (d4append(to.get()) < 0) state.SkipWithError(c4.errorText.c_str());
    }
    state.PauseTiming();
    SetMemoryCounters(state, probe, before);
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(rows);
}

// --- SQLite peers -------------------------------------------------------------------------

// The sync peer's pristine database for `rows`, built once per size.
const std::string& SqliteSyncDatabaseOf(std::uint64_t rows) {
  static std::map<std::uint64_t, std::string> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  const std::string path = Folder().File("sync-peer" + std::to_string(rows) + ".sqlite");
  bench::CreateSyncPeerDatabase(path, rows, kChangedOn, kNewOn);
  return built.emplace(rows, path).first->second;
}

// Times `peer` merging a fresh copy of the SQLite sync database of the
// benchmark's size.
void TimeSqliteSync(benchmark::State& state, long (*peer)(const std::string& path, const std::string& lastSync)) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string& pristine = SqliteSyncDatabaseOf(rows);
  const std::string work = Folder().File("sync-peer-work.sqlite");
  long written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(pristine, work, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    written = peer(work, kLastSync);
  }
  state.counters["rows_written"] = static_cast<double>(written);
  state.counters["records"] = static_cast<double>(rows);
}

// Both tables joined on kxguid, the changed groups written both ways, the
// new issues added and the deleted ones removed, in one transaction.
void BM_SqliteSync(benchmark::State& state) { TimeSqliteSync(state, bench::SyncPeer); }

// The same merge, also writing the history entries our sync writes: one per
// issue changed, added or deleted on either side, its changed fields as a
// JSON text chained by SHA-256, in the same transaction.
void BM_SqliteSyncWithHistory(benchmark::State& state) { TimeSqliteSync(state, bench::SyncPeerWithHistory); }

// Times `peer` copying every issue of an SQLite source of the benchmark's
// size (made once, under `name`) into a new destination.
void TimeSqliteCopy(benchmark::State& state, const std::string& name,
                    long (*peer)(const std::string& source, const std::string& destination)) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  static std::map<std::string, std::string> sources;
  std::string& source = sources[name + std::to_string(rows)];
  if (source.empty()) {
    source = Folder().File(name + "-source" + std::to_string(rows) + ".sqlite");
    bench::CreateCopySource(source, rows);
  }
  const std::string destination = Folder().File(name + "-destination.sqlite");
  long copied = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(destination);
    state.ResumeTiming();
    copied = peer(source, destination);
  }
  if (copied != static_cast<long>(rows)) state.SkipWithError("not every issue was copied");
  state.counters["records"] = static_cast<double>(rows);
}

// INSERT INTO ... SELECT of every issue into an empty table with the indexes
// of the client file's issue table (kxguid and id), in one transaction.
void BM_SqliteCopy(benchmark::State& state) { TimeSqliteCopy(state, "copy", bench::CopyPeer); }

// The same copy, and in its transaction one history row per copied issue
// with its JSON text and chained SHA-256: the work the module's copy does.
void BM_SqliteCopyWithHistory(benchmark::State& state) {
  TimeSqliteCopy(state, "copy-history", bench::CopyWithHistoryPeer);
}

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

BENCHMARK(BM_Sync)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineMatchWalk)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRecordCopy)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSync)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSyncWithHistory)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCopy)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCopyWithHistory)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string large = "/" + std::to_string(kLarge), small = "/" + std::to_string(kSmall);
  // Ten times the issues: n log n growth is about 12.5 times the time and
  // quadratic growth 100 times. Single runs of several seconds on a shared
  // machine vary by a quarter or more, hence the margin over 12.5.
  constexpr double kNLogNGrowth = 20.0;
  return bench::RunWithRatios(
      argc, argv,
      {
          {"Sync growth, 100k / 10k", "BM_Sync" + large, "BM_Sync" + small, kNLogNGrowth, ""},
          {"Sync heap peak, 100k / 10k", "BM_Sync" + large, "BM_Sync" + small, 0.0, "peak_heap"},
          {"Sync / SQLite merge peer, 100k", "BM_Sync" + large, "BM_SqliteSync" + large, 1.0, ""},
          {"Sync / SQLite merge peer, 10k", "BM_Sync" + small, "BM_SqliteSync" + small, 0.0, ""},
          {"Sync / SQLite merge peer with history, 100k", "BM_Sync" + large, "BM_SqliteSyncWithHistory" + large, 1.0,
           ""},
          {"Sync / SQLite merge peer with history, 10k", "BM_Sync" + small, "BM_SqliteSyncWithHistory" + small, 0.0,
           ""},
          {"Copy / SQLite INSERT INTO ... SELECT, 100k", "BM_Copy" + large, "BM_SqliteCopy" + large, 1.0, ""},
          {"Copy / SQLite INSERT INTO ... SELECT, 10k", "BM_Copy" + small, "BM_SqliteCopy" + small, 0.0, ""},
          {"Copy / SQLite copy with chained history rows, 100k", "BM_Copy" + large,
           "BM_SqliteCopyWithHistory" + large, 1.0, ""},
          {"Copy / SQLite copy with chained history rows, 10k", "BM_Copy" + small,
           "BM_SqliteCopyWithHistory" + small, 0.0, ""},
          {"Sync / engine match walk, 100k", "BM_Sync" + large, "BM_EngineMatchWalk" + large, 0.0, ""},
          {"Sync / engine match walk, 10k", "BM_Sync" + small, "BM_EngineMatchWalk" + small, 0.0, ""},
          {"Copy growth, 100k / 10k", "BM_Copy" + large, "BM_Copy" + small, kNLogNGrowth, ""},
          {"Copy heap peak, 100k / 10k", "BM_Copy" + large, "BM_Copy" + small, 0.0, "peak_heap"},
          {"Copy / engine record copy, 100k", "BM_Copy" + large, "BM_EngineRecordCopy" + large, 0.0, ""},
          {"Copy / engine record copy, 10k", "BM_Copy" + small, "BM_EngineRecordCopy" + small, 0.0, ""},
          {"engine record copy growth, 100k / 10k", "BM_EngineRecordCopy" + large, "BM_EngineRecordCopy" + small,
           kNLogNGrowth, ""},
      });
}
