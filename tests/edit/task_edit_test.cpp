// The issue editor's model: opening a new and an existing issue, the title,
// the couplings, the sections of a type's layout, the rights, navigation and
// the ways the editor ends.

#include "edit/task_edit.h"

#include "tests/edit/editor_fixture.h"

namespace {

using namespace task_edit;
using custom::TypeSection;
using edit_test::EditorTest;
using edit_test::FieldValues;

// Every time stamp a save writes in these tests is compared against this exact string.
const std::string kNow = "2026-03-02 10:00:05";

// Builds the fields of a test issue from defaults: the number, a subject derived from it, creator
// and assignee, status, priority, percent, and three logical flags set to F. Entries in `values`
// replace a default with the same key or add a new key. For example, Issue("1", {{"type", "CN"}})
// keeps every default and adds the type.
FieldValues Issue(const std::string& number, FieldValues values = {}) {
  FieldValues base{{"id", number}, {"subject", "Issue " + number}, {"createdby", "jdoe"}, {"assignedto", "jdoe"},
                   {"status", "N"}, {"priority", "1"}, {"percent", "0"}, {"roll", "F"}, {"archive", "F"},
                   {"cleared", "F"}};
  // Assignment by key rather than insert, so an override really replaces the default value.
  for (auto& [k, v] : values) base[k] = v;
  return base;
}

// Counters written by Count and notifyWindow through the editor's context pointer. lastShowOnAll
// keeps only the value from the latest callback.
struct Calls {
  int saved = 0, closed = 0, lastShowOnAll = 0, posted = 0;
};
// Editor callback for these tests. The context must point to a Calls. Any code other than
// kCallbackSaved is counted as a close.
void Count(platform::Guid, void* context, int what, int showOnAll) {
  auto* calls = static_cast<Calls*>(context);
  (what == kCallbackSaved ? calls->saved : calls->closed)++;
  calls->lastShowOnAll = showOnAll;
}

// With issue 7 already stored, a new issue proposes number 8. The first save appends it under the
// fixture's first new-issue id with creation defaults. The second save, at the end of the test,
// must find that record rather than append another, so the table then holds exactly the existing
// issue and the new one.
TEST_F(EditorTest, NewIssueIsCreatedWithItsDefaultsAndStamps) {
  AddIssue(Issue("7"));
  auto editor = OpenNew();
  EXPECT_EQ(editor->Title(), "Untitled - New Issue");
  EXPECT_EQ(editor->Control(kNumber).text, "8");
  EXPECT_EQ(editor->GetDetailsTexts().createdBy, "Jane Doe");
  EXPECT_FALSE(editor->Control(kFirstIssue).visible);
  editor->SetText(kSubject, "Confirm the bank balance");
  editor->OnChangeSubject();
  EXPECT_EQ(editor->Title(), "Confirm the bank balance - New Issue");

  EXPECT_EQ(editor->SaveCurrentIssue(), 0) << (services.calls.empty() ? "" : services.calls[0].text);
  const std::string id = "NEWISSUE00000000000001";
  EXPECT_EQ(Field(id, "id"), "8");
  EXPECT_EQ(Field(id, "subject"), "Confirm the bank balance");
  EXPECT_EQ(Field(id, "createdby"), "jdoe");
  // The assignee is stored as the value expected here, not as the login that createdby holds.
  EXPECT_EQ(Field(id, "assignedto"), "AERq8FuI0H2LWHLNo6P8yi");
  EXPECT_EQ(Field(id, "status"), "N");
  EXPECT_EQ(Field(id, "priority"), "1");
  // A new issue gets all four stamps from the same clock value. Compare the assignee-only edit
  // below, where kxdated stays empty.
  for (const char* stamp : {"createdon", "kxdated", "kxdater", "modifiedon"}) EXPECT_EQ(Field(id, stamp), kNow) << stamp;

  // The second save finds the record and has nothing to write.
  const std::string before = Record(id);
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Record(id), before);
  EXPECT_EQ(d4reccount(issues), 2);
}

