/*
 * Tests CKXTaskCommandHandler against two fakes. FakeGrid is a TaskGridControl that keeps the view
 * texts applied, counts calls and reports set selections and read-only records. FakeHost is a
 * TaskGridHost that records each dialog, view and new-issue request as a string. The fixture puts
 * a personal view at index 5 in the frame's settings and two issues in a store table. The tests
 * then check that the handler's enabling, checking, writing and persisting follow the records, the
 * user and the frame's blocks.
 */
#include "window/task_command_handler.h"

#include <gtest/gtest.h>

#include <set>

#include "custom/views.h"
#include "host/settings_collection.h"
#include "store/issue_record.h"
#include "tests/store/issue_table.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "window/task_command_ids.h"
#include "window/task_grid_control.h"
#include "window/task_grid_host.h"

namespace {

using namespace task_commands;

class FakeGrid : public TaskGridControl {
 public:
  DATA4* table = nullptr;
  bool readOnly = false;
  std::set<long> readOnlyRecords;
  long current = 1;
  std::vector<long> selected{1};
  bool hasDocument = false;
  std::string filter, grouping, sort, columns;
  std::set<std::string> visible{"subject", "status"};
  int refreshes = 0, edits = 0, deletes = 0, finds = 0, typeReloads = 0;

  DATA4* IssueTable() const override { return table; }
  bool IsGridReadOnly() const override { return readOnly; }
  // A read-only grid makes every record read-only; otherwise only those listed are.
  bool IsRecordReadOnly(long r) const override { return readOnly || readOnlyRecords.count(r) != 0; }
  long CurrentRecord() const override { return current; }
  std::vector<long> SelectedRecords() const override { return selected; }
  bool CurrentLineHasDocument() const override { return hasDocument; }
  void OnEditto() override { ++edits; }
  void DeleteSelection() override { ++deletes; }
  void FindIssues() override { ++finds; }
  void RefreshData() override { ++refreshes; }
  void ApplyFilter(const std::string& f) override { filter = f; }
  std::string DataSetFilter() const override { return filter; }
  void ApplyGrouping(const std::string& g) override { grouping = g; }
  void ApplySort(const std::string& s) override { sort = s; }
  void ApplyColumns(const std::string& c) override { columns = c; }
  bool IsColumnVisible(const std::string& f) const override { return visible.count(f) != 0; }
  void ShowColumn(const std::string& f, bool show) override {
    if (show) visible.insert(f); else visible.erase(f);
  }
  bool HasCustomEnvironment() const override { return true; }
  void ReloadTypeList() override { ++typeReloads; }
};

class FakeHost : public TaskGridHost {
 public:
  std::string dialogAnswer;
  bool dialogOk = true;
  std::vector<std::string> calls;
  CODE4* GetCodeBase() const override { return nullptr; }
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }
  int NewTask(const std::string& client, bool modal, const std::string& object) override {
    calls.push_back("new " + client + " " + (modal ? "modal" : "modeless") + " [" + object + "]");
    return 0;
  }
  // Records the text the dialog opened with, and replaces it with dialogAnswer only when the
  // dialog is accepted.
  bool RunViewTextDialog(ViewTextDialog, std::string& value) override {
    calls.push_back("dialog on [" + value + "]");
    if (dialogOk) value = dialogAnswer;
    return dialogOk;
  }
  void EditView(int i, bool s) override { calls.push_back("edit view " + std::to_string(i) + (s ? " shared" : "")); }
  void ShowView(int i, bool, bool show) override { calls.push_back("show view " + std::to_string(i) + (show ? " on" : " off")); }
  bool CustomizeTypes() override { calls.push_back("types"); return true; }
  bool ShowHiddenView(int position) override { calls.push_back("show hidden " + std::to_string(position)); return true; }
};

