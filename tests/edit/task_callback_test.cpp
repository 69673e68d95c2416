/*
 * Tests CKXTaskCallback, the grid's hook for checking a typed cell and for appending and deleting
 * rows of an issue table. The fixture appends five issues, installs a FakeFrame as the main window
 * and fixes the clock. Install then hands the callback to the grid, which owns it, and keeps a
 * reference. Tests make a record current with Go and call CheckField, Append or Delete directly,
 * or drive the grid's multi-row delete. Results are read back from the table, from message boxes
 * recorded by ScopedRecordingServices, and from Editors.
 */
#include "edit/task_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edit/task_field_rules.h"
#include "grid/browse.h"
#include "grid/codebase_data_set.h"
#include "host/settings_collection.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/issue_record.h"
#include "tests/store/issue_table.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"
#include "window/task_grid_host.h"
#include "users/user_text.h"

namespace {

using store_test::AppendRecord;
using testing_support::FakeFrame;
using testing_support::ScopedMainWindow;
using testing_support::ScopedRecordingServices;

// kNowText is the fixed clock formatted as the table stores it, so stamps compare as text.
// kEarlier is a completion date the percent rule must leave alone.
const double kNow = platform::OleFromYmdHms(2026, 3, 2, 10, 0, 0);
const std::string kNowText = platform::DateTimeToStringA(kNow, 0);
const std::string kEarlier = platform::DateTimeToStringA(platform::OleFromYmdHms(2026, 1, 5, 8, 0, 0), 0);

// Editors answers the callback's questions about open editors from the set open. CloseTask records
// each id and drops it from the set, so a test can see which editor a delete closed.
class Editors : public TaskGridHost {
 public:
  std::set<std::string> open;
  std::vector<std::string> closed;
  CODE4* GetCodeBase() const override { return nullptr; }
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }
  bool IsTaskOpen(const std::string& id) const override { return open.count(id) != 0; }
  void CloseTask(const std::string& id) override {
    closed.push_back(id);
    open.erase(id);
  }
};


// An issue table with issues A1..A5 (created by jdoe unless given), jdoe
// signed in without general rights.
class CallbackTest : public testing::Test {
 protected:
  // Issues are appended in this order, so records 1 to 5 are A1, A2, A3, B1 and B2, as DeleteRows'
  // record numbers assume. Every issue is assigned to bsmith, so JDoe's rights on A1 to A3 come
  // from being their creator, and JDoe has none on B1 and B2. Refresh makes the grid see the new
  // rows.
  CallbackTest() : window_(&frame), clock_(kNow) {
    frame.currentUser = "JDoe";
    for (const char* id : {"A1", "A2", "A3"}) Add(id, "jdoe");
    Add("B1", "bsmith");
    Add("B2", "bsmith");
    grid.Refresh();
  }

  void Add(const std::string& id, const std::string& creator, const std::string& status = "N") {
    AppendRecord(t.table, {{"kxguid", "G" + id}, {"id", id}, {"createdby", creator}, {"status", status},
                           {"assignedto", "bsmith"}, {"completeon", kEarlier}, {"percent", "20"}});
  }
  // Makes the issue with this number current.
  void Go(const std::string& id) {
    // Scans by record number and stops at the first matching id. FAIL only ends Go, so the calling
    // test carries on after an unknown id.
    for (long r = 1; r <= d4reccount(t.table); ++r) {
      d4go(t.table, r);
      if (Field("id") == id) return;
    }
    FAIL() << id;
  }
  std::string Field(const char* name) { return GetIssueFieldText(t.table, name); }
  // CheckField may rewrite the value it is given, and this helper discards the rewrite.
  // ReferenceNumbers calls CheckField itself to see it.
  int Check(const std::string& field, std::string value) { return callback.CheckField(field, value); }

  FakeFrame frame;
  ScopedMainWindow window_;
  platform::ScopedClock clock_;
  ScopedRecordingServices services;
  store_test::IssueTable t;
  Editors editors;
  grid::CCodebaseDataSet data{t.table};
  grid::CBrowse grid;
  // The callback is declared last so that Install runs after t, data and grid exist. Declared
  // earlier, it would use them before construction.
  CKXTaskCallback& callback = Install();

  // The grid owns its callback.
  CKXTaskCallback& Install() {
    auto owned = std::make_unique<CKXTaskCallback>(t.table, &grid, &editors);
    CKXTaskCallback& installed = *owned;
    grid.SetDataSet(&data);
    grid.SetCallback(std::move(owned));
    return installed;
  }
};

