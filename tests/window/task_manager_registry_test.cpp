/*
 * Drives the task manager's registry of open issue editors through a fake editor factory, checking
 * when editors are created, focused, cascaded, cancelled, closed and deleted. FakeEditors gives
 * each FakeEditor an EditorLog that the test shares, so a test can still read what an editor was
 * asked after the manager has destroyed it. Before each test the fixture creates a client file
 * table under the alias TS holding three issues, then points a new manager at its code base and at
 * the fake factory. TearDown destroys the manager before it forgets the process-wide user map.
 */
#include <gtest/gtest.h>

#include "store/client_file_schema.h"
#include "store/issue_record.h"
#include "tests/support/fake_frame.h"
#include "tests/support/temp_dir.h"
#include "window/task_manager.h"
#include "xbase/codebase/codebase.h"

namespace {

using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;

// What each editor was asked, shared with the test after the manager deleted it.
struct EditorLog {
  TaskEditorRequest request;
  std::string newIssueId;
  int focused = 0;
  int cancels = 0;
  int closes = 0;
  int offsetX = 0, offsetY = 0;
  bool offset = false;
  std::vector<std::string> issueIds;
  // Starts at -2, which no call in these tests passes, so any other value shows that
  // SetOpenIssueProperties ran.
  int position = -2;
  bool deleted = false;
  std::vector<std::string>* events = nullptr;  // the order of closes and deletions, when set
};

// Stands in for an editor window by writing every call into the shared log rather than onto
// itself, because the manager owns the editor and may delete it while a test still wants to check
// it.
class FakeEditor : public TaskEditor {
 public:
  FakeEditor(CKXTaskManager& manager, std::shared_ptr<EditorLog> log, int modalResult, std::string refNo)
      : manager_(manager), log_(std::move(log)), modalResult_(modalResult), refNo_(std::move(refNo)) {}
  // Setting the flag lets tests prove that the manager really destroyed the editor. When an event
  // list is attached, the deletion is also logged in order with the close requests.
  ~FakeEditor() override {
    log_->deleted = true;
    if (log_->events) log_->events->push_back("editor deleted");
  }
  void SetNewIssueId(const std::string& id) override { log_->newIssueId = id; }
  // Returns the result that the factory fixed when it created the editor, so a test chooses what a
  // modal run reports.
  int DoModal() override { return modalResult_; }
  void SetOpenIssueProperties(IssueChangedCallback, void*, int, const std::vector<std::string>& ids,
                              int position) override {
    log_->issueIds = ids;
    log_->position = position;
  }
  void Focus() override { ++log_->focused; }
  void OffsetAndShow(int dx, int dy) override {
    log_->offset = true;
    log_->offsetX = dx;
    log_->offsetY = dy;
  }
  // Like the real editor: cancelling closes it, and it leaves the registry.
  void PostCancel() override {
    ++log_->cancels;
    // CloseTask relies on this removal to empty the registry, and the tests then expect the editor
    // to be deleted.
    manager_.RemoveEdit(this);
  }
  // Only counted: the editor stays registered, which is why editors survive OnDestroy until the
  // manager itself goes.
  void Close() override {
    ++log_->closes;
    if (log_->events) log_->events->push_back("editor asked to close");
  }
  bool IsWindow() const override { return true; }
  std::string GetCurRefNo() const override { return refNo_; }

