// The stand-in host's scripting library loaded into the test process, as the
// host loads it at start, and the module's raiser finding it there.

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/scripting/scripting_loader.h"
#include "events/issue_events.h"
#include "store/codebase_rowset.h"
#include "tests/events/client_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using events_test::ClientFile;

// kxguid of the issue each test stores, and the identifier that events and the pending deletion
// report.
const char* const kIssueGuid = "QUJDREVGR0hJSktMTU5PUA";

// Reads one JSON value per line. A missing file gives an empty vector. A line that fails to parse
// records a test failure but is still appended, so line counts stay comparable.
std::vector<Json::Value> ReadJsonLines(const std::string& path) {
  std::vector<Json::Value> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    Json::Value value;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::istringstream text(line);
    EXPECT_TRUE(Json::parseFromStream(builder, text, &value, &errors)) << line << ": " << errors;
    lines.push_back(value);
  }
  return lines;
}

// A missing file gives an empty string, because the stream fails and copies nothing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScriptingLibraryTest : public ::testing::Test {
 protected:
  // The library is loaded once for the whole suite. If loading fails, every SetUp fails on the
  // empty optional instead of touching a missing library.
  static void SetUpTestSuite() {
    std::string error;
    loaded_ = app::LoadedScripting::Load(PAPYREL_SCRIPTING_LIBRARY, error);
    ASSERT_TRUE(loaded_.has_value()) << error;
  }

  // Each test points the shared library at its own client file. It stores a document and a "--"
  // issue listing RN and CN, so events carry "RN,CN" and "B-100".
  void SetUp() override {
    ASSERT_TRUE(loaded_.has_value());
    loaded_->SetClientFile(file.base);
    // Generous: these tests are about what scripts receive, not how fast they start.
    loaded_->SetTimeLimit(120000);
    file.AddDocument("RG9jdW1lbnRPbmVfX19fXw", "B-100");
    events_test::FieldValues issue = events_test::FullIssue();
    issue["type"] = "--";
    issue["exinfo"] = events_test::ExinfoWithTypes({"RN", "CN"});
    file.AddIssue(issue);
  }

  // The library object is static, so its client file and time limit are reset to keep one test's
  // settings out of the next.
  void TearDown() override {
    if (!loaded_) return;
    loaded_->SetClientFile("");
    loaded_->SetTimeLimit(0);
  }

  // The event log lies beside the client file, named from the same base.
  std::string LogPath() const { return file.base + "events.jsonl"; }
  fs::path ScriptsFolder() const { return file.dir.path() / "scripts"; }

  // Writes an event script with this text and mode.
  fs::path WriteScript(const std::string& name, const std::string& text, mode_t mode = 0755) const {
    fs::create_directories(ScriptsFolder());
    const fs::path path = ScriptsFolder() / name;
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
  }

  // Raises event 37 through the default library for the stored issue.
  bool RaiseChanged() {
    return events::RaiseIssueEvent(events::kIssueChangedEvent, file.issues, kIssueGuid, " JD-004 ");
  }

  static std::optional<app::LoadedScripting> loaded_;
  ClientFile file;
};

std::optional<app::LoadedScripting> ScriptingLibraryTest::loaded_;