// The typed percent drives the status. 100 gives C and makes JDoe the completer, and 0 gives N.
// Values in between keep W, and turn C or N into I. " 7 " is read after trimming. completeby is
// preset to "someone" so a clear or replacement shows. completeon never moves, while kxdater is
// stamped.
TEST_F(CallbackTest, PercentCompleteCouplesStatusAndCompleter) {
  struct Case {
    std::string status, typed, expectStatus, expectCompleter;
  } cases[] = {
      {"W", "100", "C", "jdoe"},  // the completion date is left as it was
      {"I", "0", "N", ""},
      {"W", "50", "W", ""},
      {"C", "50", "I", ""},
      {"N", " 7 ", "I", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status + " <- " + c.typed);
    Go("A1");
    SetIssueFieldText(t.table, "status", c.status);
    SetIssueFieldText(t.table, "completeby", "someone");
    EXPECT_EQ(Check("percent", c.typed), 1);
    EXPECT_EQ(Field("status"), c.expectStatus);
    EXPECT_EQ(Field("completeby"), c.expectCompleter);
    EXPECT_EQ(Field("completeon"), kEarlier);
    EXPECT_EQ(Field("kxdater"), kNowText);
  }
  EXPECT_TRUE(services.MessageBoxes().empty());
}

TEST_F(CallbackTest, OutOfRangeOrUnreadablePercentIsRefusedAndChangesNothing) {
  // Each refused value leaves the status and kxdater as they were and shows one error box, giving
  // four in all.
  for (const char* typed : {"101", "-1", "abc", "5x"}) {
    Go("A2");
    EXPECT_EQ(Check("percent", typed), 0) << typed;
    EXPECT_EQ(Field("status"), "N");
    EXPECT_EQ(Field("kxdater"), "");
  }
  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "Please enter an integer between 0 and 100.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].flags, host::MB_ICONSTOP);
}

// docid is set so the completion notice can be checked to carry it. The notice names the issue by
// its kxguid, GA1.
TEST_F(CallbackTest, StatusCellFillsOrEmptiesTheCompletion) {
  Go("A1");
  SetIssueFieldText(t.table, "docid", "RG9jdW1lbnRPbmVfX19fXw");
  EXPECT_EQ(Check("status", "C"), 1);
  EXPECT_EQ(Field("completeon"), kNowText);
  EXPECT_EQ(Field("completeby"), "jdoe");
  EXPECT_EQ(Field("percent"), "100");
  ASSERT_EQ(frame.notices.size(), 1u);
  EXPECT_EQ(frame.notices[0].kind, "completed");
  EXPECT_EQ(frame.notices[0].document, "RG9jdW1lbnRPbmVfX19fXw");
  EXPECT_EQ(frame.notices[0].issue, "GA1");

  SetIssueFieldText(t.table, "status", "C");
  // Going from C back to N empties the completion and resets percent to 0. A2's step from N to D
  // touches neither.
  EXPECT_EQ(Check("status", "N"), 1);
  EXPECT_EQ(Field("completeon"), "");
  EXPECT_EQ(Field("completeby"), "");
  EXPECT_EQ(Field("percent"), "0");

  Go("A2");
  EXPECT_EQ(Check("status", "D"), 1);
  EXPECT_EQ(Field("completeon"), kEarlier);
  EXPECT_EQ(Field("percent"), "20");
}

// Each row checks three things: that the duplicate test ignores case and counts the row's own
// number, that any of the listed characters is refused, and that an empty number is accepted.
// Whatever the verdict, the value is upper-cased in place, but the table keeps A1.
TEST_F(CallbackTest, ReferenceNumbers) {
  Go("A1");
  struct Case {
    std::string typed;
    int accepted;
    std::string message;
  } cases[] = {
      {"a2", 0, "Duplicate reference number - issue reference numbers must be unique."},
      {"A1", 0, "Duplicate reference number - issue reference numbers must be unique."},  // its own number too
      {"X*1", 0, "A reference number cannot contain any of the following characters:  * \" ? ' ~ |"},
      {"it's", 0, "A reference number cannot contain any of the following characters:  * \" ? ' ~ |"},
      {"", 1, ""},
      {"new-7", 1, ""},
  };
  for (const Case& c : cases) {
    services.calls.clear();
    std::string value = c.typed;
    EXPECT_EQ(callback.CheckField("id", value), c.accepted) << c.typed;
    EXPECT_EQ(value, user_text::ToUpper(c.typed));
    const auto boxes = services.MessageBoxes();
    EXPECT_EQ(boxes.empty() ? "" : boxes[0].text, c.message) << c.typed;
    EXPECT_EQ(Field("id"), "A1");  // the callback itself never stores the number
  }
}