 private:
  CKXTaskManager& manager_;
  std::shared_ptr<EditorLog> log_;
  int modalResult_;
  std::string refNo_;
};

// Keeps each editor's log in creation order. A change to modalResult applies only to editors
// created after it is set.
class FakeEditors : public TaskEditorFactory {
 public:
  std::vector<std::shared_ptr<EditorLog>> made;
  int modalResult = kEditorOk;
  std::unique_ptr<TaskEditor> CreateEditor(CKXTaskManager& manager, const TaskEditorRequest& request) override {
    auto log = std::make_shared<EditorLog>();
    log->request = request;
    made.push_back(log);
    // The reference number uses the count after the push, so the first editor is REF1, the second
    // REF2, and so on.
    return std::make_unique<FakeEditor>(manager, log, modalResult, "REF" + std::to_string(made.size()));
  }
  // A fixed step makes cascade offsets predictable: with 30, a batch of three lands at -60, -30
  // and 0.
  int CascadeStep() const override { return 30; }
};

// Each id is 22 characters long, the same length the NewIssues test expects of generated ids.
constexpr const char* kIssueA = "AAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kIssueB = "BBBBBBBBBBBBBBBBBBBBBB";
constexpr const char* kIssueC = "CCCCCCCCCCCCCCCCCCCCCC";

// An issue table open under the alias TS with three issues (records 1 to 3).
class EditorRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    const app::TableSchema& schema = app::ClientFileTable("ts");
    // Creates the table with the client file schema's fields and tags. A null result leaves the
    // reason in c4_.errorText, which the assertion prints.
    ts_ = d4create(&c4_, dir_.File("clientts.dbf").c_str(), schema.fields, schema.tags);
    ASSERT_NE(ts_, nullptr) << c4_.errorText;
    d4alias_set(ts_, "TS");
    // The first creator carries trailing spaces, so CreatedByKeepsTheTablePosition can check that
    // GetCreatedBy trims them. Records are appended in order, so A, B and C are records 1, 2 and
    // 3.
    for (const auto& [guid, creator] : {std::pair{kIssueA, "amy  "}, {kIssueB, "bob"}, {kIssueC, "cy"}}) {
      ASSERT_EQ(d4append_start(ts_), 0);
      // Blanks the new record before its fields are set, so the fields not set here start empty.
      d4blank(ts_);
      SetIssueFieldText(ts_, "kxguid", guid);
      SetIssueFieldText(ts_, "createdby", creator);
      ASSERT_EQ(d4append(ts_), 0) << c4_.errorText;
    }
    // The frame's user is mixed case while the manager is given lower case. The tests expect
    // editor requests to carry the lower-case form.
    frame_.currentUser = "JDoe";
    manager_ = std::make_unique<CKXTaskManager>(&c4_, "jdoe", "Acme", "", "");
    manager_->SetEditorFactory(&editors_);
  }
  void TearDown() override {
    // The manager goes first, while its factory, frame and table still exist. Then the
    // process-wide user map is forgotten so that no later test inherits it.
    manager_.reset();
    UserDirectory::Process().ForgetMap();
  }

  testing_support::TempDir dir_;
  CODE4 c4_;
  DATA4* ts_ = nullptr;
  FakeFrame frame_;
  // Installs the fake frame as the main window for the fixture's life. It is declared after
  // frame_, so it is destroyed before the frame.
  ScopedMainWindow main_{&frame_};
  // Declared before manager_, so the factory that the manager points at outlives it.
  FakeEditors editors_;
  std::unique_ptr<CKXTaskManager> manager_;
};

TEST_F(EditorRegistry, EditTaskFocusesTheEditorAlreadyOpen) {
  // Record 2 is issue B. Position 1 selects B from the list {A, B}, and only that issue counts as
  // open.
  manager_->EditTask("Client", 2, {kIssueA, kIssueB}, 1);
  ASSERT_EQ(editors_.made.size(), 1u);
  const TaskEditorRequest& request = editors_.made[0]->request;
  EXPECT_EQ(request.record, 2);
  EXPECT_TRUE(request.edit);
  EXPECT_EQ(request.currentUser, "jdoe");
  EXPECT_EQ(request.clientName, "Client");
  EXPECT_EQ(request.position, 1);
  EXPECT_EQ(manager_->IsTaskOpen(kIssueB), 1);
  EXPECT_EQ(manager_->IsTaskOpen(kIssueA), 0);

  // Asking for the same record again reuses the editor: it is focused and handed the new list and
  // position instead.
  manager_->EditTask("Client", 2, {kIssueB}, 0);
  EXPECT_EQ(editors_.made.size(), 1u);  // no second editor
  EXPECT_EQ(editors_.made[0]->focused, 1);
  EXPECT_EQ(editors_.made[0]->issueIds, std::vector<std::string>{kIssueB});
  EXPECT_EQ(editors_.made[0]->position, 0);
}

