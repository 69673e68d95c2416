// The issue store over the engine on the same issue table: the next
// reference number and a rowset walk reading every field, each beside the
// plain engine walk that does the same reading.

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
#include "store/codebase_rowset.h"
#include "store/reference_number.h"
#include "xbase/codebase/codebase.h"

namespace {

// A function-local static, so every benchmark in the process shares one temporary folder, made on
// the first call.
bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

// The client file's issue table (tags T1 and T14) with `rows` issues, built once.
const std::string& TableOf(std::uint64_t rows) {
  // A cache keyed by row count, so each size's table is built only once. The returned reference
  // stays valid because std::map never moves its nodes when later sizes are added.
  static std::map<std::uint64_t, std::string> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  // The name carries the size, e.g. 10000 rows gives "issues10000ts.dbf", so the two sizes never
  // share a file.
  std::string path = Folder().File("issues" + std::to_string(rows) + "ts.dbf");
  CODE4 c4;
  c4.durability = xbase::Durability::Off;  // data made once, outside the timing
  bench::CreateIssueTable(c4, path, rows, false);
  return built.emplace(rows, path).first->second;
}

// Owns its own CODE4 and one table opened with it, and closes the table on destruction. Each
// instance is a separate engine state, which the fresh-open benchmarks rely on.
class OpenTable {
 public:
  // c4_ is declared before table_, so it is constructed before d4open uses it here. On failure it
  // throws with the engine's error text.
  explicit OpenTable(const std::string& path) : table_(d4open(&c4_, path.c_str())) {
    if (!table_) throw std::runtime_error("cannot open " + path + ": " + c4_.errorText);
  }
  ~OpenTable() { d4close(table_); }
  CODE4* code() { return &c4_; }
  DATA4* get() const { return table_; }