TEST_F(ScriptingLibraryTest, EachEventIsLoggedWithTheIssuesFields) {
  // One event is raised from the table, one from a rowset on alias "TS", and one deletion follows.
  // That gives three log lines with events 36, 37 and 38 in order.
  EXPECT_TRUE(events::RaiseIssueEvent(events::kIssueCreatedEvent, file.issues, kIssueGuid, "JD-004"));
  CodeBaseRowset::Rowset rowset(&file.code, "TS");
  ASSERT_TRUE(rowset.MoveFirst());
  EXPECT_TRUE(events::RaiseIssueEvent(events::kIssueChangedEvent, rowset, kIssueGuid, "JD-004"));

  // Prepare captures the identifier and number while the record is still readable. Commit raises
  // the deletion after d4delete and then no longer holds an event.
  events::PendingIssueDeletion pending;
  ASSERT_TRUE(pending.Prepare(file.issues));
  EXPECT_EQ(pending.Identifier(), kIssueGuid);
  EXPECT_EQ(pending.Number(), "JD-004");
  d4delete(file.issues);
  EXPECT_TRUE(pending.Commit());
  EXPECT_FALSE(pending.HasEvent());

  const std::vector<Json::Value> lines = ReadJsonLines(LogPath());
  ASSERT_EQ(lines.size(), 3u);
  const std::pair<int, const char*> expected[] = {{36, "issue-created"}, {37, "issue-changed"}, {38, "issue-deleted"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Json::Value& line = lines[i];
    SCOPED_TRACE(line.toStyledString());
    EXPECT_EQ(line["event"].asInt(), expected[i].first);
    EXPECT_EQ(line["name"].asString(), expected[i].second);
    // The time is expected to parse as an ISO 8601 UTC text.
    EXPECT_TRUE(platform::OleFromIso8601Utc(line["time"].asString()).has_value());
    EXPECT_EQ(line["identifier"].asString(), kIssueGuid);
    EXPECT_EQ(line["number"].asString(), "JD-004");

    const Json::Value& issue = line["issue"];
    EXPECT_EQ(issue["kxguid"].asString(), kIssueGuid);
    EXPECT_EQ(issue["type"].asString(), "RN,CN");
    EXPECT_EQ(issue["document"].asString(), "B-100");
    EXPECT_EQ(issue["assignedto"].asString(), "EVqnEUD7E2pPP3LnKPw4eF");
    EXPECT_EQ(issue["assignedtoName"].asString(), "None");
    EXPECT_EQ(issue["createdbyName"].asString(), "Jane Doe");
    EXPECT_EQ(issue["desc"].asString(), "Accruals are off by 10.\n");
    EXPECT_EQ(issue["statusNumber"].asInt(), 2);
    EXPECT_EQ(issue["priorityNumber"].asInt(), 2);
    EXPECT_EQ(issue["percent"].asInt(), 40);
    // The record's roll value of -1 appears in the JSON as true.
    EXPECT_TRUE(issue["roll"].asBool());
    EXPECT_FALSE(issue["archive"].asBool());
    EXPECT_EQ(issue["createdon"].asString(), "2026-03-01T09:30:00Z");
    // A blank reminder is written as null rather than 0.
    EXPECT_TRUE(issue["reminder"].isNull());
  }
}

TEST_F(ScriptingLibraryTest, NoIssueNoEventObject) {
  platform::Variant result;
  // No event object is made for a null table, a table at EOF, or a rowset at EOF, and result stays
  // empty throughout.
  EXPECT_FALSE(events::MakeIssueEventObject(nullptr, result));
  ASSERT_EQ(d4go_eof(file.issues), r4eof);
  EXPECT_FALSE(events::MakeIssueEventObject(file.issues, result));
  CodeBaseRowset::Rowset rowset(&file.code, "TS");
  rowset.MoveToEOF();
  EXPECT_FALSE(events::MakeIssueEventObject(rowset, result));
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_FALSE(events::PendingIssueDeletion().Prepare(nullptr));

  ASSERT_TRUE(rowset.MoveFirst());
  EXPECT_TRUE(events::MakeIssueEventObject(rowset, result));
  EXPECT_EQ(result.vt(), platform::VT_DISPATCH);
}

TEST_F(ScriptingLibraryTest, AnAbortedDeletionRaisesNothing) {
  events::PendingIssueDeletion pending;
  ASSERT_TRUE(pending.Prepare(file.issues));
  // Abort drops the captured event, so Commit raises nothing and no log file is created.
  pending.Abort();
  EXPECT_FALSE(pending.HasEvent());
  EXPECT_FALSE(pending.Commit());
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(ScriptingLibraryTest, TheEventsScriptGetsTheEventOnItsInput) {
  // The scripts write to "../", which the test reads from the temporary folder. Each script is
  // named after its event.
  WriteScript("issue-changed", "#!/bin/sh\ncat > ../received.json\n");
  WriteScript("issue-created", "#!/bin/sh\ntouch ../created-ran\n");
  ASSERT_TRUE(RaiseChanged());

  const std::vector<Json::Value> logged = ReadJsonLines(LogPath());
  ASSERT_EQ(logged.size(), 1u);  // a script that succeeds adds nothing to the log
  const std::vector<Json::Value> received = ReadJsonLines((file.dir.path() / "received.json").string());
  ASSERT_EQ(received.size(), 1u);
  // The script's input must equal the logged event line exactly.
  EXPECT_EQ(received[0], logged[0]);
  EXPECT_FALSE(fs::exists(file.dir.path() / "created-ran"));  // only the event's own script runs
}

TEST_F(ScriptingLibraryTest, AScriptThatFailsOrMayNotRunIsLogged) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char* result;
    const char* reasonPart;
  };
  const fs::path outside = file.dir.path() / "outside.sh";
  // Each case sets up one bad "issue-changed" entry and expects a result word and part of the
  // reason. The first case's empty part matches any reason.
  const Case cases[] = {
      {"exits with 3", [&] { WriteScript("issue-changed", "#!/bin/sh\necho bad thing >&2\nexit 3\n"); },
       "failed", ""},
      {"not executable", [&] { WriteScript("issue-changed", "#!/bin/sh\nexit 0\n", 0644); }, "refused",
       "not executable"},
      {"links outside the folder",
       [&] {
         std::ofstream(outside) << "#!/bin/sh\ntouch ../outside-ran\n";
         chmod(outside.c_str(), 0755);
         fs::create_directories(ScriptsFolder());
         // The symlink points to an executable outside the scripts folder. It must be refused, and
         // "outside-ran" must never appear.
         fs::create_symlink(outside, ScriptsFolder() / "issue-changed");
       },
       "refused", "outside the scripts folder"},
      {"is a folder", [&] { fs::create_directories(ScriptsFolder() / "issue-changed"); }, "refused",
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder and log are cleared so each case starts from nothing.
    fs::remove_all(ScriptsFolder());
    fs::remove(LogPath());
    c.setUp();
    EXPECT_TRUE(RaiseChanged());
    const std::vector<Json::Value> lines = ReadJsonLines(LogPath());
    // The first line is the event itself, and the second is the failure record.
    ASSERT_EQ(lines.size(), 2u);
    const Json::Value& failure = lines[1];
    EXPECT_EQ(failure["result"].asString(), c.result);
    EXPECT_EQ(failure["event"].asInt(), 37);
    EXPECT_EQ(failure["identifier"].asString(), kIssueGuid);
    EXPECT_NE(failure["reason"].asString().find(c.reasonPart), std::string::npos) << failure["reason"];
    EXPECT_FALSE(fs::exists(file.dir.path() / "outside-ran"));
  }
  // The failing script's exit status and what it wrote.
  fs::remove_all(ScriptsFolder());
  fs::remove(LogPath());
  // The first case is rerun to check the exit status and that stderr was captured.
  cases[0].setUp();
  RaiseChanged();
  const Json::Value failure = ReadJsonLines(LogPath()).at(1);
  EXPECT_EQ(failure["exitStatus"].asInt(), 3);
  EXPECT_EQ(failure["output"].asString(), "bad thing\n");
}

// Polls /proc/<pid>/stat up to 200 times, 10 ms apart. The process counts as gone once the file is
// unreadable or its state is Z. The state is read two characters after the last ")", because the
// command name in parentheses may itself hold ")" or spaces.
bool ProcessGone(pid_t pid) {
  // Killed processes may linger as zombies of whoever adopted them.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(ScriptingLibraryTest, AScriptOverItsTimeLimitIsKilledWithWhatItStarted) {
  // The 300 ms limit is far below the script's sleep of 60. The script writes its background
  // child's pid first, so the test can check that the child was killed too.
  loaded_->SetTimeLimit(300);
  WriteScript("issue-changed", "#!/bin/sh\nsleep 60 &\necho $! > ../child.pid\nwait\n");
  ASSERT_TRUE(RaiseChanged());

  const std::vector<Json::Value> lines = ReadJsonLines(LogPath());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["result"].asString(), "timed out");
  const pid_t child = std::stoi(ReadFile(file.dir.path() / "child.pid"));
  EXPECT_TRUE(ProcessGone(child));
}