TEST_F(EditorRegistry, CloseTaskClosesEveryEditorOfTheIssue) {
  // The false argument makes each open modeless, so each editor stays in the registry.
  manager_->OpenTask(kIssueA, 0, 1, false, nullptr, nullptr, nullptr, 0, {}, -1);
  manager_->OpenTask(kIssueB, 0, 1, false, nullptr, nullptr, nullptr, 0, {}, -1);
  // A second editor comes to edit issue A (an editor that saved under a new id).
  manager_->ChangeEditTaskId(manager_->FindTask(kIssueB), kIssueA);
  manager_->OpenTask(kIssueC, 0, 1, false, nullptr, nullptr, nullptr, 0, {}, -1);
  ASSERT_EQ(manager_->GetEditorCount(), 3u);

  // Cancels every editor whose issue is A, including the one renamed to A, and leaves C's editor
  // alone. Because each cancel removes its editor, the count drops from 3 to 1.
  manager_->CloseTask(kIssueA);
  EXPECT_EQ(editors_.made[0]->cancels, 1);
  EXPECT_EQ(editors_.made[1]->cancels, 1);
  EXPECT_TRUE(editors_.made[0]->deleted);
  EXPECT_TRUE(editors_.made[1]->deleted);
  EXPECT_EQ(editors_.made[2]->cancels, 0);
  EXPECT_EQ(manager_->GetEditorCount(), 1u);
  EXPECT_EQ(manager_->FindTask(kIssueA), nullptr);
}

TEST_F(EditorRegistry, ABatchOfEditorsCascades) {
  manager_->OpenTasks({kIssueA, kIssueB, kIssueC});
  ASSERT_EQ(editors_.made.size(), 3u);
  // Worked: for editor i the offset is (i - 2) * 30, so the first one opened ends furthest back
  // and the last stays where it opened.
  const int offsets[] = {-60, -30, 0};  // -2, -1 and 0 steps of 30
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(editors_.made[i]->offset);
    EXPECT_EQ(editors_.made[i]->offsetX, offsets[i]) << i;
    EXPECT_EQ(editors_.made[i]->offsetY, offsets[i]) << i;
    EXPECT_FALSE(editors_.made[i]->request.singleIssue);
    EXPECT_EQ(editors_.made[i]->request.parent, nullptr);
  }
  // Starts non-empty to show that the call replaces the contents rather than appending to them.
  std::vector<std::string> numbers{"stale"};
  manager_->GetOpenIssuesIssueNumbers(&numbers);
  EXPECT_EQ(numbers, (std::vector<std::string>{"REF1", "REF2", "REF3"}));
  // A null out-pointer is accepted.
  manager_->GetOpenIssuesIssueNumbers(nullptr);
  // New reference numbers avoid these: the store asks the manager for them.
  const IssueTaskContext& context = *manager_;
  EXPECT_EQ(context.GetOpenIssueNumbers(), numbers);
  EXPECT_EQ(context.GetCodeBase(), &c4_);

  // Alone, an editor stays where it opens.
  manager_->CloseTask(kIssueA);
  const auto opened = manager_->OpenTask(kIssueA, 0, 1, false, nullptr, nullptr, nullptr, 0, {}, -1);
  EXPECT_NE(opened.editor, nullptr);
  EXPECT_FALSE(editors_.made.back()->offset);
  EXPECT_TRUE(editors_.made.back()->request.singleIssue);
}

