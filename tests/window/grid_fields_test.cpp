/*
 * Unit tests for the task grid's field types. They cover status strike-through and its item list,
 * overdue reminders against a fixed clock, and user display text. They also cover the user combo
 * with its Add new user entry, memo hover text and change stamps, and document choices, colours,
 * icons and sort order. Tests that touch user names share UserFieldsTest, which installs a
 * process-wide user map and alternate users and removes both afterwards. Window stands in for the
 * Issues window: it counts Add New User requests and always cancels. The database cases build
 * small temporary CodeBase tables.
 */
#include <gtest/gtest.h>

#include <memory>

#include "grid/codebase_data_set.h"
#include "grid/row_order.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/profile.h"
#include "store/issue_record.h"
#include "tests/store/issue_table.h"
#include "tests/support/fake_frame.h"
#include "tests/support/temp_dir.h"
#include "window/task_grid_host.h"
#include "window/task_cust_env.h"
#include "window/task_document_field.h"
#include "window/task_document_field_icons.h"
#include "window/task_manager.h"
#include "window/task_memo_field.h"
#include "window/task_reminder_field.h"
#include "window/task_status_field.h"
#include "window/task_user_field.h"
#include "users/task_user_map.h"

namespace {

TEST(StatusField, CompletedIssuesAreStruckThroughUnlessTheViewSelectsThem) {
  // Per these rows, a "C" status is struck through unless the filter tests status='C', matched
  // whatever the case of the field name or letter. A trailing space on the value does not matter,
  // and status<>'C' does not count as selecting. "I" and blank are not struck.
  struct Case {
    const char* value;
    const char* filter;
    bool struck;
  } cases[] = {
      {"C", "", true},
      {"C ", "isassigned('jdoe',assignedto) .AND. status<>'C'", true},
      {"C", "status='C'", false},
      {"C", "type='RN' & STATUS='c'", false},
      {"I", "", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CKXTaskStatusField::IsStruckThrough(c.value, c.filter), c.struck) << c.value << " / " << c.filter;
  // Five status items, with the third one's label pinned.
  ASSERT_EQ(CKXTaskStatusField::Items().size(), 5u);
  EXPECT_EQ(CKXTaskStatusField::Items()[2].second, "Waiting On Someone");
}

TEST(ReminderField, APassedReminderIsOverdue) {
  // The clock runs on global time, and each stored reminder is written as global text from a local
  // time, so IsOverdue must convert consistently; one minute either side of now decides the
  // result.
  const double now = platform::OleFromYmdHms(2026, 3, 2, 10, 0, 0);
  platform::ScopedClock clock(platform::ToGlobalTime(now));
  const double minute = 1.0 / (24 * 60);
  auto stored = [](double local) { return platform::DateTimeToStringA(platform::ToGlobalTime(local), 0); };
  EXPECT_TRUE(CKXTaskReminderField::IsOverdue(stored(now - minute)));
  EXPECT_FALSE(CKXTaskReminderField::IsOverdue(stored(now + minute)));
  // Empty and unparsable text are not overdue.
  EXPECT_FALSE(CKXTaskReminderField::IsOverdue(""));
  EXPECT_FALSE(CKXTaskReminderField::IsOverdue("not a date"));
  EXPECT_EQ(CKXTaskReminderField::kOverdueColor, 0x6464FFu);
}

// The Issues window around the grid: its Add New User dialog is cancelled.
class Window : public TaskGridHost {
 public:
  int newUserDialogs = 0;
  CODE4* GetCodeBase() const override { return nullptr; }
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }
  // Counts each request and returns 0, the same result a cancelled dialog gives, leaving id and
  // name untouched.
  int OnNewUser(std::string&, std::string&) override {
    ++newUserDialogs;
    return 0;
  }
};

class UserFieldsTest : public testing::Test {
 protected:
  // Alternates are set on the fake frame and copied into the process directory before the map of
  // jdoe and bsmith is installed.
  UserFieldsTest() : window_(&frame) {
    frame.alternates = {{"GONE", "Gone Person (alt)"}};
    UserDirectory::Process().SetAlternateUsers(frame.alternates);
    auto map = std::make_unique<KXTaskUserMap>();
    map->Add({{"jdoe", "Jane Doe"}, {"bsmith", "Bob Smith"}}, 0);  // ends with "Add new user..."
    UserDirectory::Process().SetMap(std::move(map));
  }
  // Clearing both keeps the process-wide directory from leaking into other tests.
  ~UserFieldsTest() override {
    UserDirectory::Process().ForgetMap();
    UserDirectory::Process().SetAlternateUsers({});
  }
  // frame is declared before window_, so it is already constructed when window_ takes its address;
  // swapping the two would pass a pointer to an unbuilt frame.
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow window_;
};

TEST_F(UserFieldsTest, UserTextShowsNamesAlternatesOrTheId) {
  Window window;
  CKXUserField field(&window);
  // Surrounding spaces are ignored, the alternate "GONE" is found as "gone", and an unknown id
  // shows as itself. A field without a window shows the id even for a known user.
  EXPECT_EQ(field.DisplayText(" jdoe "), "Jane Doe");
  EXPECT_EQ(field.DisplayText("gone"), "Gone Person (alt)");
  EXPECT_EQ(field.DisplayText("nobody"), "nobody");
  EXPECT_EQ(CKXUserField(nullptr).DisplayText("jdoe"), "jdoe");
}

TEST_F(UserFieldsTest, ARemovedUsersIdStillShowsAndStaysSelectable) {
  CKXUserComboField combo;
  combo.Fill();
  EXPECT_EQ(combo.Items().front().label, "Everyone");
  EXPECT_EQ(combo.CellText("bsmith"), "Bob Smith");
  EXPECT_EQ(combo.CellText("gone"), "Gone Person (alt)");
  // A "~*~|" id shows its number followed by "(Group)", with the trailing space dropped.
  EXPECT_EQ(combo.CellText("~*~|7 "), "7 (Group)");
  EXPECT_EQ(combo.CellText("xyz"), "xyz");

  // Opening the drop-down on an id that is not in the list adds it, so it can be found and chosen.
  combo.DropDown("xyz");
  const int at = combo.IndexOf("xyz");
  ASSERT_GE(at, 0);
  EXPECT_EQ(combo.Choose(at), "xyz");
  combo.Fill();  // a refill keeps it
  EXPECT_GE(combo.IndexOf("xyz"), 0);
}

TEST_F(UserFieldsTest, CancellingAddNewUserRestoresThePreviousAssignee) {
  Window window;
  CKXUserComboField combo(&window);
  combo.Fill();
  combo.DropDown("bsmith");
  // Choosing Add new user asks the window once; the window cancels, so Choose returns the value
  // the drop-down opened with.
  EXPECT_EQ(combo.Choose(combo.IndexOf(KXTaskUserMap::kAddNewUserId)), "bsmith");
  EXPECT_EQ(window.newUserDialogs, 1);

  CKXUserComboField orphan;  // without a manager: the first item
  orphan.Fill();
  orphan.DropDown("bsmith");
  // Everyone is the first item after Fill, as the earlier test asserts, so that is the fallback
  // here.
  EXPECT_EQ(orphan.Choose(orphan.IndexOf(KXTaskUserMap::kAddNewUserId)), KXTaskUserMap::kEveryoneId);
}

TEST_F(UserFieldsTest, EveryoneAndNoneSortFirstOthersByName) {
  CKXUserComboField combo;
  combo.Fill();
  // With false, Everyone's key is four zero bytes and sorts before None; with true, it is a
  // different fixed four-byte key.
  const std::string everyone = combo.SortKey(KXTaskUserMap::kEveryoneId, false);
  const std::string none = combo.SortKey(KXTaskUserMap::kNoneId, false);
  EXPECT_EQ(everyone, std::string("\0\0\0\0", 4));
  EXPECT_LT(everyone, none);
  EXPECT_LT(combo.SortKey("bsmith", false), combo.SortKey("jdoe", false));  // Bob before Jane
  EXPECT_EQ(combo.SortKey(KXTaskUserMap::kEveryoneId, true), std::string("\x7F\xFF\xFF\xFF", 4));
}

TEST(MemoFields, HoverShowsPlainTextAfterHalfASecond) {
  CBrowseFieldWithTooltip subject;
  const std::string rtf = "{\\rtf1\\ansi Check the {\\b accruals}.\\par}";
  // The memo text appears only from 500 ms on and never for an empty memo. RTF control words and
  // braces are stripped, leaving the plain sentence first.
  EXPECT_FALSE(subject.HoverText(rtf, 499));
  EXPECT_FALSE(subject.HoverText("", 2000));
  const auto shown = subject.HoverText(rtf, 500);
  ASSERT_TRUE(shown);
  // Only the first 19 characters are compared, so whatever follows the sentence is not pinned.
  EXPECT_EQ(shown->substr(0, 19), "Check the accruals.");
}

TEST(MemoFields, AChangedMemoIsStampedForItsPart) {
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow window(&frame);
  // A fixed clock makes the stamps written by MemoChanged predictable.
  platform::ScopedClock clock(platform::OleFromYmdHms(2026, 3, 2, 10, 0, 0));
  store_test::IssueTable t({"A1"});
  d4go(t.table, 1);
  // Changing the resolution memo stamps kxdater and leaves kxdated blank; changing desc afterwards
  // sets kxdated equal to modifiedon.
  CTaskMemoField("resolution", "Resolution").MemoChanged(t.table);
  EXPECT_NE(GetIssueFieldText(t.table, "kxdater"), "");
  EXPECT_EQ(GetIssueFieldText(t.table, "kxdated"), "");
  CTaskMemoField("desc", "Description").MemoChanged(t.table);
  EXPECT_EQ(GetIssueFieldText(t.table, "kxdated"), GetIssueFieldText(t.table, "modifiedon"));
}

TEST(DocumentField, ChooserStartsWithNoneAndLinksHaveThreeColours) {
  testing_support::TempDir dir;
  CODE4 c4;
  DATA4* sh = d4create(&c4, dir.File("sh.dbf").c_str(),
                       {{"kxguid", 'C', 22, 0}, {"type", 'C', 1, 0}, {"schedule", 'C', 20, 0}, {"sch_desc", 'C', 100, 0}},
                       {{"T1", "kxguid", "", false, false}, {"t5", "UPPER(schedule)", "", false, false}});
  ASSERT_NE(sh, nullptr) << c4.errorText;
  store_test::AppendRecord(sh, {{"kxguid", "DOCB"}, {"schedule", "B2"}, {"sch_desc", "Payables"}});
  store_test::AppendRecord(sh, {{"kxguid", "DOCA"}, {"schedule", "a1"}, {"sch_desc", "Bank"}});
  // Choices puts None first, then orders documents by schedule regardless of case: a1 comes before
  // B2 even though B2 was appended first.
  const auto choices = CKXTaskDocumentField::Choices(sh);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].kxguid, "");  // None clears the issue's document
  EXPECT_EQ(choices[0].Text(), "None");
  EXPECT_EQ(choices[1].Text(), "a1 Bank");
  EXPECT_EQ(CKXTaskDocumentField::DisplayText(sh, "DOCB"), "B2 Payables");
  // An unknown guid shows as itself and an empty one stays empty.
  EXPECT_EQ(CKXTaskDocumentField::DisplayText(sh, "LOST"), "LOST");
  EXPECT_EQ(CKXTaskDocumentField::DisplayText(sh, ""), "");

  using S = CKXTaskDocumentField::LinkState;
  // The colour constants are pinned exactly; Normal has no background.
  EXPECT_EQ(CKXTaskDocumentField::LinkColor(S::Normal), 0xC56A31u);
  EXPECT_EQ(CKXTaskDocumentField::LinkBackground(S::Hot), 0x00A9F9u);
  EXPECT_EQ(CKXTaskDocumentField::LinkBackground(S::Pressed), 0xFF5606u);
  EXPECT_FALSE(CKXTaskDocumentField::LinkBackground(S::Normal));
  // The hand cursor needs a nonzero first argument and a non-blank document id.
  EXPECT_TRUE(CKXTaskDocumentField::ShowsHandCursor(3, "DOCA"));
  EXPECT_FALSE(CKXTaskDocumentField::ShowsHandCursor(0, "DOCA"));
  EXPECT_FALSE(CKXTaskDocumentField::ShowsHandCursor(3, " "));
}