// Checking type item 2 hides the priority section. A priority chosen afterwards is then not
// written: the save stores 1 and the type PT.
TEST_F(EditorTest, NewIssueWithTheHiddenPrioritySectionGetsNormal) {
  auto editor = OpenNew();
  editor->SetItemChecked(kType, 2, true);  // Partner
  editor->OnTypeChanged();
  EXPECT_FALSE(editor->SectionShown(TypeSection::Priority));
  editor->SetSelection(kPriority, 2);
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Field("NEWISSUE00000000000001", "priority"), "1");
  EXPECT_EQ(Field("NEWISSUE00000000000001", "type"), "PT");
}

// A save with nothing changed still calls the callback with showOnAll -1, but posts no message to
// the window. After the subject changes, a save does both.
TEST_F(EditorTest, SaveWithoutChangeTellsTheCallbackButPostsNothing) {
  const long record = AddIssue(Issue("1", {{"kxguid", "QUJDREVGR0hJSktMTU5PUA"}}));
  Calls calls;
  TaskEditParameters p;
  p.callback = Count;
  // The no-op deleter keeps the editor's shared_ptr from deleting a Calls that lives on this
  // test's stack.
  p.context = std::shared_ptr<void>(&calls, [](void*) {});
  p.notifyWindow = [&](unsigned message) {
    EXPECT_EQ(message, kIssueSavedMessage);
    ++calls.posted;
  };
  auto editor = Open(record, std::move(p));
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(calls.saved, 1);
  EXPECT_EQ(calls.lastShowOnAll, -1);
  EXPECT_EQ(calls.posted, 0);

  editor->SetText(kSubject, "Changed");
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(calls.saved, 2);
  EXPECT_EQ(calls.posted, 1);
}

// Each step sets a status and a percent, then runs the percent handler. At 100 the status becomes
// completed, and at 0 or with an empty box it becomes not started. At 30 or 40, a not-started or
// completed status moves to in progress, while status 3 at 50 is left as it was.
TEST_F(EditorTest, StatusAndPercentCompleteFollowEachOther) {
  auto editor = Open(AddIssue(Issue("1")));
  struct Step { int status; const char* percent; int expectedStatus; };
  const Step steps[] = {{kStatusNotStarted, "100", kStatusCompleted}, {3, "50", 3},
                        {kStatusNotStarted, "30", kStatusInProgress}, {kStatusCompleted, "40", kStatusInProgress},
                        {2, "0", kStatusNotStarted},                 {2, "", kStatusNotStarted}};
  for (const Step& s : steps) {
    editor->SetSelection(kStatus, s.status);
    editor->SetText(kPercent, s.percent);
    editor->OnChangePercentComplete();
    EXPECT_EQ(editor->Control(kStatus).selection, s.expectedStatus) << s.percent;
  }
  EXPECT_EQ(editor->Control(kPercent).text, "0");  // an empty box becomes 0
  // The reverse direction: choosing completed fills in 100 and the completer, and choosing not
  // started sets 0 and clears the completion date.
  editor->SetSelection(kStatus, kStatusCompleted);
  editor->OnSelChangeStatus();
  EXPECT_EQ(editor->Control(kPercent).text, "100");
  EXPECT_EQ(editor->GetDetailsTexts().completedBy, "Jane Doe");
  editor->SetSelection(kStatus, kStatusNotStarted);
  editor->OnSelChangeStatus();
  EXPECT_EQ(editor->Control(kPercent).text, "0");
  EXPECT_EQ(editor->GetDetailsTexts().completedOn, "");  // no date, and no picture of one
}