TEST_F(EditorRegistry, UnknownIssuesOpenNothing) {
  // The id is in no record: a modal open reports 2 and creates no editor.
  EXPECT_EQ(manager_->OpenTask("ZZZZZZZZZZZZZZZZZZZZZZ", 0, 1, true, nullptr, nullptr, nullptr, 0, {}, -1).modalResult, 2);
  const auto modeless = manager_->OpenTask("ZZZZZZZZZZZZZZZZZZZZZZ", 0, 1, false, nullptr, nullptr, nullptr, 0, {}, -1);
  EXPECT_EQ(modeless.editor, nullptr);
  EXPECT_TRUE(editors_.made.empty());

  // A modal editor runs, is deleted, and is never left in the registry.
  editors_.modalResult = kEditorCancel;
  EXPECT_EQ(manager_->OpenTask(kIssueC, 0, 1, true, nullptr, nullptr, nullptr, 0, {}, -1).modalResult, kEditorCancel);
  ASSERT_EQ(editors_.made.size(), 1u);
  // Record 3 is issue C, the third one appended.
  EXPECT_EQ(editors_.made[0]->request.record, 3);
  EXPECT_TRUE(editors_.made[0]->deleted);
  EXPECT_EQ(manager_->GetEditorCount(), 0u);
}

TEST_F(EditorRegistry, NewIssues) {
  // While the frame blocks new issues, AddNew returns 2 and creates nothing.
  frame_.newIssueBlocked = true;
  EXPECT_EQ(manager_->AddNew("Cell A1", nullptr, false, nullptr, nullptr, 0), 2);
  EXPECT_TRUE(editors_.made.empty());
  frame_.newIssueBlocked = false;

  // The last argument reaches the request as option. The client name comes from the manager's
  // constructor, and the record is -1 because the issue has none yet.
  EXPECT_EQ(manager_->AddNew("Cell A1", nullptr, false, nullptr, nullptr, 4), 1);
  ASSERT_EQ(editors_.made.size(), 1u);
  const EditorLog& modeless = *editors_.made[0];
  EXPECT_EQ(modeless.request.record, -1);
  EXPECT_FALSE(modeless.request.edit);
  EXPECT_EQ(modeless.request.clientName, "Acme");
  EXPECT_EQ(modeless.request.objectText, "Cell A1");
  EXPECT_EQ(modeless.request.option, 4);
  EXPECT_EQ(modeless.request.currentUser, "jdoe");
  EXPECT_EQ(modeless.request.issueTable, ts_);
  // The generated id has the stored ids' length of 22 and is registered as open straight away.
  EXPECT_EQ(modeless.newIssueId.size(), 22u);
  EXPECT_EQ(manager_->IsTaskOpen(modeless.newIssueId), 1);

  std::string newId;
  // Passing true runs the editor modally: it reports its new id through the out-parameter and is
  // deleted afterwards. Only the modeless editor stays registered, and the two ids differ.
  EXPECT_EQ(manager_->NewTask("Other", true, "", nullptr, nullptr, 0, nullptr, &newId), kEditorOk);
  EXPECT_EQ(newId, editors_.made[1]->newIssueId);
  EXPECT_NE(newId, modeless.newIssueId);
  EXPECT_TRUE(editors_.made[1]->deleted);
  EXPECT_EQ(manager_->GetEditorCount(), 1u);
}

TEST_F(EditorRegistry, DestroyingTheWindowAsksEditorsToClose) {
  manager_->OpenTasks({kIssueA, kIssueB});
  // Only asks each editor to close; none leaves the registry here.
  manager_->OnDestroy();
  EXPECT_EQ(editors_.made[0]->closes, 1);
  EXPECT_EQ(editors_.made[1]->closes, 1);
  manager_.reset();  // editors still registered go with the manager
  EXPECT_TRUE(editors_.made[0]->deleted);
}

