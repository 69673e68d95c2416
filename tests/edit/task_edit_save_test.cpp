// The save rules, as a table of cases on one stored issue each.

#include <functional>

#include "edit/task_edit.h"
#include "store/reference_number.h"
#include "tests/edit/editor_fixture.h"

namespace {

using namespace task_edit;
using edit_test::FieldValues;
using edit_test::EditorTest;
using testing_support::RecordedCall;

const std::string kNow = "2026-03-02 10:00:05";  // the fixed clock, stored in GMT

// The test forces kxguid to G1 on stored and adds it after issue "JD-2" (G2). act runs on the open
// editor with the fixture at hand. result is what SaveCurrentIssue must return: 0 for a save, 2
// for a refusal in these rows. Only the fields in expected are compared, and unchanged compares
// the whole record with its state after act.
struct SaveCase {
  const char* what;
  FieldValues stored;                                  // the issue "G1" (id "1" unless given)
  std::function<void(CKXTaskEdit&, edit_test::EditorTest&)> act;
  int result;
  FieldValues expected;                                // fields after the save ("" = blank)
  const char* balloon = nullptr;                       // the error balloon's text
  bool unchanged = false;                              // the record is byte for byte as before
};

// Lets gtest print a case by its text rather than its bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.what; }

class SaveRulesTest : public edit_test::EditorTest, public ::testing::WithParamInterface<SaveCase> {};

// The defaults carry an old timestamp in modifiedon, kxdated and kxdater, so any stamp the save
// writes shows as kNow.
FieldValues Issue(FieldValues values) {
  FieldValues base{{"id", "1"}, {"subject", "Check accruals"}, {"createdby", "jdoe"}, {"assignedto", "jdoe"},
                   {"status", "N"}, {"priority", "1"}, {"percent", "0"}, {"roll", "F"}, {"archive", "F"},
                   {"cleared", "F"}, {"modifiedon", "2026-01-01 09:00:00"}, {"kxdated", "2026-01-01 09:00:00"},
                   {"kxdater", "2026-01-01 09:00:00"}};
  for (auto& [k, v] : values) base[k] = v;
  return base;
}

// Selects a position and then runs the change handler, as a user's choice would. Rows that call
// SetSelection alone do not run it.
void Status(CKXTaskEdit& e, int position) {
  e.SetSelection(kStatus, position);
  e.OnSelChangeStatus();
}

// The duplicate row relies on JD-2 matching "jd-2" without regard to case. PT hides the Status and
// Priority sections of an existing issue, so its rows expect those values kept. Type "--" with two
// types in exinfo is stamped even without a user change. An empty assignee is saved as Everyone.
const SaveCase kCases[] = {
    {"an empty number is accepted", Issue({}), [](CKXTaskEdit& e, auto&) { e.SetText(kNumber, "  "); }, 0,
     {{"id", ""}, {"kxdated", kNow}, {"modifiedon", kNow}}},
    {"a change of letter case only is stored upper-cased without a duplicate check",
     Issue({{"id", "ab-1"}}), [](CKXTaskEdit& e, auto&) { e.SetText(kNumber, "Ab-1"); }, 0, {{"id", "AB-1"}}},
    {"another issue's number in any case is refused", Issue({}),
     [](CKXTaskEdit& e, auto&) { e.SetText(kNumber, "jd-2"); }, 2, {}, kReferenceNumberDuplicateMessage, true},
    {"a number with a forbidden character is refused", Issue({}),
     [](CKXTaskEdit& e, auto&) { e.SetText(kNumber, "A~1"); }, 2, {}, kReferenceNumberCharactersMessage, true},
    {"% complete above 100 is refused while the Status section shows", Issue({}),
     [](CKXTaskEdit& e, auto&) { e.SetText(kPercent, "150"); }, 2, {}, kPercentRangeMessage, true},
    {"a negative % complete is refused", Issue({}), [](CKXTaskEdit& e, auto&) { e.SetText(kPercent, "-5"); }, 2, {},
     kPercentRangeMessage, true},
    {"with the Status section hidden % complete is neither checked nor written",
     Issue({{"type", "PT"}, {"status", "C"}, {"percent", "100"}, {"completeby", "bsmith"}}),
     [](CKXTaskEdit& e, auto&) {
       e.SetText(kPercent, "150");
       e.SetSelection(kStatus, 1);
     },
     0, {{"percent", "100"}, {"status", "C"}, {"completeby", "bsmith"}}, nullptr, true},
    {"an existing issue with the Priority section hidden keeps its priority",
     Issue({{"type", "PT"}, {"priority", "0"}}), [](CKXTaskEdit& e, auto&) { e.SetSelection(kPriority, 0); }, 0,
     {{"priority", "0"}}, nullptr, true},
    {"ticking Roll Forward writes T", Issue({}), [](CKXTaskEdit& e, auto&) { e.SetCheck(kRollForward, 1); }, 0,
     {{"roll", "T"}, {"archive", "F"}, {"kxdated", kNow}}},
    {"a save without change writes nothing", Issue({}), [](CKXTaskEdit&, auto&) {}, 0, {}, nullptr, true},
    {"status C to another code empties the completion",
     Issue({{"status", "C"}, {"percent", "100"}, {"completeby", "bsmith"}, {"completeon", "2026-02-01 08:00:00"}}),
     [](CKXTaskEdit& e, auto&) { Status(e, kStatusNotStarted); }, 0,
     {{"status", "N"}, {"percent", "0"}, {"completeby", ""}, {"completeon", ""}, {"kxdater", kNow},
      {"kxdated", "2026-01-01 09:00:00"}}},
    {"status between two other codes writes an empty completion again", Issue({{"status", "I"}, {"percent", "20"}}),
     [](CKXTaskEdit& e, auto&) { Status(e, 2); }, 0,
     {{"status", "W"}, {"percent", "20"}, {"completeby", ""}, {"kxdater", kNow}, {"modifiedon", kNow}}},
    {"completing stamps the completer", Issue({}), [](CKXTaskEdit& e, auto&) { Status(e, kStatusCompleted); }, 0,
     {{"status", "C"}, {"percent", "100"}, {"completeby", "jdoe"}, {"completeon", kNow}}},
    {"several types are rewritten at every save",
     Issue({{"type", "--"}, {"exinfo", "<settings><tasks><types><e i=\"0\"><id>RN</id></e><e i=\"1\"><id>CN</id></e>"
                                       "</types></tasks></settings>"}}),
     [](CKXTaskEdit&, auto&) {}, 0, {{"type", "--"}, {"kxdated", kNow}, {"modifiedon", kNow}}},
    {"ticking Cleared stamps the clearer", Issue({}),
     [](CKXTaskEdit& e, auto&) {
       e.SetCheck(kCleared, 1);
       e.OnCleared();
     },
     0, {{"cleared", "T"}, {"clearedon", kNow}, {"clearedby", "jdoe"}}},
    {"clearing Cleared empties the clearer", Issue({{"cleared", "T"}, {"clearedby", "bsmith"},
                                                    {"clearedon", "2026-02-01 08:00:00"}}),
     [](CKXTaskEdit& e, auto&) {
       e.SetCheck(kCleared, 0);
       e.OnCleared();
     },
     0, {{"cleared", "F"}, {"clearedon", ""}, {"clearedby", ""}}},
    {"the grouped chooser writes nothing it was not touched for", Issue({{"assignedto", "bsmith"}}),
     [](CKXTaskEdit& e, edit_test::EditorTest& t) {
       // Someone else reassigns the issue while the editor is open.
       const std::string g = "G1";
       // Another writer reassigns G1 under the open editor, found through tag T1 and flushed to
       // the table. The save must keep kwong, because the grouped chooser was never touched.
       d4tag_select(t.issues, d4tag(t.issues, "T1"));
       ASSERT_EQ(d4seek(t.issues, g.c_str()), 0);
       SetIssueFieldText(t.issues, "assignedto", "kwong");
       d4flush(t.issues);
       e.SetText(kSubject, "Check accruals again");
     },
     0, {{"assignedto", "kwong"}, {"subject", "Check accruals again"}}},
    {"a touched grouped chooser writes the assignee", Issue({{"assignedto", "bsmith"}}),
     [](CKXTaskEdit& e, auto&) {
       // Finds kwong's position among the chooser items and then runs the change handler. That
       // counts as touched, so the save writes kwong and stamps kxdater.
       const auto& items = e.Control(kAssignedGrouped).items;
       for (std::size_t i = 0; i < items.size(); ++i)
         if (items[i].id == "kwong") e.SetSelection(kAssignedGrouped, static_cast<int>(i));
       e.OnAssignedChange();
     },
     0, {{"assignedto", "kwong"}, {"kxdater", kNow}}},
    {"the creation history stays as stored", Issue({{"historycre", "Imported from last year's file"}}),
     [](CKXTaskEdit& e, auto&) { e.SetText(kSubject, "Check accruals twice"); }, 0,
     {{"historycre", "Imported from last year's file"}, {"subject", "Check accruals twice"}}},
    {"a subject the field cannot hold whole is no change when its head is stored",
     Issue({{"subject", std::string(120, 'a')}}),
     [](CKXTaskEdit& e, auto&) { e.SetText(kSubject, std::string(130, 'a')); }, 0, {}, nullptr, true},
    {"an issue without assignee gets Everyone", Issue({{"assignedto", ""}}), [](CKXTaskEdit&, auto&) {}, 0,
     {{"assignedto", "AERq8FuI0H2LWHLNo6P8yi"}}},
};

TEST_P(SaveRulesTest, Case) {
  const SaveCase& c = GetParam();
  AddIssue(Issue({{"id", "JD-2"}, {"kxguid", "G2"}}));
  FieldValues stored = c.stored;
  stored["kxguid"] = "G1";
  const long record = AddIssue(stored);
  auto editor = Open(record);
  c.act(*editor, *this);
  // The snapshot is taken after act, so the change made under the editor counts as stored for the
  // unchanged check.
  const std::string afterAct = Record("G1");  // a change made under the editor counts as stored
  EXPECT_EQ(editor->SaveCurrentIssue(), c.result) << c.what;
  for (const auto& [field, value] : c.expected) EXPECT_EQ(Field("G1", field), value) << c.what << ": " << field;
  if (c.unchanged) {
    EXPECT_EQ(Record("G1"), afterAct) << c.what;
  }
  const auto balloons = services.Balloons();
  // A refused save must show exactly one balloon captioned Error. Any other case must show none,
  // and the message prints the first one if a balloon does appear.
  if (c.balloon) {
    ASSERT_EQ(balloons.size(), 1u) << c.what;
    EXPECT_EQ(balloons[0].text, c.balloon);
    EXPECT_EQ(balloons[0].caption, "Error");
  } else {
    EXPECT_TRUE(balloons.empty()) << c.what << ": " << (balloons.empty() ? "" : balloons[0].text);
  }
}

// A logical field holding "?" (written by another xBase program; this
// engine writes only T, F and blank) reads neither true nor false, and the
// boxes never overwrite it.
TEST_F(EditorTest, RollForwardThatReadsNeitherTrueNorFalseIsKept) {
  AddIssue(Issue({{"kxguid", "G1"}, {"roll", "T"}, {"archive", "T"}, {"status", "W"}}));
  // Rewrites the first "TTW" in the table file, which the test expects to be this record's roll
  // and archive values followed by status W.
  ReplaceInTable("TTW", "??W");
  auto editor = Open(1);
  // The "?" reads as unticked. After ticking Roll Forward and unticking the retain box, the save
  // returns 0, the record is byte for byte unchanged, and "?" is still stored.
  EXPECT_EQ(editor->Control(kRollForward).check, 0);
  editor->SetCheck(kRollForward, 1);
  editor->SetCheck(kRetainOnCleanup, 0);
  const std::string before = Record("G1");
  EXPECT_EQ(editor->SaveCurrentIssue(), 0);
  EXPECT_EQ(Record("G1"), before);
  EXPECT_EQ(Field("G1", "roll"), "?");
}

// Runs the Case test once for each row of kCases.
INSTANTIATE_TEST_SUITE_P(Editor, SaveRulesTest, ::testing::ValuesIn(kCases));

}  // namespace