TEST_F(CallbackTest, ClearedAndTypeRules) {
  // The catalogue holds a single type, RN, that rolls forward. It becomes the frame's shared
  // settings, where the type rule looks it up.
  host::CXMLValueCollection catalogue;
  const std::string rn = catalogue.GetUniqueArrayElement("tasks/types", -1);
  catalogue.SetValue(rn + "/id", "RN");
  catalogue.SetBooleanValue(rn + "/rollforward", true);
  frame.shared = catalogue.GetDocument();

  Go("A1");
  // Ticking cleared stamps the clearer and time, and unticking empties both. Choosing RN sets roll
  // and clears archive. "rn" finds no entry, so roll stays as RN left it.
  EXPECT_EQ(Check("cleared", "T"), 1);
  EXPECT_EQ(Field("clearedby"), "jdoe");
  EXPECT_EQ(Field("clearedon"), kNowText);
  SetIssueFieldLogical(t.table, "cleared", true);
  EXPECT_EQ(Check("cleared", "F"), 1);
  EXPECT_EQ(Field("clearedby"), "");
  EXPECT_EQ(Field("clearedon"), "");

  SetIssueFieldLogical(t.table, "archive", true);
  EXPECT_EQ(Check("type", "RN"), 1);
  EXPECT_TRUE(GetIssueFieldLogical(t.table, "roll"));
  EXPECT_FALSE(GetIssueFieldLogical(t.table, "archive"));
  EXPECT_EQ(Field("type"), "RN");
  // A type the catalogue lacks (ids match exactly) keeps the flags.
  EXPECT_EQ(Check("type", "rn"), 1);
  EXPECT_TRUE(GetIssueFieldLogical(t.table, "roll"));
}

TEST_F(CallbackTest, StampsFollowTheFieldsPart) {
  // For each field, the stamps are emptied first so only this check's stamps show. Subject and
  // assignedto stamp kxdated, resolution stamps kxdater, and objectid stamps neither. modifiedon
  // follows whichever of the two was stamped.
  frame.rights = {74, 100};  // class 0 fields need both rights
  struct Case {
    const char* field;
    bool dated, dater;
  } cases[] = {{"subject", true, false}, {"assignedto", true, false}, {"resolution", false, true},
               {"objectid", false, false}};
  for (const Case& c : cases) {
    Go("A3");
    for (const char* f : {"kxdated", "kxdater", "modifiedon"}) SetIssueFieldText(t.table, f, "");
    EXPECT_EQ(Check(c.field, "x"), 1) << c.field;
    EXPECT_EQ(Field("kxdated"), c.dated ? kNowText : "") << c.field;
    EXPECT_EQ(Field("kxdater"), c.dater ? kNowText : "") << c.field;
    EXPECT_EQ(Field("modifiedon"), (c.dated || c.dater) ? kNowText : "") << c.field;
  }
}

TEST_F(CallbackTest, ChangesTheRightsTestRefusesAreRefused) {
  // JDoe neither created nor is assigned B1, so both edits are refused with one box each. Nothing
  // reaches the status or kxdated.
  Go("B1");  // bsmith's, assigned to bsmith
  EXPECT_EQ(Check("subject", "mine now"), 0);
  EXPECT_EQ(Check("percent", "100"), 0);
  EXPECT_EQ(Field("status"), "N");
  EXPECT_EQ(Field("kxdated"), "");
  ASSERT_EQ(services.MessageBoxes().size(), 2u);
  EXPECT_EQ(services.MessageBoxes()[0].text, grid_rules::kNoRightToChange);
}

TEST_F(CallbackTest, AppendFillsDefaultsAndTheFiltersValues) {
  std::string error;
  // The filter's equality terms become the new row's docid and priority. The creator is stored
  // lower-cased as "jdoe", and a 22-character kxguid is generated.
  ASSERT_TRUE(grid.SetFilter("docid='RG9jdW1lbnRPbmVfX19fXw' & priority='0'", error)) << error;
  ASSERT_EQ(d4append_start(t.table, 0), 0);
  d4blank(t.table);
  EXPECT_EQ(callback.Append(0), 1);
  EXPECT_EQ(Field("createdby"), "jdoe");
  EXPECT_EQ(Field("status"), "N");
  EXPECT_EQ(Field("docid"), "RG9jdW1lbnRPbmVfX19fXw");
  EXPECT_EQ(Field("priority"), "0");
  EXPECT_EQ(Field("kxguid").size(), 22u);
  // A row being appended is the user's own: its cells pass the rights test.
  EXPECT_EQ(Check("subject", "new"), 1);
}