// Type CN hides the description and its label. LayoutCount is read first so the test can prove
// that checking a second type triggers exactly one more layout pass.
TEST_F(EditorTest, TypeLayoutHidesSectionsAndTheirRoomGoesElsewhere) {
  auto editor = Open(AddIssue(Issue("1", {{"type", "CN"}})));
  EXPECT_FALSE(editor->Control(kDescription).visible);
  EXPECT_FALSE(editor->Control(kDescriptionLabel).visible);
  EXPECT_TRUE(editor->Control(kResolution).visible);
  const int layouts = editor->LayoutCount();

  // Coaching Note and Review Note together: Review Note shows the description.
  editor->SetItemChecked(kType, 0, true);
  editor->OnTypeChanged();
  EXPECT_TRUE(editor->Control(kDescription).visible);
  EXPECT_EQ(editor->LayoutCount(), layouts + 1);
  EXPECT_EQ(editor->TypeChooserText(), "Review Note; Coaching Note");
  // Several types: Roll Forward is the AND of the types' defaults.
  EXPECT_EQ(editor->Control(kRollForward).check, 0);
  EXPECT_EQ(editor->Control(kRetainOnCleanup).check, 0);

  // Unchecking item 1 leaves only RN, whose default turns roll forward on. The save writes the
  // type as RN and roll as T. The first issue added is read back under G1.
  editor->SetItemChecked(kType, 1, false);
  editor->OnTypeChanged();
  EXPECT_EQ(editor->Control(kRollForward).check, 1);  // Review Note rolls forward
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Field("G1", "type"), "RN");
  EXPECT_EQ(Field("G1", "roll"), "T");
}

// For RN, the roll forward box stays editable and retain-on-cleanup is locked. An existing issue
// keeps its stored F flags, while a new one takes the type's defaults when the type changes.
TEST_F(EditorTest, TypeDecidesWhetherTheRollForwardBoxesMayChange) {
  auto editor = Open(AddIssue(Issue("1", {{"type", "RN"}})));
  EXPECT_TRUE(editor->Control(kRollForward).enabled);
  EXPECT_FALSE(editor->Control(kRetainOnCleanup).enabled);
  EXPECT_EQ(editor->Control(kRollForward).check, 0);  // an existing issue keeps its own flags
  auto fresh = OpenNew();
  fresh->SetItemChecked(kType, 0, true);
  fresh->OnTypeChanged();
  EXPECT_EQ(fresh->Control(kRollForward).check, 1);  // a new one takes the type's
  EXPECT_FALSE(fresh->Control(kRetainOnCleanup).enabled);
}

// Another user created this issue and the current user is only its assignee. So only the assigning
// part (status and assignee) is editable, and the creation part's controls are read-only or
// disabled.
TEST_F(EditorTest, UserWhoIsOnlyTheAssigneeMayChangeOnlyTheAssigningPart) {
  auto editor = Open(AddIssue(Issue("1", {{"createdby", "bsmith"}, {"assignedto", "jdoe"}})));
  EXPECT_FALSE(editor->IsCreationEditable());
  EXPECT_TRUE(editor->IsAssigningEditable());
  EXPECT_TRUE(editor->Control(kSubject).readOnly);
  EXPECT_FALSE(editor->Control(kType).enabled);
  EXPECT_FALSE(editor->Control(kStart).enabled);
  EXPECT_TRUE(editor->Control(kStatus).enabled);
  EXPECT_TRUE(editor->Control(kAssignedGrouped).enabled);

  // Whatever the controls hold, the creation part is not written.
  editor->EnableCreator(true);
  editor->SetText(kSubject, "Rewritten");
  editor->SetText(kNumber, "99");
  editor->SetSelection(kStatus, kStatusCompleted);
  editor->OnSelChangeStatus();
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Field("G1", "subject"), "Issue 1");
  EXPECT_EQ(Field("G1", "id"), "1");
  EXPECT_EQ(Field("G1", "status"), "C");
  EXPECT_EQ(Field("G1", "kxdated"), "");
  EXPECT_EQ(Field("G1", "kxdater"), kNow);
}

// When the user may change neither part, OK acts as Cancel. The editor leaves the registry and is
// reported as removed once, with no entry in newTasks.
TEST_F(EditorTest, NeitherPartEditableActsAsCancel) {
  auto editor = Open(AddIssue(Issue("1", {{"createdby", "bsmith"}, {"assignedto", "bsmith"}})));
  EXPECT_FALSE(editor->IsCreationEditable());
  EXPECT_FALSE(editor->IsAssigningEditable());
  // The raw pointer is kept because the unique_ptr is moved into the registry, which OnOK clears.
  CKXTaskEdit* raw = editor.get();
  owner.registry["G1"] = std::move(editor);
  raw->OnOK();
  EXPECT_TRUE(owner.registry.empty());
  EXPECT_EQ(owner.removed.size(), 1u);
  EXPECT_TRUE(owner.newTasks.empty());
}