// Without a client file, neither the log is written nor the script run.
TEST_F(ScriptingLibraryTest, WithoutAClientFileNothingIsWritten) {
  loaded_->SetClientFile("");
  WriteScript("issue-changed", "#!/bin/sh\ntouch ../ran\n");
  RaiseChanged();
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_FALSE(fs::exists(file.dir.path() / "ran"));
}

TEST_F(ScriptingLibraryTest, TheDocumentedExampleScriptNotesCompletedIssues) {
  // The example script is found relative to PAPYREL_FIXTURES.
  const fs::path example = fs::path(PAPYREL_FIXTURES) / ".." / ".." / "docs" / "examples" / "issue-changed.sh";
  WriteScript("issue-changed", ReadFile(example));
  // Status and completeby are changed on the current record before raising. The frame maps
  // "bsmith" to "Bob Smith", which the script writes out.
  ASSERT_EQ(f4assign(d4field(file.issues, "status"), "C"), 0);
  ASSERT_EQ(f4assign(d4field(file.issues, "completeby"), "bsmith"), 0);
  ASSERT_TRUE(RaiseChanged());

  EXPECT_EQ(ReadJsonLines(LogPath()).size(), 1u);  // it succeeded
  const std::string noted = ReadFile(file.dir.path() / "completed-issues.txt");
  EXPECT_NE(noted.find("\tJD-004\tCheck the accruals\tBob Smith\n"), std::string::npos) << noted;
}

// Once found, the library is kept, so a third call adds no lookup. This contrasts with a library
// that is never found, which is searched for on each call.
TEST_F(ScriptingLibraryTest, TheModuleFindsTheLoadedLibraryOnceAndKeepsIt) {
  events::ScriptingLibrary library(events::kScriptingLibraryName);
  ASSERT_NE(library.CreateEventIssue(), nullptr);
  ASSERT_NE(library.ExecuteEventScript(), nullptr);
  library.CreateEventIssue();
  EXPECT_EQ(library.Lookups(), 1);
}

TEST_F(ScriptingLibraryTest, CreateEventIssueRefusesARecordOfAnotherSize) {
  events::CreateEventIssueFn create = events::ScriptingLibrary::Module().CreateEventIssue();
  ASSERT_NE(create, nullptr);
  events::IssueEventRecord record;
  std::shared_ptr<platform::IDispatch> object;
  // A default-made record is accepted, returns 0 and yields an object. A size of 140 or a null
  // record gives a negative result and leaves the object null.
  EXPECT_EQ(create(&record, &object), 0);
  EXPECT_NE(object, nullptr);
  record.size = 140;
  EXPECT_LT(create(&record, &object), 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_LT(create(nullptr, &object), 0);
}

}  // namespace
