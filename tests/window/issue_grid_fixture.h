#pragma once
// A client file for the issue grid tests (models and widgets): the issue and
// document tables under their aliases "TS" and "SH", two issue types, two
// documents, and five issues. jdoe is signed in without the general rights:
//   A1 jdoe's, not started, on document "A1 Bank reconciliation", type RN
//   A2 jdoe's, completed
//   A3 jdoe's, in progress, with a reminder an hour ago
//   B1 bsmith's, assigned to bsmith
//   B2 bsmith's, assigned to Everyone
// Record n is the n-th of these. RN does not let issues overwrite Roll Forward.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/settings_collection.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/client_file_schema.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "window/task_grid_host.h"
#include "xbase/codebase/codebase.h"

namespace grid_test {

inline constexpr const char* kBankDocument = "RG9jdW1lbnRPbmVfX19fXw";
inline constexpr const char* kEveryone = "AERq8FuI0H2LWHLNo6P8yi";

// The Issues window around the grid: records what the grid asks of it.
class RecordingWindow : public TaskGridHost {
 public:
  explicit RecordingWindow(CODE4* session) : session_(session) {}
  CODE4* GetCodeBase() const override { return session_; }
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }
  int NewTask(const std::string& client, bool, const std::string& object) override {
    newTasks.push_back(client + "|" + object);
    return 0;
  }
  void EditTask(const std::string&, long record, const std::vector<std::string>* ids, int position) override {
    editedRecord = record;
    editList = ids ? *ids : std::vector<std::string>{};
    editPosition = position;
  }
  void FollowIssueLink(long record) override { followedLinks.push_back(record); }

  std::vector<std::string> newTasks;
  long editedRecord = -1;
  std::vector<std::string> editList;
  int editPosition = -2;
  std::vector<long> followedLinks;

 private:
  CODE4* session_;
};

inline void Append(DATA4* table, const std::map<std::string, std::string>& values) {
  ASSERT_EQ(d4append_start(table, 0), 0);
  d4blank(table);
  for (const auto& [name, text] : values) {
    FIELD4* field = d4field(table, name.c_str());
    ASSERT_NE(field, nullptr) << name;
    if (f4type(field) == 'M') f4memo_assign(field, text);
    else f4assign(field, text);
  }
  ASSERT_EQ(d4append(table), 0) << d4code(table)->errorText;
}

class IssueGridFile {
 public:
  IssueGridFile() : frameScope_(&frame) {
    frame.currentUser = "jdoe";
    frame.displayNames = {{"jdoe", "Jane Doe"}, {"bsmith", "Bob Smith"}};
    host::CXMLValueCollection catalogue;
    for (auto [id, name, allowRoll] : {std::tuple{"RN", "Review Note", false}, {"CI", "Client Issue", true}}) {
      const std::string path = catalogue.GetUniqueArrayElement("tasks/types", -1);
      catalogue.SetValue(path + "/id", id);
      catalogue.SetValue(path + "/name", name);
      catalogue.SetBooleanValue(path + "/allowchangerollforward", allowRoll);
    }
    frame.shared = catalogue.GetDocument();

    EXPECT_EQ(app::CreateClientFileTables(code, base), "");
    issues = d4open(&code, (base + "ts.dbf").c_str());
    documents = d4open(&code, (base + "sh.dbf").c_str());
    d4alias_set(issues, "TS");
    d4alias_set(documents, "SH");
    Append(documents, {{"kxguid", kBankDocument}, {"schedule", "A1"}, {"sch_desc", "Bank reconciliation"}});
    Append(documents, {{"kxguid", "RG9jdW1lbnRUd29fX19fXw"}, {"schedule", "E5"}, {"sch_desc", "Accounts payable"}});

    const std::string hourAgo = platform::DateTimeToStringA(platform::NowUtc() - 1.0 / 24, 0);
    AddIssue("A1", "jdoe", "bsmith", "N", {{"docid", kBankDocument}, {"type", "RN"}, {"subject", "Reconcile the bank"}});
    AddIssue("A2", "jdoe", "bsmith", "C", {{"subject", "Count the inventory"}, {"percent", "100"}});
    AddIssue("A3", "jdoe", "bsmith", "I", {{"subject", "Chase the confirmations"}, {"reminder", hourAgo}});
    AddIssue("B1", "bsmith", "bsmith", "N", {{"subject", "Recalculate the accrual"}});
    AddIssue("B2", "bsmith", kEveryone, "N", {{"subject", "Review the payroll"}});
  }

  void AddIssue(const std::string& id, const std::string& creator, const std::string& assignee,
                const std::string& status, std::map<std::string, std::string> more = {}) {
    more["kxguid"] = "GUID" + id + std::string(22 - 4 - id.size(), 'x');
    more["id"] = id;
    more["createdby"] = creator;
    more["assignedto"] = assignee;
    more["status"] = status;
    more.emplace("percent", "10");
    more["cleared"] = "F";
    more["priority"] = "1";
    Append(issues, more);
  }

  std::string Field(long record, const char* name) {
    d4go(issues, record);
    std::string text = f4trmstr(d4field(issues, name));
    return text;
  }

  testing_support::TempDir dir;
  const std::string base = dir.File("acme");
  testing_support::FakeFrame frame;
  CODE4 code;
  DATA4* issues = nullptr;
  DATA4* documents = nullptr;

 private:
  testing_support::ScopedMainWindow frameScope_;
};

}  // namespace grid_test