// Four issues are listed and record 2, G2, is deleted. Moving forward from G1 saves the pending
// edit first, then skips G2 and lands on G3, at list index 2. Owner.moves receives the from/to
// pair.
TEST_F(EditorTest, NavigationSkipsDeletedIssuesAndSavesFirst) {
  for (const char* n : {"1", "2", "3", "4"}) AddIssue(Issue(n));
  d4go(issues, 2);
  d4delete(issues);
  d4flush(issues);
  TaskEditParameters p;
  p.issueList = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"G1", "G2", "G3", "G4"});
  p.position = 0;
  auto editor = Open(1, std::move(p));
  EXPECT_FALSE(editor->Control(kFirstIssue).enabled);
  EXPECT_TRUE(editor->Control(kNextIssue).enabled);

  editor->SetText(kSubject, "Edited before moving");
  editor->OnNext();
  EXPECT_EQ(editor->IssueId(), "G3");
  EXPECT_EQ(editor->Position(), 2);
  EXPECT_EQ(Field("G1", "subject"), "Edited before moving");
  EXPECT_EQ(editor->Title(), "Issue 3 - Edit Issue");
  ASSERT_EQ(owner.moves.size(), 1u);
  EXPECT_EQ(owner.moves[0], std::make_pair(std::string("G1"), std::string("G3")));

  // OnEnd goes to the last entry, index 3. There, next is disabled and previous enabled.
  editor->OnBack();  // G2 is deleted: back to G1
  EXPECT_EQ(editor->IssueId(), "G1");
  editor->OnEnd();
  EXPECT_EQ(editor->IssueId(), "G4");
  EXPECT_FALSE(editor->Control(kNextIssue).enabled);
  EXPECT_TRUE(editor->Control(kPreviousIssue).enabled);

  // A save that fails keeps the editor where it is.
  editor->SetText(kPercent, "300");
  editor->OnStart();
  EXPECT_EQ(editor->IssueId(), "G4");
  EXPECT_EQ(editor->Position(), 3);
}

// A one-entry list shows the four navigation buttons but disables them. Setting the properties
// again with no list and position -1 hides them.
TEST_F(EditorTest, ListOfOneDisablesTheButtonsAndNoListHidesThem) {
  TaskEditParameters p;
  p.issueList = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"G1"});
  p.position = 0;
  auto editor = Open(AddIssue(Issue("1")), std::move(p));
  for (int id : {kFirstIssue, kPreviousIssue, kNextIssue, kLastIssue}) {
    EXPECT_TRUE(editor->Control(id).visible);
    EXPECT_FALSE(editor->Control(id).enabled);
  }
  editor->SetOpenIssueProperties(nullptr, nullptr, 0, nullptr, -1);
  for (int id : {kFirstIssue, kPreviousIssue, kNextIssue, kLastIssue}) EXPECT_FALSE(editor->Control(id).visible);
}

// A document record is appended, and a new issue is opened for it through objectText. The document
// box holds the guid as text, its selected item reads schedule and description joined by a space,
// and it takes the focus. After the save, docid is stored and the frame gets one notice of kind
// document.
TEST_F(EditorTest, NewIssueForADocumentShowsAndFocusesIt) {
  ASSERT_EQ(d4append_start(documents, 0), 0);
  d4blank(documents);
  f4assign(d4field(documents, "kxguid"), "DOCUMENT00000000000001");
  f4assign(d4field(documents, "schedule"), "B-100");
  f4assign(d4field(documents, "sch_desc"), "Bank");
  ASSERT_EQ(d4append(documents), 0);
  TaskEditParameters p;
  p.objectText = "DOCUMENT00000000000001";
  auto editor = OpenNew(std::move(p));
  EXPECT_EQ(editor->Control(kDocument).text, "DOCUMENT00000000000001");
  EXPECT_EQ(editor->Control(kDocument).items.at(editor->Control(kDocument).selection).text, "B-100 Bank");
  EXPECT_EQ(editor->Focus(), kDocument);
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Field("NEWISSUE00000000000001", "docid"), "DOCUMENT00000000000001");
  ASSERT_EQ(frame.notices.size(), 1u);
  EXPECT_EQ(frame.notices[0].kind, "document");
}

