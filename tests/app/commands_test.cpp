/*
 * Runs the app's command words (init, types, views, sample and list) in-process through
 * app_test::RunWord and checks each Outcome's exit status, standard output and error text. Each
 * test builds its client file in its own temporary directory, mostly through
 * app_test::MakeClientFile. ListJson forces JSON output and parses it, so tests can compare fields
 * rather than printed text. One test writes raw codes into the issue table through the xBase
 * engine's d4 calls, so the texts that list derives from them can be checked.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <json/json.h>

#include "app/client_session.h"
#include "app/issue_list.h"
#include "store/client_file_schema.h"
#include "store/issue_record.h"
#include "tests/app/client_fixture.h"
#include "tests/support/run_python.h"
#include "users/task_user_map.h"
#include "xbase/codebase/codebase.h"
#include "xbase/table/table.h"

namespace {

using app_test::Outcome;

// Forwards to app_test::RunWord; the Outcome it returns carries the exit status and the captured
// standard output and error text that every check below reads.
template <typename Command, typename Options>
Outcome RunCommand(Command command, const Options& options) {
  return app_test::RunWord(command, options);
}

// Takes the options by value into o, so the caller's format is left as it was and the same
// ListOptions can be reused with another format afterwards.
Json::Value ListJson(const app::ListOptions& options) {
  app::ListOptions o = options;
  o.format = "json";
  const Outcome r = RunCommand(app::ListCommand, o);
  // EXPECT rather than ASSERT: a failed run is reported, but parsing still runs on whatever output
  // there is.
  EXPECT_EQ(r.status, 0) << r.err;
  Json::Value value;
  std::istringstream in(r.out);
  in >> value;
  return value;
}

TEST(InitCommand, WritesTablesSettingsAndDefaults) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir, "SA", "mvries");
  // Each of the four table suffixes must have both its .dbf data file and its .cdx index file, so
  // eight files are checked here.
  for (const char* suffix : {"ts", "sh", "an", "ac"})
    for (const char* ext : {".dbf", ".cdx"}) EXPECT_TRUE(std::filesystem::exists(base + suffix + ext)) << suffix << ext;
  EXPECT_TRUE(std::filesystem::exists(base + "ts.fpt"));  // memo files of the tables with memo fields
  EXPECT_TRUE(std::filesystem::exists(base + "ac.fpt"));
  // The country code passed to MakeClientFile must end up in the host settings file.
  EXPECT_NE(app_test::FileBytes(base + "host.ini").find("Country=SA"), std::string::npos);
  const Outcome types = RunCommand(app::TypesCommand, app::ShowOptions{base, "mvries"});
  EXPECT_NE(types.out.find("Improvements Required"), std::string::npos) << types.out;  // the SA catalogue
  const Outcome views = RunCommand(app::ViewsCommand, app::ShowOptions{base, "mvries"});
  EXPECT_NE(views.out.find("user: My Outstanding Issues (personal, active)"), std::string::npos) << views.out;
}

TEST(InitCommand, RefusesWhatItMustNotOverwriteAndLeavesFilesAlone) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  // The bytes of one memo file and the settings file are joined into one snapshot, so a single
  // comparison after the refused init shows that neither changed.
  const std::string before = app_test::FileBytes(base + "ac.fpt") + app_test::FileBytes(base + "host.ini");
  Outcome again = RunCommand(app::InitCommand, app::InitOptions{base, "SA", "jdoe"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos);
  EXPECT_EQ(app_test::FileBytes(base + "ac.fpt") + app_test::FileBytes(base + "host.ini"), before);

  // A lone host settings file also counts as a client file.
  const std::string other = dir.File("other");
  // Only the settings file exists here, with no tables. Init must still refuse and must not create
  // the missing tables.
  std::ofstream(other + "host.ini") << "[Client]\nCountry=NL\n";
  EXPECT_EQ(RunCommand(app::InitCommand, app::InitOptions{other, "", "jdoe"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(other + "ts.dbf"));

  // A base whose parent directory does not exist is refused with a message, not created.
  Outcome missing = RunCommand(app::InitCommand, app::InitOptions{dir.File("no/such/acme"), "", "jdoe"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos);

  // A country text that holds a line break followed by a section header is refused, and no table
  // is created for it.
  EXPECT_EQ(RunCommand(app::InitCommand, app::InitOptions{dir.File("x"), "SA\n[Users]", "jdoe"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("xts.dbf")));

  // A user name the tables' code page cannot hold is refused, not stored blank.
  Outcome chinese = RunCommand(app::InitCommand, app::InitOptions{dir.File("y"), "", "\xE4\xB8\xAD\xE6\x96\x87"});
  // The name given cannot be encoded in the tables' code page. Init fails with that message rather
  // than storing an empty user.
  EXPECT_EQ(chinese.status, 1);
  EXPECT_NE(chinese.err.find("cannot be stored in code page 1252"), std::string::npos) << chinese.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("yts.dbf")));

  // A user id that would name other users in the rights lists.
  for (const char* user : {"jdoe,bsmith", "*", "jdoe\tx"}) {
    // Each of these ids holds a comma, an asterisk or a tab, and each is refused before either the
    // issue table or the settings file exists.
    Outcome refused = RunCommand(app::InitCommand, app::InitOptions{dir.File("z"), "", user});
    EXPECT_EQ(refused.status, 1) << user;
    EXPECT_NE(refused.err.find("cannot hold rights"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("zts.dbf"))) << user;
    EXPECT_FALSE(std::filesystem::exists(dir.File("zhost.ini"))) << user;
  }
}

// The empty tables of a new client file pass the engine's check and are read
// by another xBase reader.
TEST(InitCommand, TablesAreSoundAndReadByOtherReaders) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  for (const char* suffix : {"ts", "sh", "an", "ac"}) {
    // Check returns a list of problems; for every table of a fresh client file that list must be
    // empty.
    auto problems = xbase::Table::Open(base + suffix + ".dbf")->Check();
    EXPECT_TRUE(problems.empty()) << suffix << ": " << problems.front();
  }
  std::string out;
  // The script globs the .dbf files in the script's own directory and prints each file's name with
  // its record count. It exits with 77 when the dbfread module cannot be imported.
  const int rc = testing_support::RunPython(dir, R"(
import glob, os, sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
for path in sorted(glob.glob(os.path.join(os.path.dirname(sys.argv[0]), '*.dbf'))):
    print(os.path.basename(path), len(list(dbfread.DBF(path))))
)", out);
  // A missing reader module skips the test instead of failing it.
  if (rc == testing_support::kMissingModule) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("ts.dbf 0"), std::string::npos) << out;
  // The issue table is empty, while the ac table already holds two records right after init.
  EXPECT_NE(out.find("ac.dbf 2"), std::string::npos) << out;
}

TEST(SampleCommand, SameSeedSameData) {
  testing_support::TempDir dir1, dir2;
  std::vector<std::string> listings;
  for (const auto* dir : {&dir1, &dir2, &dir1}) {
    // Base names by pass: pass one uses dir1's acme, pass two uses dir2's acme, and pass three
    // uses dir1 again with listings already filled, so it picks "second" instead of the acme file
    // that already exists.
    const std::string base = dir == &dir1 && !listings.empty() ? dir->File("second") : dir->File("acme");
    ASSERT_EQ(RunCommand(app::InitCommand, app::InitOptions{base, "", "jdoe"}).status, 0);
    // Seeds by pass: listings.size() is 0 and then 1 on the first two passes, giving seed 42 both
    // times; on the third pass it is 2, giving seed 43. The first two listings must be equal and
    // the third must differ.
    const unsigned long long seed = listings.size() < 2 ? 42 : 43;
    const Outcome r = RunCommand(app::SampleCommand, app::SampleCommandOptions{base, 60, seed, "jdoe"});
    ASSERT_EQ(r.status, 0) << r.err;
    app::ListOptions list;
    list.base = base;
    list.user = "mvries";
    list.format = "json";
    listings.push_back(RunCommand(app::ListCommand, list).out);
  }
  EXPECT_EQ(listings[0], listings[1]);
  EXPECT_NE(listings[0], listings[2]);
}

TEST(SampleCommand, CoversTypesStatusesAndUsers) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir, "SA");
  // 300 issues with seed 7 in an SA client file; the list as another user must return all 300.
  ASSERT_EQ(RunCommand(app::SampleCommand, app::SampleCommandOptions{base, 300, 7, "jdoe"}).status, 0);
  app::ListOptions list;
  list.base = base;
  list.user = "mvries";
  const Json::Value all = ListJson(list);
  ASSERT_EQ(all.size(), 300u);
  std::set<std::string> types, statuses, assignees;
  int cleared = 0, rich = 0;
  for (const Json::Value& issue : all) {
    types.insert(issue["type"].asString());
    statuses.insert(issue["status"].asString());
    assignees.insert(issue["assignedto"].asString());
    // asBool adds 1 for each cleared issue and 0 otherwise. The line after it counts the
    // descriptions that hold the marker sentence the same way.
    cleared += issue["cleared"].asBool();
    rich += issue["desc"].asString().find("Urgent before sign-off.") != std::string::npos;
  }
  EXPECT_EQ(types.size(), 8u + 2u);  // every SA type, None and Multiple
  EXPECT_EQ(statuses.size(), 5u);
  EXPECT_TRUE(assignees.count("Mary-Ann de Vries"));
  EXPECT_TRUE(assignees.count("Audit Team (Group)"));
  EXPECT_TRUE(assignees.count("Everyone"));
  EXPECT_GT(cleared, 0);
  EXPECT_GT(rich, 0);  // rich text shown as its plain text
}

// One handmade issue per case, to check the texts a grid shows.
TEST(ListCommand, ShowsCodesAsTextsAndSkipsDeletedRecords) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  {
    // The issue table is opened directly through the engine so that raw stored codes can be
    // written, bypassing the app's own validation.
    CODE4 c4;
    DATA4* ts = d4open(&c4, (base + "ts.dbf").c_str());
    ASSERT_NE(ts, nullptr);
    struct Row {
      const char* id;
      const char* status;
      const char* type;
      const char* priority;
      const char* assignee;
      bool deleted;
    };
    // How the stored codes become the expected texts: row 1 has lowercase "c" → Completed, blank
    // type → None, priority "0" → High and the none id → None. Row 2 has "--" → Multiple, "2" →
    // Low and "~*~|12" → "12 (Group)". Row 3 has unknown "ZZ" → the first type and an unknown
    // assignee shown as stored. Row 4 is deleted.
    for (const Row& r : {Row{"1", "c", "", "0", KXTaskUserMap::kNoneId, false},
                         Row{"2", "N", "--", "2", "~*~|12", false},
                         Row{"3", "W", "ZZ", "1", "gone", false},
                         Row{"4", "I", "rn", "1", KXTaskUserMap::kEveryoneId, true}}) {
      ASSERT_EQ(d4append_start(ts), 0);
      // The record buffer is blanked first, so every field not set below is empty rather than left
      // over from the previous row.
      d4blank(ts);
      SetIssueFieldText(ts, "id", r.id);
      SetIssueFieldText(ts, "status", r.status);
      SetIssueFieldText(ts, "type", r.type);
      SetIssueFieldText(ts, "priority", r.priority);
      SetIssueFieldText(ts, "assignedto", r.assignee);
      SetIssueFieldText(ts, "dueon", "2026-12-24");
      ASSERT_EQ(d4append(ts), 0);
      // The record just appended is marked deleted; list must skip it, which leaves three rows.
      if (r.deleted) d4delete(ts);
    }
    // The table is closed before ListCommand opens the same files.
    d4close(ts);
  }
  app::ListOptions list;
  list.base = base;
  list.user = "jdoe";
  const Json::Value all = ListJson(list);
  ASSERT_EQ(all.size(), 3u);  // the deleted record is not listed
  struct Expect {
    const char* status;
    const char* type;
    const char* priority;
    const char* assignee;
  };
  const Expect expected[] = {{"Completed", "None", "High", "None"},
                             {"Not Started", "Multiple", "Low", "12 (Group)"},
                             {"Waiting On Someone", "Client Issue", "Normal", "gone"}};  // unknown type: first type
  // The expected rows are indexed in append order, so this relies on list returning the records in
  // that order.
  for (Json::ArrayIndex i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]["status"].asString(), expected[i].status);
    EXPECT_EQ(all[i]["type"].asString(), expected[i].type);
    EXPECT_EQ(all[i]["priority"].asString(), expected[i].priority);
    EXPECT_EQ(all[i]["assignedto"].asString(), expected[i].assignee);
    EXPECT_FALSE(all[i]["dueon"].asString().empty());
  }

  // Issues By Type groups by type: blank (None) first, then Multiple, then single types.
  list.view = "type";
  list.format = "csv";
  const Outcome byType = RunCommand(app::ListCommand, list);
  ASSERT_EQ(byType.status, 0) << byType.err;
  // Everything before the first CRLF is the CSV heading; with the type view, the Type column comes
  // first.
  EXPECT_EQ(byType.out.substr(0, byType.out.find("\r\n")), "Type,Document,Number,Subject,Assigned To,Due On,Status");
  // Multiple (row 2) must come before the single type Client Issue (row 3).
  EXPECT_LT(byType.out.find("Multiple"), byType.out.find("Client Issue"));
}

TEST(ListCommand, ErrorsAreOneLineAndExitOne) {
  testing_support::TempDir dir;
  const std::string base = app_test::MakeClientFile(dir);
  struct Case {
    std::string view;
    std::optional<std::string> filter;
    std::string document;
    std::string base;
    const char* expected;
  };
  // The three filter cases are a trailing operator, a bare field name and an unknown field. The
  // others are an unknown view, a document view given a value that is not a document id, and a
  // base with no client file.
  const Case cases[] = {
      {"", std::string("status='C' &"), "", base, "Invalid Filter: "},
      {"", std::string("subject"), "", base, "Invalid Filter: "},
      {"", std::string("nosuchfield='x'"), "", base, "Invalid Filter: "},
      {"nope", std::nullopt, "", base, "no view 'nope'"},
      {"document", std::nullopt, "not-an-id", base, "not a document id"},
      {"", std::nullopt, "", dir.File("missing"), "no client file at"},
  };
  for (const Case& c : cases) {
    app::ListOptions list;
    list.base = c.base;
    list.view = c.view;
    list.filter = c.filter;
    list.document = c.document;
    const Outcome r = RunCommand(app::ListCommand, list);
    EXPECT_EQ(r.status, 1) << c.expected;
    // Every error starts with the program's name prefix at offset 0.
    EXPECT_EQ(r.err.find("papyrel-issues: "), 0u) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    // Exactly one newline: each error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(ListOptions, SortAndColumnStrings) {
  using Levels = std::vector<std::pair<std::string, int>>;
  // Pairs are name;direction. Names are lowercased ("DOCID" → "docid"), a missing direction
  // defaults to 1 ("status;" → 1), and a trailing ";" adds nothing.
  EXPECT_EQ(app::ParseSortString("dueon;1;DOCID;-1;"), (Levels{{"dueon", 1}, {"docid", -1}}));
  EXPECT_EQ(app::ParseSortString("type;1"), (Levels{{"type", 1}}));
  EXPECT_EQ(app::ParseSortString("status;"), (Levels{{"status", 1}}));
  EXPECT_TRUE(app::ParseSortString("").empty());
  // Empty entries between semicolons are dropped, so "id;;subject;" yields two columns.
  EXPECT_EQ(app::ParseColumnList("id;;subject;"), (std::vector<std::string>{"id", "subject"}));
}

}  // namespace