TEST(DocumentField, SortingLooksEachDocumentUpAfreshForEveryOrdering) {
  testing_support::TempDir dir;
  CODE4 c4;
  DATA4* sh = d4create(&c4, dir.File("sh.dbf").c_str(),
                       {{"kxguid", 'C', 22, 0}, {"schedule", 'C', 20, 0}, {"sch_desc", 'C', 100, 0}},
                       {{"T1", "kxguid", "", false, false}});
  ASSERT_NE(sh, nullptr) << c4.errorText;
  store_test::AppendRecord(sh, {{"kxguid", "DOCB"}, {"schedule", "B2"}, {"sch_desc", "Payables"}});
  store_test::AppendRecord(sh, {{"kxguid", "DOCA"}, {"schedule", "a1"}, {"sch_desc", "Bank"}});
  store_test::IssueTable t;
  for (const char* doc : {"DOCB", "DOCA", "DOCB"}) store_test::AppendRecord(t.table, {{"docid", doc}});
  CKXTaskDocumentField field(sh);
  grid::CCodebaseDataSet data(t.table);
  // Builds a fresh row order of the issue table sorted on the document field alone.
  auto order = [&] {
    grid::RowOrder rows;
    std::string error;
    EXPECT_TRUE(grid::BuildRowOrder(data, {}, {{&field, false}}, rows, error)) << error;
    return rows.records;
  };
  // Record 2 refers to DOCA ("a1 Bank"), while records 1 and 3 refer to DOCB ("B2 Payables").
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{2, 1, 3}));  // "a1 Bank" before "B2 Payables"
  // Record 2 of sh is DOCA. Renaming its schedule to Z9 and flushing moves it last, which only
  // shows up if the second ordering reads the table again instead of reusing text from the first.
  d4go(sh, 2);
  ASSERT_EQ(f4assign(d4field(sh, "schedule"), "Z9"), 0);
  ASSERT_EQ(d4flush(sh), 0);
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 3, 2}));  // the renamed document is read again
}

