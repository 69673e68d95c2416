#pragma once
// A client file for the editor tests: the host's own issue and document
// tables in a temporary folder (aliases TS and SH), a host frame with an issue
// type catalogue and three users, the user map built from it, the clock
// fixed, and an owner that plays the Issues window's side (registry, grid).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/task_edit.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/client_file_schema.h"
#include "store/issue_record.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "users/user_directory.h"
#include "xbase/codebase/codebase.h"

namespace edit_test {

using FieldValues = std::map<std::string, std::string>;

// The catalogue: RN (rolls forward; its retain box is locked), CN (retained, hides Description for
// existing and new issues), PT (hides Reminder, Status, Priority and the
// roll-forward boxes for existing issues, Priority for new ones), and the None type's flags.
inline const char* kCatalogue =
    "<settings><tasks>"
    "<types>"
    "<e i=\"1\"><id>RN</id><name>Review Note</name><rollforward>true</rollforward><allowchangecleanup>false</allowchangecleanup></e>"
    "<e i=\"2\"><id>CN</id><name>Coaching Note</name><archive>true</archive>"
    "<showDescriptionEdit>false</showDescriptionEdit><showDescriptionNew>false</showDescriptionNew></e>"
    "<e i=\"3\"><id>PT</id><name>Partner</name><showReminderEdit>false</showReminderEdit>"
    "<showStatusEdit>false</showStatusEdit><showPriorityEdit>false</showPriorityEdit>"
    "<showCleanupRollForwardEdit>false</showCleanupRollForwardEdit><showPriorityNew>false</showPriorityNew></e>"
    "</types>"
    "<typenone><rollforward>false</rollforward></typenone>"
    "</tasks></settings>";

class Owner : public TaskEditOwner {
 public:
  std::vector<std::string> newTasks;
  std::vector<CKXTaskEdit*> removed;
  std::vector<std::pair<std::string, std::string>> moves;
  std::map<std::string, std::unique_ptr<CKXTaskEdit>> registry;

  void HandleOnNewTask(const std::string& issueId, bool) override { newTasks.push_back(issueId); }
  void RemoveEdit(CKXTaskEdit* editor) override {
    removed.push_back(editor);
    for (auto it = registry.begin(); it != registry.end(); ++it)
      if (it->second.get() == editor) {
        registry.erase(it);
        return;
      }
  }
  void EditorMoved(CKXTaskEdit*, const std::string& from, const std::string& to) override { moves.emplace_back(from, to); }
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }
  int OnNewUser(std::string&, std::string&) override { return 0; }
};

class EditorTest : public ::testing::Test {
 public:
  void SetUp() override {
    frame.currentUser = "jdoe";
    frame.users = {{"jdoe", "Jane Doe"}, {"bsmith", "Bob Smith"}, {"kwong", "Kim Wong"}};
    frame.displayNames = frame.users;
    frame.shared = platform::XmlDocument::Parse(kCatalogue);
    ASSERT_EQ(app::CreateClientFileTables(code, base), "");
    issues = d4open(&code, (base + "ts.dbf").c_str());
    documents = d4open(&code, (base + "sh.dbf").c_str());
    ASSERT_NE(issues, nullptr);
    d4alias_set(issues, "TS");
    d4alias_set(documents, "SH");
    UserDirectory::Process().Populate();
  }
  void TearDown() override { UserDirectory::Process().ForgetMap(); }

  // Appends an issue (kxguid "G" + number unless given) and returns its record number.
  long AddIssue(FieldValues values) {
    if (!values.count("kxguid")) values["kxguid"] = "G" + values["id"];
    EXPECT_EQ(d4append_start(issues, 0), 0);
    d4blank(issues);
    for (const auto& [name, text] : values) {
      FIELD4* field = d4field(issues, name.c_str());
      EXPECT_NE(field, nullptr) << name;
      if (f4type(field) == 'M') f4memo_assign(field, text); else f4assign(field, text);
    }
    EXPECT_EQ(d4append(issues), 0);
    return d4recno(issues);
  }
  // Replaces bytes in the issue table's file (a value this engine would not
  // write) and opens the table again.
  void ReplaceInTable(const std::string& from, const std::string& to) {
    d4close(issues);
    const std::string path = base + "ts.dbf";
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    issues = d4open(&code, path.c_str());
    ASSERT_NE(issues, nullptr);
    d4alias_set(issues, "TS");
  }
  // A field of the record with this kxguid, trimmed.
  std::string Field(const std::string& kxguid, const std::string& name) {
    TAG4* previous = d4tag_selected(issues);
    d4tag_select(issues, d4tag(issues, "T1"));
    std::string text;
    if (d4seek(issues, kxguid.c_str()) == 0) text = GetIssueFieldText(issues, name);
    d4tag_select(issues, previous);
    return text;
  }
  // Every field of the record, for comparing before and after.
  std::string Record(const std::string& kxguid) {
    std::string all;
    for (int j = 1; j <= d4num_fields(issues); ++j) all += Field(kxguid, f4name(d4field_j(issues, j))) + "|";
    return all;
  }

  std::unique_ptr<CKXTaskEdit> Open(long record, TaskEditParameters extra = {}) {
    extra.manager = extra.manager ? extra.manager : &owner;
    extra.table = issues;
    extra.record = record;
    extra.existing = record > 0;
    extra.currentUser = frame.currentUser;
    auto editor = std::make_unique<CKXTaskEdit>(std::move(extra));
    EXPECT_TRUE(editor->OnInitDialog());
    return editor;
  }
  std::unique_ptr<CKXTaskEdit> OpenNew(TaskEditParameters extra = {}) {
    auto editor = Open(-1, std::move(extra));
    editor->SetTaskID("NEWISSUE00000000000001");
    return editor;
  }

  testing_support::TempDir dir;
  const std::string base = dir.File("acme");
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow main{&frame};
  testing_support::ScopedRecordingServices services;
  platform::ScopedClock clock{platform::OleFromYmdHms(2026, 3, 2, 10, 0, 5)};
  CODE4 code;
  DATA4* issues = nullptr;
  DATA4* documents = nullptr;
  Owner owner;
};

}  // namespace edit_test
