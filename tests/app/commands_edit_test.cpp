// The words new and edit, run as a user runs them: they change issues
// through the issue editor's rules, round-trip through list, raise the issue
// events into the client file's event log, and refuse with one line and the
// table unchanged.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <json/json.h>

#include "platform/ini_file.h"
#include "tests/app/client_fixture.h"
#include "tests/app/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::FileBytes;
using app_test::IssuesProgram;
using app_test::ProgramResult;
using app_test::RunProgram;

// Fixture that makes a fresh client file with init as jdoe before each test, then runs the issues
// program as a separate process so that each word is checked as a user would run it, with a second
// temporary folder handed to RunProgram.
class EditWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("acme");
    // The test stops at once if init does not exit with status 0, because every test reads the
    // tables that init made.
    ASSERT_EQ(Run({"init", base_, "--user", "jdoe"}).status, 0);
  }
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(IssuesProgram(), args, scratch_.path()); }
  // The issues as `list` gives them, one JSON object per issue.
  Json::Value List() {
    // Asks list for JSON and parses the whole output as one value, which holds one object per
    // issue.
    const ProgramResult r = Run({"list", base_, "--user", "jdoe", "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    Json::Value value;
    std::istringstream(r.out) >> value;
    return value;
  }
  // Reads events.jsonl one JSON object per line, in the order the lines were logged.
  std::vector<Json::Value> Events() {
    std::vector<Json::Value> lines;
    std::istringstream in(FileBytes(base_ + "events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      Json::Value value;
      std::istringstream(line) >> value;
      lines.push_back(value);
    }
    return lines;
  }
  // Rights 74 and 100 for jdoe only: as init wrote them for its user.
  void RestrictRights() {
    // For each of rights 74 and 100, first asserts that init gave it to jdoe alone, then sets it
    // to jdoe, and finally writes host.ini back whole.
    std::string text = FileBytes(base_ + "host.ini");
    for (const char* right : {"74", "100"}) {
      ASSERT_EQ(platform::ini::Lookup(text, "Rights", right), "jdoe") << right;
      text = platform::ini::WithValue(text, "Rights", right, "jdoe");
    }
    std::ofstream(base_ + "host.ini", std::ios::trunc) << text;
  }

  testing_support::TempDir dir_;
  testing_support::TempDir scratch_;
  std::string base_;
};

TEST_F(EditWordsTest, NewAndEditRoundTripThroughListAndRaiseTheirEvents) {
  // The priority is given as the word high, and list reports it as High; the issue starts as Not
  // Started.
  ProgramResult r = Run({"new", base_, "--user", "jdoe", "--subject", "Confirm the bank balance", "--type", "RN",
                         "--priority", "high", "--due", "2026-04-30", "--description", "Ask for the letter."});
  ASSERT_EQ(r.status, 0) << r.err;
  // new prints the number it gave the issue, and the first issue in a fresh client file gets 1.
  EXPECT_EQ(r.out, "1\n");
  Json::Value issues = List();
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0]["subject"].asString(), "Confirm the bank balance");
  EXPECT_EQ(issues[0]["priority"].asString(), "High");
  EXPECT_EQ(issues[0]["status"].asString(), "Not Started");
  EXPECT_EQ(issues[0]["desc"].asString(), "Ask for the letter.");

  // Status C together with a resolution completes the issue, and --number renumbers it; the output
  // shows the new number upper-cased, as JD-7.
  r = Run({"edit", base_, "1", "--user", "jdoe", "--status", "C", "--resolution", "Letter received.", "--number",
           "jd-7"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "JD-7\n");
  issues = List();
  EXPECT_EQ(issues[0]["id"].asString(), "JD-7");
  EXPECT_EQ(issues[0]["status"].asString(), "Completed");
  // Completing the issue sets its percent to 100 and completeby to the user who made the edit.
  EXPECT_EQ(issues[0]["percent"].asInt(), 100);
  EXPECT_EQ(issues[0]["completeby"].asString(), "jdoe");
  EXPECT_EQ(issues[0]["resolution"].asString(), "Letter received.");

  // An edit that changes nothing raises nothing.
  ASSERT_EQ(Run({"edit", base_, "JD-7", "--user", "jdoe", "--subject", "Confirm the bank balance"}).status, 0);
  // Only the new and the first edit logged events, because the edit that changed nothing added no
  // line.
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"].asInt(), 36);
  EXPECT_EQ(events[0]["number"].asString(), "1");
  EXPECT_EQ(events[1]["event"].asInt(), 37);
  EXPECT_EQ(events[1]["number"].asString(), "JD-7");
  // Both events carry the same identifier even though the number changed between them, which ties
  // them to one issue.
  EXPECT_EQ(events[0]["identifier"], events[1]["identifier"]);
}

TEST_F(EditWordsTest, UserWithoutTheCreationRightIsRefusedAndTheTableIsUnchanged) {
  RestrictRights();
  // jdoe creates issue 1, so bsmith is not its creator.
  ASSERT_EQ(Run({"new", base_, "--user", "jdoe", "--subject", "Review the fixed assets"}).status, 0);
  // The table's bytes are kept so the test can show that the refused edit wrote nothing.
  const std::string before = FileBytes(base_ + "ts.dbf");
  ProgramResult r = Run({"edit", base_, "1", "--user", "bsmith", "--subject", "Something else"});
  EXPECT_EQ(r.status, 1);
  // The refusal names both the user and the option that touched the creation part.
  EXPECT_EQ(r.err, "papyrel-issues: bsmith may not change the creation part of issue 1 (--subject)\n");
  EXPECT_EQ(FileBytes(base_ + "ts.dbf"), before);
  // The issue is assigned to Everyone: its assigning part is anyone's.
  r = Run({"edit", base_, "1", "--user", "bsmith", "--status", "I"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(List()[0]["status"].asString(), "In Progress");
}

TEST_F(EditWordsTest, ChecksTheEditorShowsAsBalloonsAreOneLineAndChangeNothing) {
  ASSERT_EQ(Run({"new", base_, "--user", "jdoe", "--subject", "First"}).status, 0);
  ASSERT_EQ(Run({"new", base_, "--user", "jdoe", "--subject", "Second"}).status, 0);
  const std::string before = FileBytes(base_ + "ts.dbf");
  // Each case pairs its arguments with the exact message expected after the program name; nullptr,
  // used for an issue number that does not exist, means only the status and the table are checked.
  struct Case { std::vector<std::string> args; const char* message; };
  const Case cases[] = {
      {{"edit", base_, "2", "--number", "1"},
       "Duplicate reference number - issue reference numbers must be unique."},
      {{"edit", base_, "2", "--number", "A*1"},
       "A reference number cannot contain any of the following characters:  * \" ? ' ~ |"},
      {{"edit", base_, "2", "--percent", "101"}, "Please enter an integer between 0 and 100."},
      {{"edit", base_, "2", "--percent", "ten"}, "Please enter an integer."},
      {{"edit", base_, "2", "--type", "ZZ"}, "no issue type with the id ZZ"},
      {{"edit", base_, "2", "--assign", "nobody-here"}, "no user or group nobody-here to assign the issue to"},
      {{"edit", base_, "2", "--due", "2026-13-01"}, "--due must be YYYY-MM-DD or empty, not '2026-13-01'"},
      {{"edit", base_, "9", "--subject", "x"}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // --user jdoe is appended so that each case runs as the creator, leaving only the value under
    // test at fault.
    args.insert(args.end(), {"--user", "jdoe"});
    const ProgramResult r = Run(args);
    // args[3] is the option under test, and it is printed when a case fails.
    EXPECT_EQ(r.status, 1) << args[3];
    if (c.message) {
      EXPECT_EQ(r.err, std::string("papyrel-issues: ") + c.message + "\n");
    }
    // Every refusal must leave ts.dbf exactly as it was.
    EXPECT_EQ(FileBytes(base_ + "ts.dbf"), before) << args[3];
  }
  // A missing subject is a usage error with status 2, which differs from the status 1 of a refused
  // change.
  EXPECT_EQ(Run({"new", base_, "--user", "jdoe"}).status, 2);  // a new issue needs a subject
}

}  // namespace
