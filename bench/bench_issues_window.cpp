// The Issues window beside the issue grids' SQLite peer, over a sample
// client file of 100,000 issues (`papyrel-issues sample`):
//  - opening the client file until the Issues window's first tab is painted
//    offscreen (the session's tables, the host settings and users, the task
//    manager's views, the first tab's equipped grid);
//  - switching to a tab not yet shown until its page is painted;
// each against Qt's QTableView over a QSqlQueryModel on SQLite running the
// "My Outstanding Issues" query over as many issues, painted the same size.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTabBar>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/client_session.h"
#include "app/commands.h"
#include "bench/support/qt_sql_peer.h"
#include "bench/support/ratio_report.h"
#include "bench/support/sample_files.h"
#include "bench/support/sqlite_issues.h"
#include "bench/support/temp_folder.h"
#include "platform/profile.h"
#include "tests/support/recording_services.h"
#include "window/ui/issues_window.h"

namespace {

constexpr int kIssues = 100'000;
constexpr int kWidth = 1200, kHeight = 600;
constexpr const char* kUser = "mvries";  // the sample's first user
constexpr int kTabNotYetShown = 1;       // the tab after the first

bench::TempFolder& Folder() { return bench::ProgramFolder(); }

// The sample client file, written once, with the profile in the folder.
const std::string& ClientFile() {
  platform::SetProfilePaths(Folder().File("profile.ini"), Folder().File("version.ini"));
  return bench::SampleClientFile("acme", kIssues, kUser);
}

const std::string& SqliteFile() { return bench::SqliteIssuesFile("issues.sqlite", kIssues); }

// The client file open with its Issues window on the first tab.
struct OpenWindow {
  OpenWindow() {
    std::string error;
    session = app::ClientSession::Open(ClientFile(), kUser, error);
    if (!session) throw std::runtime_error(error);
    window = std::make_unique<window_ui::IssuesWindow>(session->TaskManager());
    window->resize(kWidth, kHeight);
  }
  ~OpenWindow() {
    window.reset();  // before the session it shows
  }
  void Paint() {
    QImage painted = window->grab().toImage();
    benchmark::DoNotOptimize(painted);
  }
  std::unique_ptr<app::ClientSession> session;
  std::unique_ptr<window_ui::IssuesWindow> window;
};

void BM_IssuesWindowOpen(benchmark::State& state) {
  testing_support::ScopedRecordingServices services;
  ClientFile();
  for (auto _ : state) {
    auto open = std::make_unique<OpenWindow>();
    open->Paint();
    state.PauseTiming();
    open.reset();
    state.ResumeTiming();
  }
}

void BM_IssuesWindowTabNotYetShown(benchmark::State& state) {
  testing_support::ScopedRecordingServices services;
  ClientFile();
  for (auto _ : state) {
    state.PauseTiming();
    auto open = std::make_unique<OpenWindow>();
    open->Paint();
    if (open->window->Tabs()->count() <= kTabNotYetShown) state.SkipWithError("the sample has one tab");
    state.ResumeTiming();
    open->window->Tabs()->setCurrentIndex(kTabNotYetShown);
    open->Paint();
    state.PauseTiming();
    open.reset();
    state.ResumeTiming();
  }
}

void BM_QtSqlMyOutstandingIssues(benchmark::State& state) {
  bench::QtSqlConnection connection(SqliteFile(), "issues_window");
  for (auto _ : state) bench::PaintMyOutstandingIssues(connection.Database(), kWidth, kHeight);
}

BENCHMARK(BM_IssuesWindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssuesWindowTabNotYetShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlMyOutstandingIssues)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return bench::RunWithRatios(
      argc, argv,
      {{"open the client file, first tab painted / QTableView over SQLite", "BM_IssuesWindowOpen",
        "BM_QtSqlMyOutstandingIssues", 1.2, ""},
       {"switch to a tab not yet shown, painted / QTableView over SQLite", "BM_IssuesWindowTabNotYetShown",
        "BM_QtSqlMyOutstandingIssues", 1.0, ""}});
}
