#pragma once
// A test over a sample client file: the file made by the init and sample
// words in a temporary folder (issues and documents by mvries's sample), with
// the profile in the same folder.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/commands.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"

namespace app_test {

class SampleClientTest : public ::testing::Test {
 protected:
  static constexpr int kIssues = 60;

  void SetUp() override {
    platform::SetProfilePaths(dir.File("profile.ini"), dir.File("version.ini"));
    base = dir.File("acme");
    std::ostringstream out, err;
    ASSERT_EQ(app::InitCommand({base, "", "mvries"}, out, err), 0) << err.str();
    ASSERT_EQ(app::SampleCommand({base, kIssues, 7, "mvries"}, out, err), 0) << err.str();
  }
  void TearDown() override { platform::SetProfilePaths("", ""); }

  testing_support::TempDir dir;
  std::string base;
};

}  // namespace app_test