TEST(DocumentField, EachDocumentKindGetsItsIcon) {
  using I = DocumentIcon;
  // The first row also has the traits of a mail item and an embedded file, yet it yields
  // Placeholder, so the placeholder check wins. A lower-case "l" yields Landscape while "P" yields
  // Document, and a name without .phfile still counts as linked when the last trait holds a
  // .phfile path.
  struct Case {
    DocumentTraits document;
    DocumentIcon icon;
  } cases[] = {
      {{"PB", "W", "Bank.phfile", "IPM.Note", true, "L", ""}, I::Placeholder},  // a placeholder first
      {{"", "W", "Letter", "IPM.Note", false, "", ""}, I::MailItem},
      {{"", "W", "Photo.PHIMAGE", "", true, "", ""}, I::LinkedImage},
      {{"", "W", "Contract.phfile", "", false, "", ""}, I::LinkedFile},
      {{"", "W", "Contract", "", false, "", "<path>c:/files/contract.phfile</path>"}, I::LinkedFile},
      {{"", "W", "Minutes.pdf", "", true, "L", ""}, I::EmbeddedFile},
      {{"", "W", "Lead schedule", "", false, "l", ""}, I::Landscape},
      {{"", "W", "Lead schedule", "", false, "P", ""}, I::Document},
      {{"", "", "", "", false, "", ""}, I::Document},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CKXDocumentHierarchyField::IconOf(c.document), c.icon) << c.document.fileName;
  EXPECT_NE(CKXDocumentHierarchyField::IconId(I::Placeholder), CKXDocumentHierarchyField::IconId(I::Document));
}

