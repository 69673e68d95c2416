// The editor's save against what the issue table holds or can take: a
// proposed number another issue took meanwhile (live or deleted) gives way to
// the next one, and text the code page cannot hold or a full disk is a
// message with the issue left as it was, never an abort.

#include <filesystem>

#include "edit/task_edit.h"
#include "tests/edit/editor_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace task_edit;
using edit_test::EditorTest;
using edit_test::FieldValues;

FieldValues Issue(const std::string& number, const std::string& kxguid) {
  return {{"kxguid", kxguid}, {"id", number}, {"subject", "Issue " + number}, {"createdby", "jdoe"},
          {"assignedto", "jdoe"}, {"status", "N"}, {"priority", "1"}, {"percent", "0"}};
}

TEST_F(EditorTest, AProposedNumberTakenMeanwhileGivesWayToTheNextOne) {
  struct Case {
    const char* name;
    bool deleteIt;  // the issue that took the number is deleted again
  };
  AddIssue(Issue("7", "SEVEN00000000000000000"));
  int n = 0;
  for (const Case c : {Case{"taken by a live issue", false}, Case{"taken by a deleted issue", true}}) {
    SCOPED_TRACE(c.name);
    services.calls.clear();
    auto editor = OpenNew();
    const std::string proposed = editor->Control(kNumber).text;
    // Someone else saves an issue with the proposed number first.
    const long other = AddIssue(Issue(proposed, "OTHER0000000000000000" + std::to_string(++n)));
    if (c.deleteIt) {
      d4go(issues, other);
      d4delete(issues);
      d4flush(issues);
    }
    const std::string mine = "MINE00000000000000000" + std::to_string(n);
    editor->SetTaskID(mine);
    editor->SetText(kSubject, "Mine");
    ASSERT_EQ(editor->SaveCurrentIssue(), 0) << (services.calls.empty() ? "" : services.calls[0].text);
    EXPECT_EQ(Field(mine, "id"), std::to_string(std::stoi(proposed) + 1));
    EXPECT_EQ(editor->Control(kNumber).text, Field(mine, "id"));
    EXPECT_TRUE(services.calls.empty()) << services.calls[0].text;
  }
}

TEST_F(EditorTest, AStorageErrorIsAMessageAndLeavesTheIssueAsItWas) {
  const std::string id = "QUJDREVGR0hJSktMTU5PUA";
  const long record = AddIssue(Issue("1", id));
  const std::string before = Record(id);
  const std::string memo = base + "ts.fpt";
  struct Case {
    const char* name;
    std::string subject, description;
    std::string message;
    bool fullDisk;
  };
  const Case cases[] = {
      {"a subject outside the code page", "sigma \xCE\xA3", "",
       "the subject holds a character the client file's code page cannot store: '\xCE\xA3'", false},
      {"a full disk", "changed", std::string(6000, 'x'), "The issue was not saved: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.calls.clear();
    auto editor = Open(record);
    editor->SetText(kSubject, c.subject);
    if (!c.description.empty()) editor->SetText(kDescription, c.description);
    int result = 0;
    if (c.fullDisk) {
      testing_support::FileSizeLimit limit(std::filesystem::file_size(memo));
      result = editor->SaveCurrentIssue();
    } else {
      result = editor->SaveCurrentIssue();
    }
    EXPECT_EQ(result, 2);
    ASSERT_FALSE(services.calls.empty());
    EXPECT_NE(services.calls[0].text.find(c.message), std::string::npos) << services.calls[0].text;
    editor.reset();
    // Opened again, as the next program would find it.
    d4close(issues);
    issues = d4open(&code, (base + "ts.dbf").c_str());
    ASSERT_NE(issues, nullptr);
    d4alias_set(issues, "TS");
    EXPECT_EQ(Record(id), before);
  }
}

}  // namespace
