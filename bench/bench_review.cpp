// Search over issue words against SQLite's FTS5 on the same generated issues
// (number, subject, description, resolution): the index of our own in memory
// (app/issue_search.h) answering a query, beside FTS5's MATCH over a table of
// the same texts. Building either index is measured apart and excluded from
// the query times.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/client_session.h"
#include "app/commands.h"
#include "app/issue_overview.h"
#include "app/issue_search.h"
#include "bench/support/issue_rows.h"
#include "bench/support/ratio_report.h"
#include "bench/support/temp_folder.h"
#include "xbase/codebase/codebase.h"

namespace {

// The queries, as typed in the search box and as FTS5 reads them.
struct Query {
  // Parsed by app::ParseSearchQuery on every timed call, so the parse is part of our search time.
  const char* typed;
  // Bound to the MATCH parameter as it stands; in the last entry the double quotes make FTS5 read
  // the two words as one phrase.
  const char* fts;
};
// Each entry's position is the second benchmark argument (state.range(1)), given by Queries, and
// main builds the ratio names from the same position. Adding an entry adds a search pair and its
// ratio.
const Query kQueries[] = {
    {"account 1234", "account 1234"},                          // a few hundred in 100k
    {"working paper 77777", "working paper 77777"},           // one
    {"adjustment agreed", "adjustment agreed"},               // a third
    {"\"confirmation received\"", "\"confirmation received\""},  // every issue, a phrase
};

// A function-local static, so all tables, FTS5 databases and sample client files of one run share
// one temporary folder, made on first use.
bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

// Builds the table for a row count on first request and returns the remembered path afterwards.
// Index and BM_ReviewIndexBuild therefore read the same file.
std::string EngineTable(std::uint64_t rows) {
  static std::map<std::uint64_t, std::string> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  const std::string path = Folder().File("issues" + std::to_string(rows) + ".dbf");
  CODE4 c4;
  bench::CreateIssueTable(c4, path, rows, false);
  return built.emplace(rows, path).first->second;
}

// Opens the table on construction, throwing with the engine's error text if it fails, and closes
// it on destruction.
class OpenTable {
 public:
  explicit OpenTable(const std::string& path) : table_(d4open(&c4_, path.c_str())) {
    if (!table_) throw std::runtime_error("cannot open " + path + ": " + c4_.errorText);
  }
  ~OpenTable() { d4close(table_); }
  DATA4* get() const { return table_; }