TEST(DocumentField, TheChooserShowsEachDocumentWithItsIcon) {
  testing_support::TempDir dir;
  CODE4 c4;
  DATA4* sh = d4create(&c4, dir.File("sh.dbf").c_str(),
                       {{"kxguid", 'C', 22, 0}, {"schedule", 'C', 20, 0}, {"plholdtype", 'C', 2, 0}},
                       {{"t5", "UPPER(schedule)", "", false, false}});
  ASSERT_NE(sh, nullptr) << c4.errorText;
  store_test::AppendRecord(sh, {{"kxguid", "DOCA"}, {"schedule", "A1"}, {"plholdtype", "PB"}});
  store_test::AppendRecord(sh, {{"kxguid", "DOCB"}, {"schedule", "B1"}});
  CKXTaskDocumentField field(sh);
  store_test::IssueTable t({"A1"});
  grid::CCodebaseDataSet data(t.table);
  // Fills the chooser's items from the document table, with None first.
  field.PrepareList(data);
  const auto& items = field.GetItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].icon, 0) << "None has no icon";
  // The document with plholdtype PB gets the placeholder icon; B1, whose plholdtype is blank, gets
  // the plain document icon.
  EXPECT_EQ(items[1].icon, CKXDocumentHierarchyField::IconId(DocumentIcon::Placeholder));
  EXPECT_EQ(items[2].icon, CKXDocumentHierarchyField::IconId(DocumentIcon::Document));
}