// Each term of the filter seeds a control: status W selects item 2, the isassigned login becomes
// the selected assignee, and type RN checks Review Note. The record count of 0 shows that no
// record exists before the save.
TEST_F(EditorTest, NewIssueUnderAFilterStartsFromTheFilterValues) {
  TaskEditParameters p;
  p.filterText = "status='W' & isassigned('bsmith',assignedto) & type='RN'";
  auto editor = OpenNew(std::move(p));
  EXPECT_EQ(editor->Control(kStatus).selection, 2);
  EXPECT_EQ(editor->Control(kAssignedGrouped).items.at(editor->Control(kAssignedGrouped).selection).id, "bsmith");
  EXPECT_EQ(editor->TypeChooserText(), "Review Note");
  EXPECT_EQ(d4reccount(issues), 0);  // nothing appended before the save
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Field("NEWISSUE00000000000001", "status"), "W");
  EXPECT_EQ(Field("NEWISSUE00000000000001", "type"), "RN");
}

// OK after checking two types saves the issue, reports G1 to the grid through newTasks, and leaves
// the registry. It also logs one analytics event carrying the type count and the dialog location.
TEST_F(EditorTest, OkSavesTellsTheGridAndLeavesTheRegistry) {
  const long record = AddIssue(Issue("1"));
  auto editor = Open(record);
  CKXTaskEdit* raw = editor.get();
  owner.registry["G1"] = std::move(editor);
  raw->SetItemChecked(kType, 0, true);
  raw->SetItemChecked(kType, 1, true);
  raw->OnTypeChanged();
  raw->OnOK();
  EXPECT_EQ(owner.newTasks, std::vector<std::string>{"G1"});
  EXPECT_TRUE(owner.registry.empty());
  const auto analytics = services.AnalyticsEvents();
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].text, "Multiple issue types");
  EXPECT_EQ(analytics[0].payload["number of types"].asInt(), 2);
  EXPECT_EQ(analytics[0].payload["location"].asString(), "dialog");
}

// Cancel discards the changed subject and reports one close through the callback.
TEST_F(EditorTest, CancelSavesNothingAndLeavesTheRegistry) {
  Calls calls;
  TaskEditParameters p;
  p.callback = Count;
  p.context = std::shared_ptr<void>(&calls, [](void*) {});
  auto editor = Open(AddIssue(Issue("1")), std::move(p));
  CKXTaskEdit* raw = editor.get();
  owner.registry["G1"] = std::move(editor);
  raw->SetText(kSubject, "Not kept");
  raw->OnCancel();
  EXPECT_TRUE(owner.registry.empty());
  EXPECT_EQ(calls.closed, 1);
  EXPECT_EQ(Field("G1", "subject"), "Issue 1");
}

// The link arrives with spaces around it. It is trimmed before it is passed to the shell with the
// open verb.
TEST_F(EditorTest, LinksOpenThroughTheHostShell) {
  auto editor = Open(AddIssue(Issue("1")));
  editor->OnDescriptionLink(" https://example.com/memo ");
  ASSERT_EQ(services.ShellCalls().size(), 1u);
  EXPECT_EQ(services.ShellCalls()[0].text, "https://example.com/memo");
  EXPECT_EQ(services.ShellCalls()[0].caption, "open");
}

// With the main window set to null for this scope, OnInitDialog returns false.
TEST_F(EditorTest, WithoutTheHostFrameTheDialogDoesNotOpen) {
  testing_support::ScopedMainWindow none(nullptr);
  TaskEditParameters p;
  p.table = issues;
  CKXTaskEdit editor(std::move(p));
  EXPECT_FALSE(editor.OnInitDialog());
}

}  // namespace
