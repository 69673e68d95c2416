/*
 * Tests the repair word, which checks the client file's tables and rebuilds their indexes. One
 * test cuts ts.cdx short and expects the index to be rebuilt, a copy of the old one named, and
 * Check to report nothing for all four tables. The other test removes an.dbf and expects status 1
 * with an error naming it.
 */
#include "app/commands_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/client_fixture.h"
#include "tests/support/temp_dir.h"
#include "xbase/table/table.h"

namespace {

TEST(RepairCommand, RebuildsAnUnreadableIndexFromTheClientFilesTags) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  // Another program's crash left the issue table's index cut short.
  std::filesystem::resize_file(base + "ts.cdx", 700);
  std::ostringstream out, err;
  ASSERT_EQ(app::RepairCommand({base}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("built anew"), std::string::npos) << out.str();
  // The output names the copy of the old index, whose name begins with ts.cdx.
  EXPECT_NE(out.str().find("ts.cdx."), std::string::npos) << "names the copy: " << out.str();
  for (const char* suffix : {"ts", "sh", "an", "ac"}) {
    EXPECT_TRUE(xbase::Table::Open(base + suffix + ".dbf")->Check().empty()) << suffix;
  }
}

TEST(RepairCommand, AMissingTableIsReported) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  std::filesystem::remove(base + "an.dbf");
  std::ostringstream out, err;
  EXPECT_EQ(app::RepairCommand({base}, out, err), 1);
  EXPECT_NE(err.str().find("an.dbf is missing"), std::string::npos) << err.str();
}

}  // namespace
