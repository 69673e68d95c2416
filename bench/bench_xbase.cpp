// The engine against SQLite on the same generated issue rows: seeking a
// kxguid, a filtered walk, appending with three tags, and the memory a walk
// needs at two table sizes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/issue_rows.h"
#include "bench/support/memory_probe.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"
#include "xbase/codebase/codebase.h"

namespace {

// The engine's filter for the walk. Its assignee must stay equal to bench::kFilterAssignee, which
// the SQLite walk is given, or the two sides count different rows and their times stop being
// comparable.
constexpr const char* kFilter = "status<>'C' .AND. cleared=.F. .AND. assignedto='USER07'";
// Number of keys a seek benchmark cycles through; it is below both table sizes, so each key can
// name a different row.
constexpr int kSeekKeys = 4096;

// One engine table and one SQLite database per size, built on first use.
struct Tables {
  std::string engine;  // .dbf path
  std::string sqlite;
};

// One temporary folder for the whole run, created on the first call; every table and append file
// of this program lives in it.
bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

// Builds both files for a row count on the first request and caches them, so each size is
// generated once per process, before any timing loop starts. The returned reference stays valid
// because std::map never moves its nodes.
const Tables& TablesOf(std::uint64_t rows) {
  static std::map<std::uint64_t, Tables> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  Tables t{Folder().File("issues" + std::to_string(rows) + ".dbf"),
           Folder().File("issues" + std::to_string(rows) + ".db")};
  // This CODE4 only serves the build; benchmarks reopen the file through OpenTable, each with a
  // CODE4 of its own.
  CODE4 c4;
  bench::CreateIssueTable(c4, t.engine, rows, true);
  bench::SqliteIssues(t.sqlite).Fill(rows);
  return built.emplace(rows, t).first->second;
}

// Keys of existing rows, spread by a stride of 7919. For 10,000 rows, key 2 is row 15838 % 10000 =
// 5838. Since 7919 shares no factor with 10,000 or 100,000, the 4096 keys name distinct rows.
std::vector<std::string> SeekKeys(std::uint64_t rows) {
  std::vector<std::string> keys;
  for (int i = 0; i < kSeekKeys; ++i) keys.push_back(bench::IssueGuid((static_cast<std::uint64_t>(i) * 7919) % rows));
  return keys;
}

// An open engine table, closed at the end.
class OpenTable {
 public:
  // c4_ is declared above table_, so it is constructed before d4open receives its address;
  // swapping the two members would pass an unconstructed CODE4. Failure throws with the engine's
  // error text.
  explicit OpenTable(const std::string& path) : table_(d4open(&c4_, path.c_str())) {
    if (!table_) throw std::runtime_error("cannot open " + path + ": " + c4_.errorText);
  }
  // Runs before the members are destroyed, so the table closes while its CODE4 still exists.
  ~OpenTable() { d4close(table_); }
  DATA4* get() const { return table_; }

