// The word types-edit, run as a user runs it: it changes the catalogue
// through the Issue Types dialog's rules, moves or clears the issues of a
// renamed or deleted type, and refuses with one line and nothing stored.

#include <gtest/gtest.h>

#include <sstream>

#include <json/json.h>

#include "tests/app/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::IssuesProgram;
using app_test::ProgramResult;
using app_test::RunProgram;

class TypesEditWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("acme");
    ASSERT_EQ(Run({"init", base_, "--user", "jdoe"}).status, 0);
    ASSERT_EQ(Run({"new", base_, "--subject", "Bank letter", "--type", "CI"}).status, 0);
  }
  ProgramResult Run(std::vector<std::string> args) {
    if (args.size() > 1 && args[0] != "init") args.insert(args.end(), {"--user", "jdoe"});
    return RunProgram(IssuesProgram(), args, scratch_.path());
  }
  ProgramResult Edit(std::vector<std::string> args) {
    args.insert(args.begin(), {"types-edit", base_});
    return Run(args);
  }
  // The type column of the one issue, as list shows it.
  std::string IssueType() {
    const ProgramResult r = Run({"list", base_, "--format", "json"});
    Json::Value value;
    std::istringstream(r.out) >> value;
    return value[0]["type"].asString();
  }
  std::string Types() { return Run({"types", base_}).out; }

  testing_support::TempDir dir_;
  testing_support::TempDir scratch_;
  std::string base_;
};

TEST_F(TypesEditWordTest, AddsRenamesAndRestoresThroughTheDialogsRules) {
  ProgramResult r = Edit({"--add", "XY", "--name", "External Query", "--set", "roll-forward=yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "added type XY\n");
  EXPECT_NE(Types().find("External Query"), std::string::npos);

  // Renamed, the issue follows.
  r = Edit({"--edit", "CI", "--id", "CX", "--name", "Client Query"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(IssueType(), "Client Query");

  // The None type: flags only.
  r = Edit({"--edit", "", "--set", "retain=yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "changed the None type\n");

  // Defaults need a Yes.
  EXPECT_EQ(Edit({"--defaults"}).status, 1);
  ASSERT_EQ(Edit({"--defaults", "--yes"}).status, 0);
  EXPECT_EQ(Types().find("External Query"), std::string::npos);
  EXPECT_NE(Types().find("Client Issue"), std::string::npos);
}

TEST_F(TypesEditWordTest, RefusalsSayWhyAndStoreNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::string before = Types();
  for (const Case& c : {
           Case{{"--add", "CI", "--name", "Again"}, 1, "A type with that id already exists."},
           Case{{"--add", "ABC", "--name", "Long"}, 1, "at most 2 characters"},
           Case{{"--add", "XY", "--name", " "}, 1, "You must supply an id and a type."},
           Case{{"--edit", "CI", "--id", "RN"}, 1, "--overwrite answers OK"},
           Case{{"--edit", "ZZ", "--name", "x"}, 1, "no issue type has the id"},
           Case{{"--delete", ""}, 1, "None type cannot be deleted"},
           Case{{"--delete", "CI"}, 1, "Are you sure you want to delete the item?"},
           Case{{"--add", "XY"}, 2, "--add needs --name"},
           Case{{"--add", "XY", "--name", "x", "--set", "colour=red"}, 2, "FLAG=yes|no"},
           Case{{"--add", "XY", "--delete", "CI"}, 2, "one of --add"},
       }) {
    const ProgramResult r = Edit(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Types(), before);
  EXPECT_EQ(IssueType(), "Client Issue");
}

TEST_F(TypesEditWordTest, DeletingATypeInUseWithYesClearsTheIssues) {
  // One Yes too few: the second question (in use) is answered No as well.
  ProgramResult r = Edit({"--delete", "CI"});
  EXPECT_EQ(r.status, 1);
  r = Edit({"--delete", "CI", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Types().find("Client Issue"), std::string::npos);
  EXPECT_NE(IssueType(), "Client Issue");
  EXPECT_TRUE(IssueType() == "" || IssueType() == "None") << IssueType();

  // A rename onto an existing type with --overwrite merges into it.
  r = Edit({"--edit", "CN", "--id", "RN", "--overwrite"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Types().find("Review note"), std::string::npos);  // RN took CN's name
  EXPECT_NE(Types().find("Considerations for next year"), std::string::npos);
}

// A rename or delete that rewrites the issues of the type leaves an entry in
// each issue's history, so that verify finds the issue as its history says.
TEST_F(TypesEditWordTest, ARenameOrDeleteThatRewritesIssuesIsInTheirHistory) {
  struct Case {
    std::vector<std::string> args;
    const char* before;  // the issue's stored type
    const char* after;
  };
  for (const Case& c : {Case{{"--edit", "CI", "--id", "CX", "--name", "Client Query"}, "CI", "CX"},
                        Case{{"--delete", "CX", "--yes"}, "CX", ""}}) {
    SCOPED_TRACE(c.args[0]);
    const ProgramResult r = Edit(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const ProgramResult shown = RunProgram(IssuesProgram(), {"history", base_, "1", "--format", "json"}, scratch_.path());
    ASSERT_EQ(shown.status, 0) << shown.err;
    Json::Value entries;
    std::istringstream(shown.out) >> entries;
    ASSERT_GE(entries.size(), 2u) << shown.out;
    const Json::Value& last = entries[entries.size() - 1];
    EXPECT_EQ(last["action"].asString(), "retype") << last.toStyledString();
    bool type = false;
    for (const Json::Value& change : last["changes"])
      if (change["field"] == "type") type = change["before"] == c.before && change["after"] == c.after;
    EXPECT_TRUE(type) << last.toStyledString();
    const ProgramResult verify = RunProgram(IssuesProgram(), {"verify", base_}, scratch_.path());
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  }
}

}  // namespace