int hookCalls = 0;
std::string hookId;
// Counts the calls and keeps the last id it was given.
int Hook(const char* id) {
  ++hookCalls;
  hookId = id;
  return 5;
}

// The grid's multi-row delete of these records; the numbers deleted.
std::vector<std::string> DeleteRows(grid::CCodebaseDataSet& data, grid::CBrowse& grid, const std::vector<long>& records) {
  // Selects the given rows, notes their numbers, runs the grid's delete, and returns the numbers
  // of the records left marked deleted.
  grid.Refresh();
  grid.ClearSelection();
  for (long r : records) grid.ClickRow(grid.PositionOf(r), false, true);
  std::vector<std::string> numbers;
  for (long r : records) {
    d4go(data.Table(), r);
    numbers.push_back(GetIssueFieldText(data.Table(), "id"));
  }
  grid.DeleteSelectedRows();
  std::vector<std::string> deleted;
  for (std::size_t i = 0; i < records.size(); ++i) {
    d4go(data.Table(), records[i]);
    if (d4deleted(data.Table())) deleted.push_back(numbers[i]);
  }
  return deleted;
}

TEST_F(CallbackTest, FiveRowsTwoOfSomeoneElsesOneWarningOneQuestionThreeDeleted) {
  // Records 4 and 5 are bsmith's B1 and B2. The grid works in display order, so one confirmation
  // (answered yes) comes first. It is followed by one warning covering both rows that are not
  // JDoe's. The hook runs once per deleted row, ending with A3, whose id arrives padded.
  gPreDeleteIssue = Hook;
  hookCalls = 0;
  services.Answer({host::IDYES});
  // The grid goes through its rows in display order: A1 asks, B1 warns.
  const auto deleted = DeleteRows(data, grid, {4, 1, 5, 2, 3});
  gPreDeleteIssue = nullptr;
  EXPECT_EQ(deleted, (std::vector<std::string>{"A1", "A2", "A3"}));
  const auto boxes = services.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the selected issues?");
  EXPECT_EQ(boxes[0].flags, 292u);
  EXPECT_EQ(boxes[0].caption, "Quorvane Papyrel");
  EXPECT_EQ(boxes[1].text, "You cannot delete an issue that you did not create.");
  EXPECT_EQ(boxes[1].flags, 48u);
  EXPECT_EQ(hookCalls, 3);
  EXPECT_EQ(hookId.substr(0, 3), "GA3");  // untrimmed, as stored
}

TEST_F(CallbackTest, AnsweringNoKeepsEveryRowAndIsAskedOnce) {
  // A single no keeps all three rows and is the only box shown.
  services.Answer({host::IDNO});
  EXPECT_TRUE(DeleteRows(data, grid, {1, 2, 3}).empty());
  EXPECT_EQ(services.MessageBoxes().size(), 1u);
  EXPECT_EQ(callback.LastVerdict(), delete_rules::Verdict::NotConfirmed);
}

TEST_F(CallbackTest, AnIssueOpenInAnEditorIsAskedAboutAndItsEditorClosed) {
  // A2 is open in an editor. Answering yes lets Delete return 0, closes that editor and leaves GA2
  // pending. For GA3, answering no makes Delete return non-zero, sets the OpenInEditor verdict and
  // leaves nothing pending.
  editors.open = {"GA2"};
  Go("A2");
  services.Answer({host::IDYES});
  EXPECT_EQ(callback.Delete(0), 0);
  EXPECT_EQ(services.MessageBoxes().at(0).text, "This issue is currently open for editing. Delete?");
  EXPECT_EQ(editors.closed, std::vector<std::string>{"GA2"});
  EXPECT_EQ(callback.Pending().Identifier(), "GA2");

  editors.open = {"GA3"};
  Go("A3");
  services.Answer({host::IDNO});
  EXPECT_NE(callback.Delete(0), 0);
  EXPECT_EQ(callback.LastVerdict(), delete_rules::Verdict::OpenInEditor);
  EXPECT_EQ(callback.Pending().Identifier(), "");
}

TEST_F(CallbackTest, BlockedHostKeepsEveryRowWithoutAsking) {
  // The blocked host refuses before any question is asked.
  frame.customizeBlocked = true;
  EXPECT_TRUE(DeleteRows(data, grid, {1, 2}).empty());
  EXPECT_TRUE(services.MessageBoxes().empty());
  EXPECT_EQ(callback.LastVerdict(), delete_rules::Verdict::Blocked);
}

}  // namespace
