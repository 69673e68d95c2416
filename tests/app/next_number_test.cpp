// The next reference number in a long-running process (as the desktop keeps
// its client file open) while papyrel-issues processes change the issues:
// each answer is the number that a fresh process gives out next.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/client_session.h"
#include "store/reference_number.h"
#include "tests/app/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::ProgramResult;
using app_test::RunIssuesAs;

TEST(NextNumber, AnOpenFileAgreesWithAFreshProcessAfterEveryChangeOfAnother) {
  testing_support::TempDir dir, scratch;
  const std::string base = dir.File("acme");
  auto run = [&](std::vector<std::string> args) { return RunIssuesAs("jdoe", std::move(args), scratch.path()); };
  ASSERT_EQ(run({"init", base}).status, 0);
  std::string error;
  auto session = app::ClientSession::Open(base, "jdoe", error);
  ASSERT_TRUE(session) << error;

  struct Step {
    const char* what;
    std::vector<std::string> change;  // run by another process before the number is asked for
    std::string expected;
  };
  const Step steps[] = {
      {"an empty file", {}, "1"},
      {"after the other process's new issue", {}, "2"},
      {"a number changed upwards", {"edit", base, "2", "--number", "7A"}, "71"},
      {"the largest deleted", {"delete", base, "71", "--yes"}, "72"},
      {"the largest live one changed downwards", {"edit", base, "72", "--number", "8"}, "72"},
      {"a number changed past it", {"edit", base, "8", "--number", "900"}, "901"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (!step.change.empty()) {
      const ProgramResult changed = run(step.change);
      ASSERT_EQ(changed.status, 0) << changed.err;
    }
    EXPECT_EQ(GetNextIssueNumber(session->Issues(), nullptr), step.expected);
    // The next issue of a fresh process takes that number, and the open
    // file takes it into account from then on.
    const ProgramResult added = run({"new", base, "--subject", step.what});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, step.expected + "\n");
  }
}

}  // namespace
