// The built papyrel-issues program, run as a user runs it: listings of the
// default views agree with papyrel-dbf's dump of the same issue table, and
// errors give one line and exit 1 with the files left as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <json/json.h>

#include "tests/app/client_fixture.h"
#include "tests/app/run_program.h"
#include "tests/support/run_python.h"
#include "users/task_user_map.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace {

using app_test::DbfProgram;
using app_test::IssuesProgram;
using app_test::ProgramResult;
using app_test::RunProgram;

Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  in >> value;
  return value;
}

// A dumped record with its field names in lower case.
using Record = std::map<std::string, Json::Value>;

std::vector<Record> Dump(const std::string& table, const std::string& scratch) {
  const ProgramResult r = RunProgram(DbfProgram(), {"dump", table, "--format", "json"}, scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Record> records;
  for (const Json::Value& row : ParseJson(r.out)) {
    Record record;
    for (const std::string& name : row.getMemberNames()) record[user_text::ToLower(name)] = row[name];
    records.push_back(std::move(record));
  }
  return records;
}

std::string Text(const Record& r, const char* field) {
  auto it = r.find(field);
  return it == r.end() || it->second.isNull() ? std::string() : user_text::Trim(it->second.asString());
}
bool Logical(const Record& r, const char* field) {
  auto it = r.find(field);
  return it != r.end() && it->second.isBool() && it->second.asBool();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = dir_.File("acme");
    ASSERT_EQ(Run({"init", base_, "--user", "jdoe"}).status, 0);
  }
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(IssuesProgram(), args, scratch_.path()); }
  // Every file of the client file, with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      files[entry.path().string()] = app_test::FileBytes(entry.path().string());
    return files;
  }

  testing_support::TempDir dir_;
  testing_support::TempDir scratch_;
  std::string base_;
};

// init's user alone holds rights 74, 100 and 102 (read back by Python's INI
// reader); sample's users hold none, so the edit rights decide for them: a
// user may not change the creation part of someone else's issue, init's user
// may change any.
TEST_F(ProgramTest, InitGivesItsUserAloneTheRightsAndSampleUsersNone) {
  ASSERT_EQ(Run({"sample", base_, "--issues", "40", "--seed", "3", "--user", "jdoe"}).status, 0);
  std::string out;
  const int python = testing_support::RunPython(dir_, R"PY(
import configparser
ini = configparser.ConfigParser(comment_prefixes=(';', '#'), interpolation=None)
ini.read(')PY" + base_ + R"PY(host.ini')
rights = ini['Rights']
assert [rights.get(r) for r in ('74', '100', '102')] == ['jdoe'] * 3, dict(rights)
print('ok')
)PY", out);
  ASSERT_EQ(python, 0) << out;

  const Json::Value issues = ParseJson(Run({"list", base_, "--format", "json", "--user", "jdoe"}).out);
  struct Case {
    const char* user;
    const char* creatorShown;  // an issue made by this creator is changed
    bool allowed;
  };
  const Case cases[] = {{"akumar", "John Doe", false}, {"lchen", "Anil Kumar", false}, {"jdoe", "Anil Kumar", true}};
  for (const Case& c : cases) {
    std::string number;
    for (const Json::Value& issue : issues)
      if (issue["createdby"].asString() == c.creatorShown) number = issue["id"].asString();
    ASSERT_FALSE(number.empty()) << c.creatorShown;
    const std::string subject = std::string("Changed by ") + c.user;
    const ProgramResult edit = Run({"edit", base_, number, "--user", c.user, "--subject", subject});
    EXPECT_EQ(edit.status == 0, c.allowed) << c.user << ": " << edit.err;
    const Json::Value after =
        ParseJson(Run({"list", base_, "--format", "json", "--user", "jdoe", "--filter", "id='" + number + "'"}).out);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["subject"].asString() == subject, c.allowed) << c.user;
  }
}

