// The grid over the issue table beside Qt's own table view over a SQLite
// query model holding the same rows: opening a view (filter, sort, grouping)
// with its first rows painted offscreen, re-sorting by an unindexed column,
// regrouping, and the heap the open grid holds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/support/issue_rows.h"
#include "bench/support/memory_probe.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"
#include "grid/browse.h"
#include "grid/codebase_data_set.h"
#include "grid/ui/grid_view.h"
#include "xbase/codebase/codebase.h"

namespace {

// The view: outstanding, not cleared issues, grouped by type, by due date then number.
constexpr const char* kFilter = "status<>'C' .AND. cleared=.F.";
constexpr const char* kGrouping = "type;1;";
constexpr const char* kSort = "dueon;1;id;1;";
constexpr const char* kColumns = "id, subject, type, assignedto, status, dueon, docid";
constexpr const char* kWhere = " FROM ts WHERE status<>'C' AND cleared=0 ";
constexpr int kWidth = 1000, kHeight = 600;

bench::TempFolder& Folder() {
  static bench::TempFolder folder;
  return folder;
}

const std::string& TableOf(std::uint64_t rows) {
  static std::map<std::uint64_t, std::string> built;
  auto it = built.find(rows);
  if (it != built.end()) return it->second;
  std::string path = Folder().File("issues" + std::to_string(rows) + "ts.dbf");
  CODE4 c4;
  bench::CreateIssueTable(c4, path, rows, false);
  return built.emplace(rows, path).first->second;
}

QSqlDatabase& DatabaseOf(std::uint64_t rows) {
  static std::map<std::uint64_t, QSqlDatabase> opened;
  auto it = opened.find(rows);
  if (it != opened.end()) return it->second;
  std::string path = Folder().File("issues" + std::to_string(rows) + ".sqlite");
  { bench::SqliteIssues(path).Fill(rows); }
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", QString::number(rows));
  db.setDatabaseName(QString::fromStdString(path));
  if (!db.open()) throw std::runtime_error("cannot open " + path + ": " + db.lastError().text().toStdString());
  return opened.emplace(rows, db).first->second;
}

// The grid side: a table, its data set, the grid with the view's columns.
struct GridSide {
  explicit GridSide(const std::string& path) : table(d4open(&c4, path.c_str())) {
    if (!table) throw std::runtime_error("cannot open " + path + ": " + c4.errorText);
    data = std::make_unique<grid::CCodebaseDataSet>(table);
    using grid::FieldKind;
    grid.AddField(std::make_unique<grid::CBrowseField>("id", "Number"));
    grid.AddField(std::make_unique<grid::CBrowseField>("subject", "Subject"));
    grid.AddField(std::make_unique<grid::CBrowseField>("type", "Type"));
    grid.AddField(std::make_unique<grid::CBrowseField>("assignedto", "Assigned To"));
    auto status = std::make_unique<grid::CBrowseField>("status", "Status", FieldKind::Combo);
    status->SetItems({{"O", "Open"}, {"I", "In Progress"}, {"C", "Completed"}});
    grid.AddField(std::move(status));
    grid.AddField(std::make_unique<grid::CBrowseField>("dueon", "Due On", FieldKind::Date));
    grid.AddField(std::make_unique<grid::CBrowseField>("docid", "Document"));
    grid.SetInsertRowText("Click here to add a new issue");
  }
  ~GridSide() { d4close(table); }
  // The view's filter, sort and grouping, one read of the rows.
  void Open() {
    std::string error;
    grid.SetDataSet(data.get(), false);
    if (!data->SetFilter(kFilter, error)) throw std::runtime_error(error);
    grid.SetSortAndGroupFields(kSort, kGrouping);
  }
  CODE4 c4;
  DATA4* table;
  std::unique_ptr<grid::CCodebaseDataSet> data;
  grid::CBrowse grid;
};

// Paints the first rows of a view as the screen would.
void Paint(QWidget& view) {
  QImage image = view.grab().toImage();
  benchmark::DoNotOptimize(image);
}

void BM_GridOpen(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string& path = TableOf(rows);
  long shown = 0;
  for (auto _ : state) {
    GridSide side(path);
    side.Open();
    grid::ui::GridView view(side.grid);
    view.resize(kWidth, kHeight);
    Paint(view);
    shown = side.grid.GetRowCount();
  }
  state.counters["rows"] = static_cast<double>(shown);
}

void BM_QtSqlOpen(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  QSqlDatabase& db = DatabaseOf(rows);
  const QString sql = QString("SELECT %1%2ORDER BY type, dueon, id").arg(kColumns, kWhere);
  for (auto _ : state) {
    QSqlQueryModel model;
    model.setQuery(QSqlQuery(sql, db));
    if (model.lastError().isValid()) state.SkipWithError(model.lastError().text().toStdString().c_str());
    QTableView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    Paint(view);
  }
}

// An open grid ordered again each iteration, alternating between two
// orders (`change` gets true, then false, ...), beside the SQLite query with
// the same ORDER BY reset into an open table view.
template <typename Change>
void GridReorder(benchmark::State& state, Change change) {
  GridSide side(TableOf(static_cast<std::uint64_t>(state.range(0))));
  side.Open();
  grid::ui::GridView view(side.grid);
  view.resize(kWidth, kHeight);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    change(side.grid, flip);
    Paint(view);
  }
}

