// The issue grids beside SQLite, at 100,000 issues:
//  - the equipped issue grid with the "My Outstanding Issues" view (filter,
//    sort, columns), its first rows painted offscreen, against Qt's
//    QTableView over a QSqlQueryModel running the same WHERE and ORDER BY;
//  - completing 1,000 selected issues (the grid's Complete command, with its
//    rights test per row, its stamps and one write of the changes) against
//    SQLite updating the same rows and fields in one transaction.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QImage>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/issue_rows.h"
#include "bench/support/qt_sql_peer.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sample_files.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"
#include "tests/support/fake_frame.h"
#include "window/task_browse.h"
#include "window/task_browse_equip.h"
#include "window/task_row_commands.h"
#include "window/ui/task_grid_view.h"
#include "xbase/codebase/codebase.h"

namespace {

constexpr int kIssues = 100'000;
constexpr int kSelected = 1'000;

bench::TempFolder& Folder() { return bench::ProgramFolder(); }

// Every hundredth record: the selection of the Complete command.
std::vector<long> Selection() {
  std::vector<long> records;
  for (long r = 1; r <= kIssues && static_cast<int>(records.size()) < kSelected; r += kIssues / kSelected)
    records.push_back(r);
  return records;
}

const std::string& EngineTable() {
  static const std::string path = [] {
    std::string p = Folder().File("gridts.dbf");
    CODE4 c4;
    bench::CreateIssueTable(c4, p, kIssues, false);
    return p;
  }();
  return path;
}

const std::string& SqliteFile() { return bench::SqliteIssuesFile("grid.sqlite", kIssues); }

// "My Outstanding Issues" as the default views define it.
constexpr const char* kViewFilter = "status<>'C'&cleared=.F.&isassigned('XME',assignedto)";
constexpr const char* kViewSort = "dueon;1;docid;1;";
constexpr const char* kViewColumns = "docid;id;subject;type;assignedto;status;dueon;";

void BM_GridOpenMyOutstandingIssues(benchmark::State& state) {
  CODE4 c4;
  DATA4* table = d4open(&c4, EngineTable().c_str());
  if (!table) throw std::runtime_error(c4.errorText);
  d4alias_set(table, "TS");
  testing_support::FakeFrame frame;
  frame.currentUser = bench::kFilterAssignee;
  testing_support::ScopedMainWindow window(&frame);
  long rows = 0;
  for (auto _ : state) {
    auto grid = CreateTaskBrowse(nullptr, &c4, "Bench", std::string(kViewColumns), std::string(kViewFilter),
                                 std::nullopt, std::string(kViewSort), nullptr);
    window_ui::TaskGridView view(*grid);
    view.resize(1200, 600);
    QImage painted = view.grab().toImage();
    benchmark::DoNotOptimize(painted);
    rows = grid->GetRowCount();
  }
  state.counters["rows"] = static_cast<double>(rows);
  d4close(table);
}

void BM_QtSqlOpenMyOutstandingIssues(benchmark::State& state) {
  bench::QtSqlConnection connection(SqliteFile(), "bench");
  long rows = 0;
  for (auto _ : state) rows = bench::PaintMyOutstandingIssues(connection.Database(), 1200, 600);
  state.counters["rows_fetched"] = static_cast<double>(rows);
}

void BM_GridCompleteSelected(benchmark::State& state) {
  const std::string& path = EngineTable();
  CODE4 c4;
  DATA4* table = d4open(&c4, path.c_str());
  if (!table) throw std::runtime_error(c4.errorText);
  testing_support::FakeFrame frame;
  frame.currentUser = "user07";
  frame.rights = {74, 100};
  testing_support::ScopedMainWindow window(&frame);
  const std::vector<long> records = Selection();
  // The first change to a client file with no history yet writes the
  // history's opening picture of every issue (once per file, 100,000 entries
  // here): made before the timing, so the figure is the command's own cost.
  task_rows::ApplyRowCommand(table, records, task_rows::RowCommand::Complete);
  for (auto _ : state) {
    // Complete, then (every row being completed) reopen: the same writes.
    const auto outcomes = task_rows::ApplyRowCommand(table, records, task_rows::RowCommand::Complete);
    if (outcomes.size() != records.size()) state.SkipWithError("rows were missed");
  }
  d4close(table);
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_SqliteCompleteSelected(benchmark::State& state) {
  const std::string& path = SqliteFile();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  Exec(db, "PRAGMA synchronous=OFF");
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE ts SET status=?, percent=?, completeby=?, completeon=?, kxdater=?, modifiedon=?"
                     " WHERE rowid=?",
                     -1, &update, nullptr);
  const std::vector<long> records = Selection();
  bool complete = true;
  for (auto _ : state) {
    Exec(db, "BEGIN");
    const std::string now = "2026-03-02 10:00:00";
    for (long r : records) {
      sqlite3_bind_text(update, 1, complete ? "C" : "N", -1, SQLITE_STATIC);
      sqlite3_bind_int(update, 2, complete ? 100 : 0);
      sqlite3_bind_text(update, 3, complete ? "user07" : "", -1, SQLITE_STATIC);
      sqlite3_bind_text(update, 4, complete ? now.c_str() : "", -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 5, now.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 6, now.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(update, 7, r);
      if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(update);
    }
    Exec(db, "COMMIT");
    complete = !complete;
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
}

BENCHMARK(BM_GridOpenMyOutstandingIssues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlOpenMyOutstandingIssues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCompleteSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCompleteSelected)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return bench::RunWithRatios(argc, argv,
                              {
                                  {"issue grid, My Outstanding Issues, first rows painted / QTableView over SQLite",
                                   "BM_GridOpenMyOutstandingIssues", "BM_QtSqlOpenMyOutstandingIssues", 1.0, ""},
                                  {"Complete 1,000 selected of 100k / SQLite update in one transaction",
                                   "BM_GridCompleteSelected", "BM_SqliteCompleteSelected", 2.0, ""},
                              });
}