 private:
  CODE4 c4_;
  DATA4* table_;
};

// Records the probe's heap peak and allocation count. Resident growth is the high-water mark minus
// the resident size taken before the probe, floored at 0. Without a kernel reset the mark covers
// the whole process, so growth can include earlier work.
void SetMemoryCounters(benchmark::State& state, const bench::MemoryProbe& probe, std::int64_t residentBefore) {
  state.counters["peak_heap"] = static_cast<double>(probe.PeakHeapGrowth());
  state.counters["allocs"] = static_cast<double>(probe.Allocations());
  const std::int64_t peak = bench::MemoryProbe::PeakResident();
  state.counters["rss_growth"] = static_cast<double>(peak > residentBefore ? peak - residentBefore : 0);
}

// --- Seek a 22-character key ---------------------------------------------------

void BM_XbaseSeek(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  OpenTable table(TablesOf(rows).engine);
  // Selecting T1 makes d4seek search kxguid, the field the keys come from.
  d4tag_select(table.get(), d4tag(table.get(), "T1"));
  FIELD4* id = d4field(table.get(), "id");
  const auto keys = SeekKeys(rows);
  std::size_t i = 0;
  long found = 0;
  xbase::ReadBatch read(table.get());  // a seek loop: one read lock for all of it
  for (auto _ : state) {
    // Cycles through the keys. Reading id on each hit adds the record read to the timed work.
    if (d4seek(table.get(), keys[i++ % keys.size()].c_str()) == r4success) {
      std::string value = f4str(id);
      benchmark::DoNotOptimize(value);
      ++found;
    }
  }
  // Every key names an existing row, so a single miss marks the run as failed rather than
  // reporting a time for fewer hits.
  if (found != static_cast<long>(state.iterations())) state.SkipWithError("a key was not found");
}

// Same keys and hit check as the engine seek, against the SQLite file of the same row count.
void BM_SqliteSeek(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  bench::SqliteIssues db(TablesOf(rows).sqlite);
  const auto keys = SeekKeys(rows);
  std::size_t i = 0;
  long found = 0;
  std::string id;
  for (auto _ : state) {
    if (db.Seek(keys[i++ % keys.size()], id)) ++found;
    benchmark::DoNotOptimize(id);
  }
  if (found != static_cast<long>(state.iterations())) state.SkipWithError("a key was not found");
}

// --- Walk under a three-condition filter -------------------------------------------

// In record order, or with `inKeyOrder` in the order of tag T1 (kxguid).
long EngineFilterWalk(DATA4* table, FIELD4* guid, bool inKeyOrder) {
  // A null tag walks in record order and tag T1 in kxguid order. The filter text is parsed here,
  // once per walk, so parse time is part of each timed iteration.
  d4tag_select(table, inKeyOrder ? d4tag(table, "T1") : nullptr);
  X4FILTER x4;
  if (x4init_info(&x4, table, kFilter, x4skipDeleted) < 0) {
    throw std::runtime_error("the filter does not parse: " + d4code(table)->errorText);
  }
  long count = 0;
  xbase::ReadBatch read(table);  // the walk's one read lock
  // The walk runs while x4top and x4skip return r4success; each stop reads kxguid so the record's
  // data is actually touched.
  for (int rc = x4top(&x4); rc == r4success; rc = x4skip(&x4, 1)) {
    std::string value = f4str(guid);
    benchmark::DoNotOptimize(value);
    ++count;
  }
  // Released before the ReadBatch goes out of scope at return.
  x4release(&x4);
  return count;
}

// Arguments: rows, and 1 to walk in kxguid order (the SQLite query then
// orders by kxguid too).
void BM_XbaseFilterWalk(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const bool inKeyOrder = state.range(1) != 0;
  OpenTable table(TablesOf(rows).engine);
  FIELD4* guid = d4field(table.get(), "kxguid");
  long count = 0;
  {
    // One untimed walk in its own scope measures memory, so the counters come from a single walk
    // and the probe ends before the timed loop. Its count is also the reported matches.
    const std::int64_t before = bench::MemoryProbe::Resident();
    bench::MemoryProbe probe;
    count = EngineFilterWalk(table.get(), guid, inKeyOrder);
    SetMemoryCounters(state, probe, before);
  }
  for (auto _ : state) benchmark::DoNotOptimize(EngineFilterWalk(table.get(), guid, inKeyOrder));
  state.counters["matches"] = static_cast<double>(count);
  state.counters["records"] = static_cast<double>(rows);
}

// Mirrors the engine walk: one measured walk, then the timed walks, with the same counter names so
// main can pair the two sides.
void BM_SqliteFilterWalk(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const bool inKeyOrder = state.range(1) != 0;
  bench::SqliteIssues db(TablesOf(rows).sqlite);
  long count = 0;
  {
    const std::int64_t before = bench::MemoryProbe::Resident();
    bench::MemoryProbe probe;
    count = db.FilterWalk(bench::kFilterAssignee, inKeyOrder);
    SetMemoryCounters(state, probe, before);
  }
  for (auto _ : state) benchmark::DoNotOptimize(db.FilterWalk(bench::kFilterAssignee, inKeyOrder));
  state.counters["matches"] = static_cast<double>(count);
  state.counters["records"] = static_cast<double>(rows);
}

// --- Append with three tags --------------------------------------------------------

std::vector<bench::IssueRow> Rows(std::uint64_t count) {
  std::vector<bench::IssueRow> rows;
  rows.reserve(count);
  for (std::uint64_t n = 0; n < count; ++n) rows.push_back(bench::MakeIssue(n));
  return rows;
}

// Each replace_extension rewrites p's extension in place on the same stem, so one call removes all
// five sibling files whether given append.dbf or append.db. Removing a missing file just returns
// false.
void RemoveTable(const std::string& dbf) {
  std::filesystem::path p(dbf);
  for (const char* ext : {".dbf", ".fpt", ".cdx", ".db", ".db-journal"}) {
    std::filesystem::remove(p.replace_extension(ext));
  }
}

// Argument 1: 0 writes every append before d4append returns; 1 holds the
// appends in one write batch (d4batch_begin), as SQLite holds its inserts in
// one transaction.
void BM_XbaseAppend(benchmark::State& state) {
  const auto count = static_cast<std::uint64_t>(state.range(0));
  const bool batch = state.range(1) != 0;
  // Rows are generated here, outside the loop, so their creation is not timed.
  const auto rows = Rows(count);
  const std::string path = Folder().File("append.dbf");
  for (auto _ : state) {
    // File removal is kept out of the timing; creation, every append, the batch end and the close
    // are timed.
    state.PauseTiming();
    RemoveTable(path);
    state.ResumeTiming();
    CODE4 c4;
    DATA4* table = d4create(&c4, path.c_str(), bench::IssueFieldDefs(), bench::IssueTagDefs(true));
    if (!table) {
      state.SkipWithError(c4.errorText.c_str());
      break;
    }
    bench::IssueFields fields(table);
    if (batch) d4batch_begin(table);
    for (const auto& row : rows) {
      if (!fields.Append(row)) {
        state.SkipWithError(c4.errorText.c_str());
        // This break leaves only the row loop; the batch end and the close below still run.
        break;
      }
    }
    if (batch && d4batch_end(table) < 0) state.SkipWithError(c4.errorText.c_str());
    d4close(table);
  }
  // Removes the last iteration's files so a later run or size starts from nothing.
  RemoveTable(path);
  state.counters["records"] = static_cast<double>(count);
}

void BM_SqliteAppend(benchmark::State& state) {
  const auto count = static_cast<std::uint64_t>(state.range(0));
  const auto rows = Rows(count);
  const std::string path = Folder().File("append.db");
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTable(path);
    state.ResumeTiming();
    // The wrapper is destroyed at the end of each iteration, so its teardown also falls inside the
    // timed region.
    bench::SqliteIssues db(path);
    db.Insert(rows);
  }
  RemoveTable(path);
  state.counters["records"] = static_cast<double>(count);
}

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