void QtSqlReorder(benchmark::State& state, const QString& orderA, const QString& orderB) {
  QSqlDatabase& db = DatabaseOf(static_cast<std::uint64_t>(state.range(0)));
  QSqlQueryModel model;
  QTableView view;
  view.setModel(&model);
  view.resize(kWidth, kHeight);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    model.setQuery(QSqlQuery(QString("SELECT %1%2ORDER BY %3").arg(kColumns, kWhere, flip ? orderA : orderB), db));
    Paint(view);
  }
}

// Re-sorting an open grid by subject (no index), each iteration the other way.
void BM_GridResort(benchmark::State& state) {
  GridReorder(state, [](grid::CBrowse& grid, bool descending) {
    grid.SetSortFields(descending ? "subject;-1;" : "subject;1;");
  });
}

void BM_QtSqlResort(benchmark::State& state) { QtSqlReorder(state, "type, subject DESC", "type, subject ASC"); }

// Regrouping an open grid: by status, then by type again.
void BM_GridRegroup(benchmark::State& state) {
  GridReorder(state, [](grid::CBrowse& grid, bool byStatus) { grid.SetGroupFields(byStatus ? "status;1;" : "type;1;"); });
}

void BM_QtSqlRegroup(benchmark::State& state) {
  QtSqlReorder(state, "status, dueon, id", "type, dueon, id");
}

// What the open grid holds: its rows, selection and groups, without widgets.
void BM_GridHeap(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string& path = TableOf(rows);
  std::int64_t held = 0, peak = 0;
  long shown = 0;
  for (auto _ : state) {
    auto side = std::make_unique<GridSide>(path);
    bench::MemoryProbe probe;
    side->Open();
    held = probe.HeapGrowth();
    peak = probe.PeakHeapGrowth();
    shown = side->grid.GetRowCount();
  }
  state.counters["held_heap"] = static_cast<double>(held);
  state.counters["peak_heap"] = static_cast<double>(peak);
  state.counters["rows"] = static_cast<double>(shown);
  state.counters["held_bytes_per_row"] = shown ? static_cast<double>(held) / static_cast<double>(shown) : 0;
}

BENCHMARK(BM_GridOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridResort)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlResort)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRegroup)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlRegroup)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridHeap)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return bench::RunWithRatios(argc, argv,
                              {{"grid open, 100k (filter, sort, grouping, painted)", "BM_GridOpen/100000",
                                "BM_QtSqlOpen/100000", 1.0, ""},
                               {"grid open, 10k", "BM_GridOpen/10000", "BM_QtSqlOpen/10000", 0.0, ""},
                               {"re-sort by subject, 100k", "BM_GridResort/100000", "BM_QtSqlResort/100000", 1.0, ""},
                               {"regroup, 100k", "BM_GridRegroup/100000", "BM_QtSqlRegroup/100000", 1.0, ""}});
}