TEST_F(ProgramTest, DefaultViewsAgreeWithTheTableDump) {
  ASSERT_EQ(Run({"sample", base_, "--issues", "1000", "--seed", "3"}).status, 0);
  {
    // Two deleted records, which no view may list.
    CODE4 c4;
    DATA4* ts = d4open(&c4, (base_ + "ts.dbf").c_str());
    ASSERT_NE(ts, nullptr);
    for (long recno : {5L, 500L}) {
      ASSERT_EQ(d4go(ts, recno), 0);
      d4delete(ts);
    }
    d4close(ts);
  }
  std::vector<Record> issues = Dump(base_ + "ts.dbf", scratch_.path());
  ASSERT_EQ(issues.size(), 1000u);
  std::string document;
  for (const Record& r : issues)
    if (document.empty() && !Text(r, "docid").empty()) document = Text(r, "docid");

  const std::string group = std::string(KXTaskUserMap::kGroupPrefix) + "10";  // mvries is in the sample group
  auto assignedToHer = [&](const Record& r) {
    const std::string a = Text(r, "assignedto");
    return user_text::EqualsNoCase(a, "mvries") || a == KXTaskUserMap::kEveryoneId || a == group;
  };
  auto completed = [](const Record& r) { return user_text::EqualsNoCase(Text(r, "status"), "C"); };
  struct View {
    const char* id;
    std::function<bool(const Record&)> selects;
  };
  const View views[] = {
      {"all", [](const Record&) { return true; }},
      {"user", [&](const Record& r) { return !completed(r) && !Logical(r, "cleared") && assignedToHer(r); }},
      {"complete", [&](const Record& r) { return completed(r) && !Logical(r, "cleared"); }},
      {"type", [&](const Record& r) { return !completed(r); }},
      {"document", [&](const Record& r) { return Text(r, "docid") == document; }},
  };
  std::map<std::string, const Record*> byNumber;
  for (const Record& r : issues) byNumber[Text(r, "id")] = &r;

  for (const View& view : views) {
    std::multiset<std::string> expected;
    for (const Record& r : issues)
      if (!r.at("_deleted").asBool() && view.selects(r)) expected.insert(Text(r, "id"));
    const ProgramResult r = Run({"list", base_, "--view", view.id, "--user", "mvries", "--document", document,
                                 "--format", "json"});
    ASSERT_EQ(r.status, 0) << view.id << ": " << r.err;
    std::multiset<std::string> listed;
    std::vector<std::string> order;
    for (const Json::Value& issue : ParseJson(r.out)) {
      listed.insert(issue["id"].asString());
      order.push_back(issue["id"].asString());
    }
    EXPECT_FALSE(expected.empty()) << view.id;
    EXPECT_EQ(listed, expected) << view.id;
    if (std::string(view.id) == "user") {
      // Sorted by due date first: the stored texts never go down.
      for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(Text(*byNumber[order[i - 1]], "dueon"), Text(*byNumber[order[i]], "dueon")) << order[i];
    }
  }
}

TEST_F(ProgramTest, ErrorsLeaveTheFilesAsTheyWere) {
  ASSERT_EQ(Run({"sample", base_, "--issues", "20"}).status, 0);
  auto expectOneLineError = [&](const std::vector<std::string>& args, const char* expected) {
    const auto before = Snapshot();
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(), before) << args[0];
  };
  {
    // Reading never writes: not even the default views of a user without a personal block.
    const auto before = Snapshot();
    EXPECT_EQ(Run({"list", base_, "--view", "user", "--user", "newcomer"}).status, 0);
    EXPECT_EQ(Snapshot(), before);
    // Nor does looking an issue up by its number, found or not.
    for (const char* number : {"1", "no-such-number"}) Run({"show", base_, number, "--user", "newcomer"});
    EXPECT_EQ(Snapshot(), before);
  }
  expectOneLineError({"list", dir_.File("nowhere")}, "no client file at");
  expectOneLineError({"init", base_, "--country", "SA"}, "already exists");
  expectOneLineError({"list", base_, "--filter", "status='C' .AND."}, "Invalid Filter: ");

  // A damaged issue table: its header claims more records than the file holds.
  {
    std::fstream ts(base_ + "ts.dbf", std::ios::in | std::ios::out | std::ios::binary);
    ts.seekp(4);
    const char count[4] = {'\x7f', '\x7f', '\x7f', '\x00'};
    ts.write(count, 4);
  }
  expectOneLineError({"list", base_}, "cannot open");
}

TEST_F(ProgramTest, BadUsageExitsTwoWithTheUsageLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"list"}, {"list", base_, "--format", "xml"}, {"frobnicate"},
        {"precheck", base_, base_, "--last-sync", "yesterday"}}) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: papyrel-issues"), std::string::npos) << r.err;
  }
}

}  // namespace