// Names come out as the function plus its arguments, such as BM_XbaseFilterWalk/100000/1.
// Iterations(1) adds /iterations:1, which the ratio report strips so the names in main still
// match.
BENCHMARK(BM_XbaseSeek)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSeek)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XbaseFilterWalk)->ArgsProduct({{kSmall, kLarge}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteFilterWalk)->ArgsProduct({{kSmall, kLarge}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XbaseAppend)->ArgsProduct({{kSmall, kLarge}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteAppend)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // For kLarge this is "/100000", the suffix Google Benchmark appends for a single argument.
  const std::string large = "/" + std::to_string(kLarge), small = "/" + std::to_string(kSmall);
  // The targets hold for tables of 100,000 issues, the size the engine is
  // judged at; the 10,000 rows show how the ratios move with the size.
  return bench::RunWithRatios(
      argc, argv,
      {
          {"seek 22-char key, 100k: engine / SQLite", "BM_XbaseSeek" + large, "BM_SqliteSeek" + large, 0.4, ""},
          {"seek 22-char key, 10k: engine / SQLite", "BM_XbaseSeek" + small, "BM_SqliteSeek" + small, 0.0, ""},
          {"filtered walk, record order, 100k: engine / SQLite", "BM_XbaseFilterWalk" + large + "/0",
           "BM_SqliteFilterWalk" + large + "/0", 0.5, ""},
          {"filtered walk, record order, 10k: engine / SQLite", "BM_XbaseFilterWalk" + small + "/0",
           "BM_SqliteFilterWalk" + small + "/0", 0.0, ""},
          {"filtered walk, kxguid order, 100k: engine / SQLite", "BM_XbaseFilterWalk" + large + "/1",
           "BM_SqliteFilterWalk" + large + "/1", 0.5, ""},
          {"filtered walk, kxguid order, 10k: engine / SQLite", "BM_XbaseFilterWalk" + small + "/1",
           "BM_SqliteFilterWalk" + small + "/1", 0.0, ""},
          {"append 3 tags, one batch, 100k: engine / SQLite", "BM_XbaseAppend" + large + "/1",
           "BM_SqliteAppend" + large, 2.0, ""},
          {"append 3 tags, one batch, 10k: engine / SQLite", "BM_XbaseAppend" + small + "/1",
           "BM_SqliteAppend" + small, 0.0, ""},
          {"append 3 tags, each written at once, 100k: engine / SQLite", "BM_XbaseAppend" + large + "/0",
           "BM_SqliteAppend" + large, 0.0, ""},
          {"engine walk heap peak, record order, 100k / 10k", "BM_XbaseFilterWalk" + large + "/0",
           "BM_XbaseFilterWalk" + small + "/0", 1.2, "peak_heap"},
          {"engine walk heap peak, kxguid order, 100k / 10k", "BM_XbaseFilterWalk" + large + "/1",
           "BM_XbaseFilterWalk" + small + "/1", 1.2, "peak_heap"},
          {"engine walk resident growth, kxguid order, 100k / 10k", "BM_XbaseFilterWalk" + large + "/1",
           "BM_XbaseFilterWalk" + small + "/1", 0.0, "rss_growth"},
          {"SQLite walk heap peak, kxguid order, 100k / 10k", "BM_SqliteFilterWalk" + large + "/1",
           "BM_SqliteFilterWalk" + small + "/1", 0.0, "peak_heap"},
      });
}