// A page's grid that says, when it goes, whether the manager still knew its
// session and the shared user map was still there.
struct LoggingPages : TaskPageFactory {
  std::vector<std::string>* events = nullptr;
  struct Grid : TaskPageGrid {
    Grid(std::vector<std::string>& e, CKXTaskManager& m, std::string v) : events(e), manager(m), view(std::move(v)) {}
    // Does its checks in the destructor, so the log shows whether the page was destroyed while the
    // manager still had its code base and the user map still existed.
    ~Grid() override {
      events.push_back("page " + view + " deleted" + (manager.GetCodeBase() ? ", session known" : "") +
                       (CKXTaskManager::UserMap() ? ", user map there" : ""));
    }
    void ApplySortAndGrouping(const std::string&, const std::string&) override {}
    void Deactivate() override {}
    void ReloadAssignees() override {}
    void ReloadIssueTypes() override {}
    void ReapplyFilter(const std::string&) override {}
    void SetAlternateColor(unsigned long) override {}
    std::vector<std::string>& events;
    CKXTaskManager& manager;
    std::string view;
  };
  std::unique_ptr<TaskPageGrid> CreateGrid(CKXTaskManager& manager, const CKXTaskPage& page) override {
    return std::make_unique<Grid>(*events, manager, page.GetView().id);
  }
};

TEST_F(EditorRegistry, ClosingOneOfTwoWindowsInOrderLeavesTheOtherToRebuildTheUserMap) {
  frame_.users = {{"jdoe", "John Doe"}};
  // A second manager on the same code base shares the process-wide user map with the fixture's
  // manager.
  CKXTaskManager other(&c4_, "jdoe", "Acme", "", "");
  ASSERT_TRUE(other.OnInitialUpdate());
  std::vector<std::string> events;
  LoggingPages pages;
  pages.events = &events;
  manager_->SetPageFactory(&pages);
  ASSERT_TRUE(manager_->OnInitialUpdate());
  ASSERT_GE(manager_->GetShownViews().size(), 2u);
  const std::string first = manager_->GetShownViews()[0].id, second = manager_->GetShownViews()[1].id;
  manager_->SelectTab(1);  // the pages of the first two tabs are made
  manager_->OpenTasks({kIssueA});
  // The event list is attached only now, so the editor's creation stays out of the log.
  editors_.made[0]->events = &events;

  manager_->OnDestroy();  // the window goes: its editors are asked to close
  manager_.reset();       // then the manager
  // Expected order: OnDestroy's close request comes first. During destruction the pages then go in
  // reverse tab order while the session and user map remain, and the editor goes last.
  EXPECT_EQ(events, (std::vector<std::string>{"editor asked to close",
                                              "page " + second + " deleted, session known, user map there",
                                              "page " + first + " deleted, session known, user map there",
                                              "editor deleted"}));
  // The shared map went with it; the other window's next reload builds it again.
  EXPECT_EQ(CKXTaskManager::UserMap(), nullptr);
  // The map went with the fixture's manager, so the surviving manager's reload has to build it
  // again from the frame's users.
  other.UserListChanged();
  ASSERT_NE(CKXTaskManager::UserMap(), nullptr);
  EXPECT_GE(CKXTaskManager::UserMap()->GetIndex("jdoe"), 0);
  EXPECT_EQ(other.GetCodeBase(), &c4_);
}

TEST_F(EditorRegistry, CreatedByKeepsTheTablePosition) {
  std::string creator = "stale";
  // A negative record number yields 0.
  EXPECT_EQ(manager_->GetCreatedBy(-1, creator), 0);
  // Moving to record 3 first lets the test show that reading record 1 restores the table's
  // position afterwards.
  ASSERT_EQ(d4go(ts_, 3), 0);
  EXPECT_EQ(manager_->GetCreatedBy(1, creator), 1);
  // The first creator is returned without the trailing spaces it was stored with.
  EXPECT_EQ(creator, "amy");
  EXPECT_EQ(d4recno(ts_), 3);
  // A manager with no code base cannot read a record and returns 0.
  CKXTaskManager noSession(nullptr, "jdoe", "Acme", "", "");
  EXPECT_EQ(noSession.GetCreatedBy(1, creator), 0);
}

}  // namespace
