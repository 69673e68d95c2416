// A deleted issue keeps its number: papyrel-issues never gives it out
// again, and every word that takes a number says that the issue is deleted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::ProgramResult;
using app_test::RunIssuesAs;

TEST(DeletedNumbers, AreNeverReusedAndLookupsSayTheIssueIsDeleted) {
  testing_support::TempDir dir, scratch;
  const std::string base = dir.File("acme");
  auto run = [&](std::vector<std::string> args) { return RunIssuesAs("jdoe", std::move(args), scratch.path()); };
  ASSERT_EQ(run({"init", base}).status, 0);
  for (const char* subject : {"one", "two", "three"}) ASSERT_EQ(run({"new", base, "--subject", subject}).status, 0);
  ASSERT_EQ(run({"delete", base, "3", "--yes"}).out, "3: deleted\n");
  EXPECT_EQ(run({"new", base, "--subject", "four"}).out, "4\n");
  ASSERT_EQ(run({"delete", base, "2", "--yes"}).out, "2: deleted\n");
  // A number typed by hand may be a deleted issue's number (the duplicate
  // check passes deleted issues over); the lookups then find the live issue.
  // Number 4 is free again: no issue, live or deleted, holds it.
  EXPECT_EQ(run({"edit", base, "4", "--number", "2"}).out, "2\n");
  EXPECT_EQ(run({"new", base, "--subject", "five"}).out, "4\n");

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;  // part of standard output (status 0) or error (status 1)
  };
  const Case cases[] = {
      {{"edit", base, "3", "--subject", "x"}, 1, "issue 3 is deleted"},
      {{"complete", base, "3"}, 1, "3: refused: issue 3 is deleted"},
      {{"clear", base, "3"}, 1, "3: refused: issue 3 is deleted"},
      {{"delete", base, "3", "--yes"}, 1, "3: refused: issue 3 is deleted"},
      {{"show", base, "3"}, 1, "issue 3 is deleted"},
      {{"edit", base, "9", "--subject", "x"}, 1, "no issue numbered 9"},
      {{"complete", base, "9"}, 1, "9: refused: no issue has this number"},
      {{"show", base, "2"}, 0, "four"},  // the live issue, not the deleted "two"
      {{"complete", base, "2"}, 0, "2: completed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    const ProgramResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string& where = c.status == 0 ? r.out : r.err;
    EXPECT_NE(where.find(c.text), std::string::npos) << where;
  }
}

}  // namespace