class CommandHandlerTest : public testing::Test {
 protected:
  // The current user is "JDoe" while A1's creator is "jdoe", so ownership checks must ignore case.
  // A2 is bsmith's and assigned to bsmith.
  CommandHandlerTest() : window_(&frame) {
    frame.currentUser = "JDoe";
    host::CXMLValueCollection personal;
    const std::string path = personal.GetUniqueArrayElement("tasks/views", 5);
    personal.SetValue(path + "/id", "mine");
    personal.SetValue(path + "/filter", "status='N'");
    frame.personal = personal.GetDocument();
    store_test::AppendRecord(t.table, {{"kxguid", "G1"}, {"id", "A1"}, {"createdby", "jdoe"}, {"status", "N"}});
    store_test::AppendRecord(t.table, {{"kxguid", "G2"}, {"id", "A2"}, {"createdby", "bsmith"},
                                       {"assignedto", "bsmith"}, {"status", "N"}});
    grid.table = t.table;
  }
  // The view index picks which personal view element is read and written; -1 means the handler has
  // no view. The view texts start with filter status='N' and columns "subject;status;".
  CKXTaskCommandHandler Handler(int viewIndex) {
    return CKXTaskCommandHandler(grid, &host, "Acme Ltd", platform::Guid{}, viewIndex, false,
                                 {"status='N'", "", "", "subject;status;"});
  }
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow window_;
  store_test::IssueTable t;
  FakeGrid grid;
  FakeHost host;
};

// Complete is enabled because A1 may be completed, and unchecked because none of the selection is
// completed. Running it writes only A1 and refreshes the grid once. Selecting only bsmith's A2
// disables it, and so does the frame's customize block.
TEST_F(CommandHandlerTest, CompleteWorksOnTheSelectionAndShowsItsState) {
  auto handler = Handler(5);
  grid.selected = {1, 2};
  CommandState s = handler.OnUpdate(kComplete);
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.check, 0);
  ASSERT_TRUE(handler.OnCommand(kComplete));
  d4go(t.table, 1);
  EXPECT_EQ(GetIssueFieldText(t.table, "status"), "C");
  d4go(t.table, 2);
  EXPECT_EQ(GetIssueFieldText(t.table, "status"), "N");  // bsmith's
  EXPECT_EQ(grid.refreshes, 1);
  grid.selected = {1};
  EXPECT_EQ(handler.OnUpdate(kComplete).check, 1);
  grid.selected = {2};
  EXPECT_FALSE(handler.OnUpdate(kComplete).enabled);
  frame.customizeBlocked = true;
  grid.selected = {1};
  EXPECT_FALSE(handler.OnUpdate(kComplete).enabled);
}

// The Everyone issue may be completed, but writing the current user's name fails. The message
// lists the issue number with the cause, and the status stays N.
TEST_F(CommandHandlerTest, CompleteSaysWhichIssuesItCouldNotWrite) {
  testing_support::ScopedRecordingServices services;
  store_test::AppendRecord(t.table, {{"kxguid", "G3"}, {"id", "E1"}, {"createdby", "bsmith"},
                                     {"assignedto", "AERq8FuI0H2LWHLNo6P8yi"}, {"status", "N"}});  // Everyone's
  frame.currentUser = "Жанна";  // a name the table's code page cannot hold
  auto handler = Handler(5);
  grid.selected = {3};
  ASSERT_TRUE(handler.OnCommand(kComplete));
  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("This issue was not changed:\n\nE1: the record could not be written: ", 0), 0u)
      << boxes[0].text;
  d4go(t.table, 3);
  EXPECT_EQ(GetIssueFieldText(t.table, "status"), "N");
}

