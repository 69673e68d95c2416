// The power-cut model itself (tests/support/crash_simulator.h): a file's
// removal, like its creation, reaches the device with its folder's sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/crash_simulator.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using xbase::write_log::Event;
using xbase::write_log::Kind;

TEST(CrashSimulatorModel, ARemovedFileIsGoneFromTheDeviceOnlyOnceItsFolderIsSynced) {
  testing_support::TempDir dir;
  const fs::path folder = fs::path(dir.path());
  const std::string work = (folder / "t.cdx.new").string();
  auto event = [](Kind kind, const std::string& path, const std::string& bytes = {}) {
    return Event{kind, path, 0, bytes, {}};
  };
  const std::vector<Event> events = {
      event(Kind::Create, work),          event(Kind::Write, work, "built aside"),
      event(Kind::Sync, work),            event(Kind::SyncFolder, folder.string()),
      event(Kind::Note, "built"),         event(Kind::Remove, work),
      event(Kind::Note, "removed"),       event(Kind::SyncFolder, folder.string()),
      event(Kind::Note, "synced"),
  };
  crash_simulator::Disk disk(folder);
  // Whether the work file is in some picture, and missing from some, by the
  // notes made before the cut.
  std::set<std::pair<int, bool>> seen;
  disk.Replay(events, [&](const crash_simulator::Picture& files, const crash_simulator::Point& at) {
    seen.insert({at.notes, files.count("t.cdx.new") > 0});
    return true;
  });
  // Before the removal's folder sync, a power cut may leave it or not; after
  // the sync, never.
  EXPECT_TRUE(seen.count({2, true}));
  EXPECT_TRUE(seen.count({2, false}));
  EXPECT_TRUE(seen.count({3, false}));
  EXPECT_FALSE(seen.count({3, true}));
}

}  // namespace