TEST(CustEnv, AlternateColourComesFromTheProfile) {
  testing_support::TempDir dir;
  // Both profile files start absent in the temporary directory, so the first read finds no
  // setting; the paths are reset to empty at the end so later tests do not read them.
  platform::SetProfilePaths(dir.File("p.ini"), dir.File("v.ini"));
  EXPECT_EQ(CKXTaskCustEnv::ProfileAlternateColor(), 0xFFFFFFu);  // missing means white
  ASSERT_TRUE(CKXTaskCustEnv::StoreAlternateColor(0xEEF5FF));
  CKXTaskCustEnv env(CKXTaskCustEnv::ProfileAlternateColor());
  // Row 1 takes the stored alternate colour and row 0 stays white.
  EXPECT_EQ(env.RowColor(1), 0xEEF5FFu);
  EXPECT_EQ(env.RowColor(0), 0xFFFFFFu);
  platform::SetProfilePaths("", "");
}

}  // namespace

namespace {

// Choosing "Add new user..." in a grid cell never stores that entry's id.
TEST_F(UserFieldsTest, TheGridStoresTheNewUserOrThePreviousAssigneeNeverTheEntry) {
  // Accepts the dialog: it reports newbie and installs a map that holds that user, so CellText
  // below can show the name.
  class AddingWindow : public Window {
   public:
    int OnNewUser(std::string& id, std::string& name) override {
      id = "newbie";
      name = "New Person";
      auto map = std::make_unique<KXTaskUserMap>();
      map->Add({{"jdoe", "Jane Doe"}, {"newbie", "New Person"}}, 0);
      UserDirectory::Process().SetMap(std::move(map));
      return 1;
    }
  } adding;
  CKXUserComboField combo(&adding);
  combo.DropDown("jdoe");
  // Storing the Add new user entry yields the newly added id, never the entry's own id.
  EXPECT_EQ(combo.ToStoredText(KXTaskUserMap::kAddNewUserId), "newbie");
  EXPECT_EQ(combo.CellText("newbie"), "New Person");

  Window cancelling;
  CKXUserComboField other(&cancelling);
  other.DropDown("bsmith");
  // When the dialog is cancelled, the value the drop-down opened with is stored; an ordinary id
  // passes straight through.
  EXPECT_EQ(other.ToStoredText(KXTaskUserMap::kAddNewUserId), "bsmith");
  EXPECT_EQ(other.ToStoredText("jdoe"), "jdoe");
}

}  // namespace