// The dialog opens on the current filter. The handler keeps and saves the text as typed, while the
// grid gets the form expanded for the user.
TEST_F(CommandHandlerTest, SetFilterStoresTheViewAndExpandsForTheUser) {
  auto handler = Handler(5);
  host.dialogAnswer = "assignedto='XME'";
  ASSERT_TRUE(handler.OnCommand(kSetFilter));
  EXPECT_EQ(host.calls.at(0), "dialog on [status='N']");
  EXPECT_EQ(handler.Texts().filter, "assignedto='XME'");
  EXPECT_EQ(grid.filter, "isassigned('jdoe',assignedto)");
  host::CXMLValueCollection personal;
  personal.SetDocument(frame.personal);
  EXPECT_EQ(personal.GetValue(custom::ViewElementPath(5) + "/filter"), "assignedto='XME'");

  // Cancelling the sort dialog leaves the grid's sort untouched.
  host.dialogOk = false;  // Cancel changes nothing
  handler.OnCommand(kSetSort);
  EXPECT_EQ(grid.sort, "");
  host.dialogOk = true;
  host.dialogAnswer = "dueon;-1;";
  handler.OnCommand(kSetSort);
  EXPECT_EQ(grid.sort, "dueon;-1;");
}

// With view index -1 the view commands do nothing. New Issue passes the bound object's GUID as
// base64 and opens the editor modeless; when the frame blocks new issues, both update and command
// refuse.
TEST_F(CommandHandlerTest, ViewCommandsNeedAViewAndNewIssueNeedsAnUnlockedGrid) {
  auto outside = Handler(-1);
  outside.OnCommand(kEditView);
  outside.OnCommand(kHideView);
  EXPECT_TRUE(host.calls.empty());
  auto inside = Handler(5);
  inside.OnCommand(kHideView);
  EXPECT_EQ(host.calls, std::vector<std::string>{"show view 5 off"});

  host.calls.clear();
  CKXTaskCommandHandler bound(grid, &host, "Acme", platform::Guid{{1, 2, 3}}, -1, false, {});
  bound.OnCommand(kNewIssue);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0], "new Acme modeless [" + platform::GUIDtoBase64A(platform::Guid{{1, 2, 3}}) + "]");
  frame.newIssueBlocked = true;
  EXPECT_FALSE(bound.OnUpdate(kNewIssue).enabled);
  bound.OnCommand(kNewIssue);
  EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(CommandHandlerTest, ShowColumnsTogglesAndChecks) {
  auto handler = Handler(5);
  // 57384 is the show-column command for subject; its check mirrors the grid's visibility, and
  // running it toggles it.
  EXPECT_EQ(handler.OnUpdate(57384).check, 1);  // subject
  handler.OnCommand(57384);
  EXPECT_FALSE(grid.IsColumnVisible("subject"));
  EXPECT_EQ(handler.OnUpdate(57384).check, 0);
  handler.OnCommand(57409);
  EXPECT_TRUE(grid.IsColumnVisible("id"));
  EXPECT_FALSE(CKXTaskCommandHandler::Handles(57377));  // kxguid is never offered
  // kShowViewFirst plus n asks the host to show the hidden view at position n.
  handler.OnCommand(kShowViewFirst + 2);
  EXPECT_EQ(host.calls.back(), "show hidden 2");
  handler.OnCommand(kCustomizeTypes);
  EXPECT_EQ(grid.typeReloads, 1);
}

// Delete is enabled when at least one selected record is writable. A read-only grid blocks it, and
// with no current record Edit and Send are disabled.
TEST_F(CommandHandlerTest, DeleteAndEditFollowTheRows) {
  auto handler = Handler(5);
  grid.selected = {2};
  grid.readOnlyRecords = {2};
  EXPECT_FALSE(handler.OnUpdate(kDeleteIssue).enabled);
  grid.selected = {1, 2};
  EXPECT_TRUE(handler.OnUpdate(kDeleteIssue).enabled);
  handler.OnCommand(kDeleteIssue);
  EXPECT_EQ(grid.deletes, 1);
  grid.readOnly = true;
  handler.OnCommand(kDeleteIssue);
  EXPECT_EQ(grid.deletes, 1);
  grid.current = -1;
  EXPECT_FALSE(handler.OnUpdate(kEditIssue).enabled);
  EXPECT_FALSE(handler.OnUpdate(kSendAsEmail).enabled);
}

}  // namespace