 private:
  // Must stay declared before table_: members are initialised in declaration order, and table_'s
  // initialiser passes &c4_.
  CODE4 c4_;
  DATA4* table_;
};

// One index per row count, kept for the whole run. The table is open only for Build, and it closes
// when `table` leaves scope. Because the search benchmark calls this before its loop, the build
// cost is never timed there.
const app::SearchIndex& Index(std::uint64_t rows) {
  static std::map<std::uint64_t, std::unique_ptr<app::SearchIndex>> built;
  // operator[] inserts a null pointer on the first lookup, and the check below fills it.
  auto& index = built[rows];
  if (!index) {
    OpenTable table(EngineTable(rows));
    index = std::make_unique<app::SearchIndex>();
    index->Build(table.get());
  }
  return *index;
}

// The FTS5 peer: the same four texts per issue, rowid = record number.
class Fts5 {
 public:
  // synchronous=OFF keeps SQLite from waiting on disk syncs while Fill writes.
  explicit Fts5(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    Exec("PRAGMA synchronous=OFF");
  }
  ~Fts5() {
    if (query_) sqlite3_finalize(query_);
    sqlite3_close(db_);
  }
  // Dropping the table first lets a reused file start empty. BM_Fts5IndexBuild opens the same
  // fts-build.db each round.
  void Fill(std::uint64_t rows) {
    Exec("DROP TABLE IF EXISTS issues_fts");
    Exec("CREATE VIRTUAL TABLE issues_fts USING fts5(id, subject, descr, resolution, "
         "tokenize='unicode61 remove_diacritics 2')");
    // All inserts commit once at COMMIT, not once per row.
    Exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO issues_fts(rowid, id, subject, descr, resolution) VALUES (?,?,?,?,?)", -1,
                       &insert, nullptr);
    for (std::uint64_t n = 0; n < rows; ++n) {
      const bench::IssueRow row = bench::MakeIssue(n);
      // Issue n gets rowid n+1 (issue 0 gets rowid 1), so FTS5 hits line up with the engine's
      // record numbers.
      sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(n + 1));
      // SQLITE_TRANSIENT makes SQLite copy the text, because `row` is destroyed at the end of each
      // pass.
      sqlite3_bind_text(insert, 2, row.id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, row.subject.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, row.desc.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, row.resolution.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
  // The statement is prepared on the first call and reused afterwards. That first call comes
  // inside BM_Fts5Search's timed loop, so its first iteration also pays for the prepare. Hits come
  // back in rowid order.
  std::vector<long> Match(const char* query) {
    if (!query_)
      sqlite3_prepare_v2(db_, "SELECT rowid FROM issues_fts WHERE issues_fts MATCH ? ORDER BY rowid", -1, &query_,
                         nullptr);
    // SQLITE_STATIC is enough here, because every caller passes a string literal from kQueries.
    sqlite3_bind_text(query_, 1, query, -1, SQLITE_STATIC);
    std::vector<long> found;
    while (sqlite3_step(query_) == SQLITE_ROW) found.push_back(static_cast<long>(sqlite3_column_int64(query_, 0)));
    // The reset lets the next call bind a new query to the same statement.
    sqlite3_reset(query_);
    return found;
  }

 private:
  // The message from sqlite3_exec is copied before sqlite3_free releases it, then thrown.
  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : "sqlite error";
      sqlite3_free(message);
      throw std::runtime_error(text);
    }
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* query_ = nullptr;
};

// Fills one database per row count on the first call and keeps it open, so the searches time only
// Match.
Fts5& Peer(std::uint64_t rows) {
  static std::map<std::uint64_t, std::unique_ptr<Fts5>> built;
  auto& peer = built[rows];
  if (!peer) {
    peer = std::make_unique<Fts5>(Folder().File("fts" + std::to_string(rows) + ".db"));
    peer->Fill(rows);
  }
  return *peer;
}

// The value of found comes from the last iteration; it is reported so the hit counts of both sides
// can be compared.
void BM_ReviewSearch(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const Query& query = kQueries[state.range(1)];
  const app::SearchIndex& index = Index(rows);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto hits = index.Find(app::ParseSearchQuery(query.typed));
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["found"] = static_cast<double>(found);
}

void BM_Fts5Search(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const Query& query = kQueries[state.range(1)];
  Fts5& peer = Peer(rows);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto hits = peer.Match(query.fts);
    found = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["found"] = static_cast<double>(found);
}

// Building the indexes, apart from the queries.
void BM_ReviewIndexBuild(benchmark::State& state) {
  // Each iteration opens the table and builds a fresh index, so the open is part of the build
  // time.
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string path = EngineTable(rows);
  for (auto _ : state) {
    OpenTable table(path);
    app::SearchIndex index;
    index.Build(table.get());
    benchmark::DoNotOptimize(index.Size());
  }
}

// Each round opens the same file again, and Fill drops the previous round's table.
void BM_Fts5IndexBuild(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    Fts5 peer(Folder().File("fts-build.db"));
    peer.Fill(rows);
  }
}

constexpr std::int64_t kRows = 100'000;

// --- The overview: one walk of the view's filter ------------------------------

// The sample client files open for the overview; closed by main before the
// program ends, while the engine's own tables are still there.
std::map<std::int64_t, std::unique_ptr<app::ClientSession>>& OpenSamples() {
  // Sessions live until main clears this map, so later benchmarks reuse a sample client file that
  // is already open.
  static std::map<std::int64_t, std::unique_ptr<app::ClientSession>> open;
  return open;
}

// A sample client file (papyrel-issues init and sample), built once.
app::ClientSession& SampleFile(std::int64_t issues) {
  // On the first request for a size, init and then sample write the client file; a nonzero status
  // from either throws with its error output.
  auto& session = OpenSamples()[issues];
  if (!session) {
    const std::string base = Folder().File("client" + std::to_string(issues));
    std::ostringstream out, err;
    if (app::InitCommand({base, "", "mvries"}, out, err) != 0 ||
        app::SampleCommand({base, static_cast<int>(issues), 1, "mvries"}, out, err) != 0)
      throw std::runtime_error("cannot make the sample client file: " + err.str());
    std::string error;
    session = app::ClientSession::Open(base, "mvries", error);
    if (!session) throw std::runtime_error(error);
  }
  return *session;
}