 private:
  CODE4 c4_;
  DATA4* table_;
};

// Reports the probe's peak heap growth as the "peak_heap" counter, which the last ratio in main
// compares between sizes.
void SetHeapCounter(benchmark::State& state, const bench::MemoryProbe& probe) {
  state.counters["peak_heap"] = static_cast<double>(probe.PeakHeapGrowth());
}

// --- Next reference number ----------------------------------------------------------

void BM_StoreNextIssueNumber(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  OpenTable table(TableOf(rows));
  // With `rows` issues the next number must be rows + 1, e.g. "10001" for 10,000.
  const std::string expected = std::to_string(rows + 1);
  std::string number;
  // Unlike the fresh variant, one table stays open across every iteration.
  for (auto _ : state) {
    number = GetNextIssueNumber(table.get(), nullptr);
    benchmark::DoNotOptimize(number);
  }
  // Only the last iteration's result is checked, after the loop, so the comparison is not timed.
  if (number != expected) state.SkipWithError(("the next number was '" + number + "'").c_str());
}

// As a process that has just started finds it: the table opened afresh, so
// the search reads every record.
void BM_StoreNextIssueNumberFresh(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string expected = std::to_string(rows + 1);
  const std::string& path = TableOf(rows);  // made before the timing, when no benchmark made it yet
  std::string number;
  for (auto _ : state) {
    // Opening and closing are timed along with the search; BM_EngineOpenClose times that part
    // alone.
    OpenTable table(path);
    number = GetNextIssueNumber(table.get(), nullptr);
    benchmark::DoNotOptimize(number);
  }
  if (number != expected) state.SkipWithError(("the next number was '" + number + "'").c_str());
}

// What a fresh process pays before any search: opening and closing the table.
void BM_EngineOpenClose(benchmark::State& state) {
  const std::string& path = TableOf(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) {
    OpenTable table(path);
    benchmark::DoNotOptimize(table.get());
  }
}

// SQLite's answer to the same question in a fresh connection: the largest
// reference number as a number, over a table without an index on it.
void BM_SqliteMaxIdFresh(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  static std::map<std::uint64_t, std::string> built;
  // operator[] inserts an empty path on the first call for a size, and the empty string marks a
  // database not yet built.
  std::string& path = built[rows];
  if (path.empty()) {
    path = Folder().File("issues" + std::to_string(rows) + ".sqlite");
    bench::CreateCopySource(path, rows);
  }
  long long largest = 0;
  for (auto _ : state) {
    largest = bench::MaxIdFresh(path);
    benchmark::DoNotOptimize(largest);
  }
  // The largest id must equal the row count, e.g. 100000 for 100,000 rows.
  if (largest != static_cast<long long>(rows)) state.SkipWithError("the largest number is wrong");
}

// New issues one after another in one process: the number, then the issue
// appended with it (a copy of the table, so that the others stay as built).
void BM_StoreNewIssueLoop(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  // Appends change the table, so this works on a copy under its own name, refreshed each time the
  // benchmark runs.
  const std::string path = Folder().File("loop" + std::to_string(rows) + "ts.dbf");
  for (const char* ext : {".dbf", ".cdx", ".fpt"}) {
    // Drops the four characters ".dbf" and adds each extension, so the table, its index and its
    // memo file are copied together.
    const std::string from = TableOf(rows).substr(0, TableOf(rows).size() - 4) + ext;
    std::filesystem::copy_file(from, path.substr(0, path.size() - 4) + ext,
                               std::filesystem::copy_options::overwrite_existing);
  }
  OpenTable table(path);
  FIELD4* id = d4field(table.get(), "id");
  // Each iteration appends one issue, so the expected number rises by one: 100001 first, then
  // 100002, and so on.
  std::uint64_t next = rows + 1;
  for (auto _ : state) {
    const std::string number = GetNextIssueNumber(table.get(), nullptr);
    if (number != std::to_string(next)) {
      state.SkipWithError(("the next number was '" + number + "'").c_str());
      break;
    }
    // The appended record is blanked and only its id is set, which is all the next search reads.
    d4append_start(table.get(), 0);
    d4blank(table.get());
    f4assign(id, number);
    // The loop stops on a failed append, so `next` never runs ahead of the issues actually
    // written.
    if (d4append(table.get()) != 0) {
      state.SkipWithError("the append failed");
      break;
    }
    ++next;
  }
}

// What the number needs at least: every id in tag order.
void BM_EngineIdWalk(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  OpenTable table(TableOf(rows));
  // Selecting T14 makes d4top and d4skip follow that tag's order.
  d4tag_select(table.get(), d4tag(table.get(), "T14"));
  FIELD4* id = d4field(table.get(), "id");
  for (auto _ : state) {
    // As in RowsetWalk, one ReadBatch spans the whole walk rather than each record.
    xbase::ReadBatch read(table.get());
    long count = 0;
    // The walk ends on the first non-success return or at end of file, and the count then shows
    // whether every record was reached.
    for (int rc = d4top(table.get()); rc == r4success && !d4eof(table.get()); rc = d4skip(table.get(), 1)) {
      std::string value = f4str(id);
      benchmark::DoNotOptimize(value);
      ++count;
    }
    if (count != static_cast<long>(rows)) state.SkipWithError("the walk missed records");
  }
}

// --- Walk reading every field ---------------------------------------------------------

std::vector<std::string> FieldNames(DATA4* table) {
  std::vector<std::string> names;
  // Field numbers run from 1 to d4num_fields inclusive.
  for (int j = 1; j <= d4num_fields(table); ++j) names.emplace_back(f4name(d4field_j(table, j)));
  return names;
}

long RowsetWalk(CODE4* c4, const std::string& path, const std::vector<std::string>& names) {
  // The rowset opens the table itself with the caller's CODE4, ordered by tag T1.
  CodeBaseRowset::Rowset rowset(c4, path, "T1");
  xbase::ReadBatch read(rowset.GetTable());  // the walk's one read lock
  long count = 0;
  for (rowset.MoveFirst(); !rowset.IsEOF(); rowset.MoveNext()) {
    // Every field is read by name for each row.
    for (const auto& name : names) {
      auto value = rowset.GetValue(name);
      benchmark::DoNotOptimize(value);
    }
    ++count;
  }
  return count;
}

void BM_StoreRowsetWalk(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string& path = TableOf(rows);
  // One CODE4 serves every walk; each walk opens and closes its own rowset with it.
  CODE4 c4;
  std::vector<std::string> names;
  {
    // The names come from a separately opened table, closed when this scope ends, before any walk.
    OpenTable table(path);
    names = FieldNames(table.get());
  }
  {
    // A first walk runs before the timed loop, only to measure the heap peak.
    bench::MemoryProbe probe;
    RowsetWalk(&c4, path, names);
    SetHeapCounter(state, probe);
  }
  for (auto _ : state) {
    if (RowsetWalk(&c4, path, names) != static_cast<long>(rows)) state.SkipWithError("the walk missed records");
  }
}

long EngineWalk(DATA4* table, const std::vector<FIELD4*>& fields) {
  xbase::ReadBatch read(table);
  long count = 0;
  for (int rc = d4top(table); rc == r4success && !d4eof(table); rc = d4skip(table, 1)) {
    for (FIELD4* f : fields) {
      std::string value = f4str(f);
      benchmark::DoNotOptimize(value);
    }
    ++count;
  }
  return count;
}

void BM_EngineFieldWalk(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  OpenTable table(TableOf(rows));
  // Tag T1, the same order the rowset walk uses.
  d4tag_select(table.get(), d4tag(table.get(), "T1"));
  std::vector<FIELD4*> fields;
  // The fields are resolved to pointers once here, whereas the rowset walk passes each field's
  // name for every value.
  for (int j = 1; j <= d4num_fields(table.get()); ++j) fields.push_back(d4field_j(table.get(), j));
  {
    bench::MemoryProbe probe;
    EngineWalk(table.get(), fields);
    SetHeapCounter(state, probe);
  }
  for (auto _ : state) {
    if (EngineWalk(table.get(), fields) != static_cast<long>(rows)) state.SkipWithError("the walk missed records");
  }
}

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

BENCHMARK(BM_StoreNextIssueNumber)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreNextIssueNumberFresh)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOpenClose)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteMaxIdFresh)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
// Fixed at 1000 iterations and the large size only, so each run adds exactly 1000 issues to the
// copied table.
BENCHMARK(BM_StoreNewIssueLoop)->Arg(kLarge)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineIdWalk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRowsetWalk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFieldWalk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Google Benchmark names each argument run "Name/arg", so these suffixes, e.g. "/100000", pick
  // out the runs to compare.
  const std::string large = "/" + std::to_string(kLarge), small = "/" + std::to_string(kSmall);
  // The last entry names the "peak_heap" counter; every other entry leaves the counter name empty.
  return bench::RunWithRatios(
      argc, argv,
      {
          {"GetNextIssueNumber / engine id walk, 100k", "BM_StoreNextIssueNumber" + large, "BM_EngineIdWalk" + large,
           0.0, ""},
          {"GetNextIssueNumber / engine id walk, 10k", "BM_StoreNextIssueNumber" + small, "BM_EngineIdWalk" + small,
           0.0, ""},
          {"rowset walk / engine walk, every field, 100k", "BM_StoreRowsetWalk" + large, "BM_EngineFieldWalk" + large,
           0.0, ""},
          {"rowset walk / engine walk, every field, 10k", "BM_StoreRowsetWalk" + small, "BM_EngineFieldWalk" + small,
           0.0, ""},
          {"GetNextIssueNumber in a fresh process / engine id walk, 100k", "BM_StoreNextIssueNumberFresh" + large,
           "BM_EngineIdWalk" + large, 0.0, ""},
          {"GetNextIssueNumber in a fresh process / SQLite MAX(CAST(id AS INTEGER)), 100k",
           "BM_StoreNextIssueNumberFresh" + large, "BM_SqliteMaxIdFresh" + large, 1.0, ""},
          {"GetNextIssueNumber in a fresh process / SQLite MAX(CAST(id AS INTEGER)), 10k",
           "BM_StoreNextIssueNumberFresh" + small, "BM_SqliteMaxIdFresh" + small, 0.0, ""},
          {"rowset walk heap peak, 100k / 10k", "BM_StoreRowsetWalk" + large, "BM_StoreRowsetWalk" + small, 0.0,
           "peak_heap"},
      });
}
