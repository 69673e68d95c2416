// The desktop program over a sample client file of 100,000 issues:
//  - a header click re-sorting the "All Issues" tab of papyrel's main window
//    (by Subject, each click the other way) until the tab is painted again,
//    beside Qt's QSortFilterProxyModel sorting the same rows of the SQLite
//    peer (every row fetched first) in a QTableView painted the same size;
//  - opening the client file in papyrel's main window until it is painted,
//    once with no kept window state and once with the state a closed window
//    left in desktop.ini (on the same first tab): the difference is what
//    restoring the state adds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "app/desktop/desktop_program.h"
#include "app/desktop/window_state.h"
#include "bench/support/qt_sql_peer.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sample_files.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"
#include "grid/browse.h"
#include "platform/profile.h"
#include "window/ui/issues_window.h"
#include "window/ui/task_grid_view.h"

namespace {

constexpr int kIssues = 100'000;
constexpr int kWidth = 1200, kHeight = 700;
constexpr const char* kUser = "mvries";  // the sample's first user

bench::TempFolder& Folder() { return bench::ProgramFolder(); }

const std::string& ClientFile() { return bench::SampleClientFile("acme", kIssues, kUser); }

const std::string& SqliteFile() { return bench::SqliteIssuesFile("issues.sqlite", kIssues); }

void Paint(QWidget& widget) {
  QImage painted = widget.grab().toImage();
  benchmark::DoNotOptimize(painted);
}

// papyrel's main window on the file, shown at the bench's size.
std::unique_ptr<app::desktop::DesktopProgram> OpenProgram() {
  auto program = std::make_unique<app::desktop::DesktopProgram>(kUser, false);
  std::string error;
  if (!program->Open(QString::fromStdString(ClientFile()), &error)) throw std::runtime_error(error);
  program->Window()->resize(kWidth, kHeight);
  return program;
}

int SubjectColumn(grid::CBrowse& grid) {
  for (int c = 0; c < grid.GetColumnCount(); ++c)
    if (grid.GetColumn(c)->GetFieldName() == "subject") return c;
  return -1;
}

void BM_HeaderClickSort(benchmark::State& state) {
  auto program = OpenProgram();
  if (!program->ShowView("all")) state.SkipWithError("the sample has no All Issues view");
  window_ui::TaskGridView* view = program->Window()->Issues()->CurrentGridView();
  const int column = view ? SubjectColumn(view->Grid()) : -1;
  if (column < 0) state.SkipWithError("no Subject column");
  Paint(*program->Window());
  for (auto _ : state) {
    view->SortByColumn(column);
    Paint(*view);
  }
  state.counters["rows"] = static_cast<double>(view->Grid().GetRowCount());
}

void BM_QtSortFilterProxySort(benchmark::State& state) {
  bench::QtSqlConnection connection(SqliteFile(), "desktop_sort");
  QSqlQueryModel model;
  model.setQuery("SELECT docid, id, subject, type, assignedto, status, dueon FROM ts", connection.Database());
  while (model.canFetchMore()) model.fetchMore();
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  QTableView table;
  table.setModel(&proxy);
  table.setSortingEnabled(false);
  table.resize(kWidth, kHeight);
  Paint(table);
  bool descending = false;
  for (auto _ : state) {
    proxy.sort(2, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    table.horizontalHeader()->setSortIndicator(2, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Paint(table);
    descending = !descending;
  }
  state.counters["rows"] = static_cast<double>(proxy.rowCount());
}

// Opening the file until the main window is painted; `kept` leaves the
// state the last window's close wrote, otherwise there is none.
void OpenWindow(benchmark::State& state, bool kept) {
  ClientFile();
  {
    // A window state to restore (geometry, bars, splitter, the same first
    // tab with its column widths), closed as a user does: what differs is
    // the restoring itself, not the rows of another tab.
    auto program = OpenProgram();
    program->Window()->resize(kWidth - 100, kHeight - 50);
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!kept) QFile::remove(app::desktop::WindowState::FilePath());
    state.ResumeTiming();
    auto program = OpenProgram();
    Paint(*program->Window());
    state.PauseTiming();
    program.reset();
    state.ResumeTiming();
  }
}

void BM_OpenWithoutKeptState(benchmark::State& state) { OpenWindow(state, false); }
void BM_OpenWithKeptState(benchmark::State& state) { OpenWindow(state, true); }

BENCHMARK(BM_HeaderClickSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSortFilterProxySort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithoutKeptState)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenWithKeptState)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The kept state goes to the bench's own folder, never the user's.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Folder().File("config")));
  platform::SetProfilePaths(Folder().File("profile.ini"), Folder().File("version.ini"));
  QApplication application(argc, argv);
  return bench::RunWithRatios(
      argc, argv,
      {{"header click re-sorting 100,000 issues / QSortFilterProxyModel", "BM_HeaderClickSort",
        "BM_QtSortFilterProxySort", 1.0, ""},
       {"opening with a kept window state / without", "BM_OpenWithKeptState", "BM_OpenWithoutKeptState", 0.0,
        ""}});
}
