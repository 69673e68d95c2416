// A synchronisation against a power cut at any point (the crash simulator,
// tests/support/crash_simulator.h): every picture of the master's and the
// copy's files opens, passes the check once opening has mended it, and
// keeps every issue both had; once the sync returned, the master holds what
// it merged.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>

#include "client_files.h"
#include "sync/task_copy.h"
#include "tests/support/crash_simulator.h"
#include "tests/support/temp_dir.h"
#include "xbase/base/write_log.h"

namespace {

namespace fs = std::filesystem;
using sync_test::AddRecord;
using sync_test::Guid;
using sync_test::Issue;
using sync_test::Stamp;

// Why the pictured client files at `folder` fall short, or empty.
std::string Shortfall(const fs::path& folder, bool synced) {
  // The picture holds the two client files as base paths under `folder`, and each table is the
  // base followed by its name.
  const std::string master = (folder / "master").string(), copy = (folder / "copy").string();
  try {
    for (const std::string& base : {master, copy}) {
      const std::vector<std::string> problems = sync_test::CheckClientFile(base);
      if (!problems.empty()) return base + " fails the check: " + problems.front();
    }
    // Opening a pictured table can throw, and the catch below reports that as the shortfall.
    CODE4 c4;
    // Issues 1 to 4 were in the master before the sync, and 1 to 6 in the copy, so no picture may
    // lack them.
    for (int n = 1; n <= 4; ++n) {
      if (sync_test::FindByGuid(c4, master + "ts.dbf", Guid(n)).empty()) return "the master lost issue " + std::to_string(n);
    }
    for (int n = 1; n <= 6; ++n) {
      if (sync_test::FindByGuid(c4, copy + "ts.dbf", Guid(n)).empty()) return "the copy lost issue " + std::to_string(n);
    }
    // Only pictures cut after the "synced" note, once SyncIssues had returned, must hold the
    // merge.
    if (synced) {
      for (int n : {5, 6}) {
        if (sync_test::FindByGuid(c4, master + "ts.dbf", Guid(n)).empty()) {
          return "the sync returned, but the master lacks issue " + std::to_string(n);
        }
      }
      if (sync_test::FindByGuid(c4, master + "ts.dbf", Guid(1))["subject"] != "Changed in the copy") {
        return "the sync returned, but the master lacks the copy's change of issue 1";
      }
    }
  } catch (const std::exception& e) {
    return std::string("a table does not open: ") + e.what();
  }
  return {};
}

TEST(CrashSimulatorSync, EveryPictureOfASyncIsWhole) {
  testing_support::TempDir dir;
  const fs::path work = dir.path() / "work";
  const fs::path picture = dir.path() / "picture";
  fs::create_directories(work);
  const std::string master = (work / "master").string(), copy = (work / "copy").string();
  {
    CODE4 c4;
    sync_test::CreateClientFile(c4, master);
    sync_test::CreateClientFile(c4, copy);
    for (int n = 1; n <= 4; ++n) {
      AddRecord(c4, master + "ts.dbf", Issue(n, std::to_string(n), 5));
      // Issue 1 in the copy changed on day 12, after the last sync on day 10, and issues 5 and 6
      // were made on day 12, so the sync must add exactly 2.
      AddRecord(c4, copy + "ts.dbf",
                n == 1 ? Issue(n, "1", 5, {{"subject", "Changed in the copy"}, {"modifiedon", Stamp(12)}, {"kxdated", Stamp(12)}})
                       : Issue(n, std::to_string(n), 5));
    }
    AddRecord(c4, copy + "ts.dbf", Issue(5, "50", 12, {{"desc", "new in the copy, with a description"}}));
    AddRecord(c4, copy + "ts.dbf", Issue(6, "60", 12));
  }

  // The disk is taken from `work` before the recording starts, so the replay begins with the files
  // the setup wrote.
  crash_simulator::Disk disk(work);
  std::vector<xbase::write_log::Event> events;
  {
    xbase::write_log::Recording recording;
    CODE4 c4;
    const TaskSyncResult result = TaskCopy::SyncIssues(&c4, copy + "ts.dbf", master + "ts.dbf", sync_test::When(10));
    ASSERT_TRUE(result.ok) << result.refusal;
    ASSERT_EQ(result.added, 2);
    xbase::write_log::Note("synced");
    events = recording.Events();
  }
  // Each picture is written into `picture` and judged, and a shortfall names the power cut's
  // description.
  const int checked = disk.Replay(events, [&](const crash_simulator::Picture& files, const crash_simulator::Point& at) {
    crash_simulator::Disk::Materialize(files, picture);
    const std::string why = Shortfall(picture, at.notes > 0);
    if (why.empty()) return true;
    ADD_FAILURE() << "power cut " << at.description << ": " << why;
    return false;
  });
  // More than 3 checked pictures shows that the sync wrote enough to be cut at several points.
  EXPECT_GT(checked, 3);
}

}  // namespace
