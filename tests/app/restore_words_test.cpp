// papyrel-issues deleted and restore, run as programs: the deleted issues a
// user may bring back, and bringing them back with their numbers and index
// keys, a history entry and an event line, refusing what may not be restored.
#include <gtest/gtest.h>

#include "tests/app/grid_cases.h"
#include "tests/app/run_program.h"

namespace {

class RestoreWords : public testing::Test {
 protected:
  app_test::ProgramResult Issues(std::vector<std::string> args) {
    args.insert(args.begin() + 1, base);
    return app_test::RunProgram(app_test::IssuesProgram(), args, dir.path().string());
  }
  testing_support::TempDir dir;
  std::string base = app_test::MakeGridCases(dir);
};

TEST_F(RestoreWords, ListsWhatTheUserMayRestoreAndBringsItBackWithItsNumber) {
  ASSERT_EQ(Issues({"delete", "A1", "A3", "--yes", "--user", "jdoe"}).status, 0);
  ASSERT_EQ(Issues({"delete", "B1", "--yes", "--user", "bsmith"}).status, 0);
  // A2 takes A3's number while A3 is deleted.
  ASSERT_EQ(Issues({"edit", "A2", "--number", "A3", "--user", "jdoe"}).status, 0);

  const auto listed = Issues({"deleted", "--user", "jdoe"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "A1\tIssue A1\nA3\tIssue A3\n") << "B1 is bsmith's to restore";

  const auto restored = Issues({"restore", "a1", "A3", "B1", "Z9", "--user", "jdoe"});
  EXPECT_EQ(restored.status, 1);
  EXPECT_EQ(restored.out, "A1: restored\n");
  struct Refusal { const char* number; const char* why; };
  for (const Refusal& r : {Refusal{"A3", "another issue holds the number A3 now"},
                           Refusal{"B1", "you may not restore an issue that you could not delete"},
                           Refusal{"Z9", "no deleted issue has this number"}})
    EXPECT_NE(restored.err.find(std::string(r.number) + ": refused: " + r.why), std::string::npos) << restored.err;

  const auto shown = Issues({"show", "A1", "--user", "jdoe"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Issue A1"), std::string::npos) << shown.out;
  EXPECT_EQ(Issues({"deleted", "--user", "jdoe"}).out, "A3\tIssue A3\n");
  const auto check = app_test::RunProgram(app_test::DbfProgram(), {"check", base + "ts.dbf"}, dir.path().string());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const auto verified = Issues({"verify"});
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  const std::string events = app_test::ReadWhole(base + "events.jsonl");
  EXPECT_NE(events.find("\"name\":\"issue-restored\""), std::string::npos) << events;
  const auto history = Issues({"history", "A1"});
  EXPECT_NE(history.out.find("restore"), std::string::npos) << history.out;
}

TEST_F(RestoreWords, BadInputChangesNothing) {
  const std::string before = app_test::ReadWhole(base + "ts.dbf");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"restore", "A1"},  // not deleted
                                               std::vector<std::string>{"restore", "' or 1=1 --"},
                                               std::vector<std::string>{"restore", ""}}) {
    const auto r = Issues(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
  }
  EXPECT_EQ(app_test::ReadWhole(base + "ts.dbf"), before);
}

}  // namespace