// The second benchmark argument picks the view by its position here, and main names the overview
// ratios the same way.
const char* const kViews[] = {"all", "user"};

void BM_Overview(benchmark::State& state) {
  app::ClientSession& session = SampleFile(state.range(0));
  app::ListRequest request;
  request.viewId = kViews[state.range(1)];
  long outstanding = 0;
  for (auto _ : state) {
    std::string error;
    const auto overview = app::ComputeOverview(session, request, error);
    if (!overview) state.SkipWithError(error.c_str());
    else outstanding = overview->outstanding;
  }
  state.counters["outstanding"] = static_cast<double>(outstanding);
}

// The engine's filtered walk of the same (expanded) filter, reading nothing.
void BM_EngineFilteredWalk(benchmark::State& state) {
  app::ClientSession& session = SampleFile(state.range(0));
  app::ListRequest request;
  request.viewId = kViews[state.range(1)];
  std::string error;
  const auto overview = app::ComputeOverview(session, request, error);
  if (!overview) {
    state.SkipWithError(error.c_str());
    return;
  }
  DATA4* ts = session.Issues();
  long records = 0;
  for (auto _ : state) {
    X4FILTER walk;
    x4init_info(&walk, ts, overview->filter.c_str(), x4skipDeleted);
    records = 0;
    // Counts records until x4top or x4skip stops returning r4success, or the table reaches end of
    // file.
    for (int rc = x4top(&walk); rc == r4success && !d4eof(ts); rc = x4skip(&walk, 1)) ++records;
    // Released every round, before the next x4init_info on a fresh filter.
    x4release(&walk);
  }
  state.counters["records"] = static_cast<double>(records);
}

void Views(benchmark::internal::Benchmark* b) {
  // One run per view, with arguments {rows, view}, e.g. {100000, 1} for "user".
  for (std::int64_t v = 0; v < static_cast<std::int64_t>(std::size(kViews)); ++v) b->Args({kRows, v});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Overview)->Apply(Views);
BENCHMARK(BM_EngineFilteredWalk)->Apply(Views);

void Queries(benchmark::internal::Benchmark* b) {
  // One run per query, with arguments {rows, query}, e.g. {100000, 2} for "adjustment agreed".
  for (std::int64_t q = 0; q < static_cast<std::int64_t>(std::size(kQueries)); ++q) b->Args({kRows, q});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ReviewSearch)->Apply(Queries);
BENCHMARK(BM_Fts5Search)->Apply(Queries);
BENCHMARK(BM_ReviewIndexBuild)->Arg(kRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5IndexBuild)->Arg(kRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Run names take the form name/100000/index, so this prefix is shared by every ratio.
  const std::string size = "/" + std::to_string(kRows);
  std::vector<bench::Ratio> ratios;
  for (std::size_t q = 0; q < std::size(kQueries); ++q) {
    const std::string args = size + "/" + std::to_string(q);
    ratios.push_back({std::string("search '") + kQueries[q].typed + "', 100k: ours / FTS5 MATCH",
                      "BM_ReviewSearch" + args, "BM_Fts5Search" + args, 1.0, ""});
  }
  for (std::size_t v = 0; v < std::size(kViews); ++v) {
    const std::string args = size + "/" + std::to_string(v);
    ratios.push_back({std::string("overview of view '") + kViews[v] + "', 100k: overview / engine's filtered walk",
                      "BM_Overview" + args, "BM_EngineFilteredWalk" + args, 1.5, ""});
  }
  // The "/iterations:1" suffix matches the run names of the two benchmarks registered with
  // Iterations(1).
  ratios.push_back({"index build, 100k: ours / FTS5 (reported apart)", "BM_ReviewIndexBuild" + size + "/iterations:1",
                    "BM_Fts5IndexBuild" + size + "/iterations:1", 0.0, ""});
  const int status = bench::RunWithRatios(argc, argv, ratios);
  OpenSamples().clear();
  return status;
}
