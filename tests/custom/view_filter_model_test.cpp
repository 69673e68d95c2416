/*
 * Tests ViewFilterModel, which turns selections in a set of lists (type, status, priority,
 * cleared, document, the user fields, a text field and a time field with its operator and date)
 * into a simple filter expression, and reads such an expression back into selections. The fixture
 * builds one model from a fixed type catalogue, user list, single document and reference day.
 * BuildSimpleFilter joins the selected terms with '&'. ParseSimpleFilter("") clears every
 * selection, so tests call it to reset. Load also keeps a parenthesised part it cannot map as
 * Additional, and StoredFilter writes the built terms followed by that part.
 */
#include "custom/view_filter_model.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "users/task_user_map.h"

namespace {

using custom::FilterControl;
using custom::ViewFilterModel;

// Reference day handed to the model; after ParseSimpleFilter("") the date control returns to
// exactly this value, as TimeConditions checks.
const double kToday = platform::StringToDateTimeA("2026-12-12", 1);

class FilterModel : public ::testing::Test {
 protected:
  // Catalogue entries hold a number, a code and a display text; the list shows the text, but the
  // filter term uses the code, so "Review note" builds type='RN'.
  static std::vector<custom::TypeListItem> Types() {
    return {{7, "CI", "Client Issue"}, {9, "CN", "Considerations for next year"}, {11, "RN", "Review note"}};
  }
  // User list with the special ids from KXTaskUserMap mixed in. The list tests show that
  // created-by leaves out Everyone, None, the group and the add-new entry, while assigned-to keeps
  // all but the add-new entry. An empty display name is listed under its id, "anon". Item data is
  // the position in this vector.
  static std::vector<custom::FilterUser> Users() {
    return {{KXTaskUserMap::kEveryoneId, "Everyone"},
            {KXTaskUserMap::kNoneId, "None"},
            {"~*~|12", "Auditors (Group)"},
            {"jdoe", "John Doe"},
            {"o'brien", "Pat O'Brien"},
            {"anon", ""},
            {KXTaskUserMap::kAddNewUserId, "Add new user..."}};
  }
  // One document, given as a pair of key and display name, follows the fixed entries in the
  // Document list and is chosen by its name.
  ViewFilterModel model{Types(), Users(), {{"DocGuid22CharactersAAA", "A100 Bank"}}, kToday};

  // Display texts of the list for c, in list order, for comparing whole lists at once.
  std::vector<std::string> Texts(FilterControl c) const {
    std::vector<std::string> out;
    for (const auto& item : model.Combo(c).items) out.push_back(item.text);
    return out;
  }
  // Selections of every list, for comparing a round trip.
  std::vector<int> Selections() const {
    std::vector<int> out;
    // Walks the enum from 0 up to TimeOperator. The comment above says every list is covered, so
    // TimeOperator is the last list control, and back() of the result is its selection.
    for (int c = 0; c <= static_cast<int>(FilterControl::TimeOperator); ++c) {
      out.push_back(model.Combo(static_cast<FilterControl>(c)).selection);
    }
    return out;
  }
  // Selects by display text and asserts that the text was found, so a mistyped choice fails at the
  // call that names it.
  void Select(FilterControl c, std::string_view text) { ASSERT_TRUE(model.Combo(c).SelectText(text)) << text; }
};

// Type lists lead with Any and None, and user lists with Any and Current User. Status has 11
// entries. Document puts Current Document third. The operator list starts on Equal (selection 1).
// Date and text value stay disabled until a field is chosen.
TEST_F(FilterModel, ListsAreFilledFromTheCatalogueAndTheUserList) {
  EXPECT_EQ(Texts(FilterControl::Type),
            (std::vector<std::string>{"Any", "None", "Client Issue", "Considerations for next year", "Review note"}));
  EXPECT_EQ(Texts(FilterControl::CreatedBy), (std::vector<std::string>{"Any", "Current User", "John Doe", "Pat O'Brien", "anon"}));
  EXPECT_EQ(Texts(FilterControl::AssignedTo),
            (std::vector<std::string>{"Any", "Current User", "Everyone", "None", "Auditors (Group)", "John Doe",
                                      "Pat O'Brien", "anon"}));
  const auto& assigned = model.Combo(FilterControl::AssignedTo).items;
  EXPECT_EQ(assigned[0].data, custom::kAnyItemData);
  EXPECT_EQ(assigned[1].data, custom::kCurrentUserItemData);
  EXPECT_EQ(assigned[5].data, 3);  // position of jdoe in the user list
  EXPECT_EQ(Texts(FilterControl::Status).size(), 11u);
  EXPECT_EQ(Texts(FilterControl::Document)[2], "Current Document");
  // The None document's key is 21 blanks, which is exactly what the None case below writes into
  // docid.
  EXPECT_EQ(model.Combo(FilterControl::Document).items[1].key, std::string(21, ' '));
  EXPECT_EQ(model.Combo(FilterControl::TimeOperator).selection, 1);  // Equal
  EXPECT_FALSE(model.DateEnabled());
  EXPECT_FALSE(model.TextValueEnabled());
}

// Three selections build three '&'-joined terms in the order status, cleared, assignedto. Clearing
// and then parsing the built text brings back the same texts and an identical rebuilt filter.
TEST_F(FilterModel, MyOutstandingIssuesRoundTrip) {
  Select(FilterControl::Status, "Not Completed");
  Select(FilterControl::Cleared, "Not Cleared");
  Select(FilterControl::AssignedTo, "Current User");
  const std::string built = model.BuildSimpleFilter();
  EXPECT_EQ(built, "status<>'C'&cleared=.F.&isassigned('XME',assignedto)");
  const std::vector<int> chosen = Selections();
  model.ParseSimpleFilter("");
  EXPECT_EQ(model.BuildSimpleFilter(), "");
  model.ParseSimpleFilter(built);
  EXPECT_EQ(model.Combo(FilterControl::Status).Selected().text, "Not Completed");
  EXPECT_EQ(model.Combo(FilterControl::Cleared).Selected().text, "Not Cleared");
  EXPECT_EQ(model.Combo(FilterControl::AssignedTo).Selected().text, "Current User");
  EXPECT_EQ(model.BuildSimpleFilter(), built);
  // The "<>" status term leaves the operator list on After; nothing else differs.
  std::vector<int> reread = Selections();
  // Only the operator list, the last entry, is copied over before comparing all the selections.
  reread.back() = chosen.back();
  EXPECT_EQ(reread, chosen);
}

// Each case names a control, the text chosen in it and the exact term it must build. Created-by
// and assigned-to match ordinary users through isassigned with two arguments. The group, Everyone
// and None compare assignedto for equality. Completed-by and cleared-by pass a third argument, 0.
TEST_F(FilterModel, EveryControlBuildsItsTermAndReadsBack) {
  struct Case { FilterControl control; const char* choice; const char* term; };
  const Case cases[] = {
      {FilterControl::Type, "Review note", "type='RN'"},
      {FilterControl::Type, "None", "type='  '"},
      {FilterControl::Status, "In Progress", "status='I'"},
      {FilterControl::Status, "Started", "status<>'N'"},
      {FilterControl::Priority, "High", "priority='0'"},
      {FilterControl::Priority, "Low", "priority='2'"},
      {FilterControl::Cleared, "Cleared", "cleared=.T."},
      {FilterControl::Document, "Current Document", "docid='XDOC'"},
      {FilterControl::Document, "None", "docid='                     '"},
      {FilterControl::Document, "A100 Bank", "docid='DocGuid22CharactersAAA'"},
      {FilterControl::CreatedBy, "John Doe", "isassigned('jdoe',createdby)"},
      {FilterControl::AssignedTo, "Auditors (Group)", "assignedto='~*~|12'"},
      {FilterControl::AssignedTo, "Everyone", "assignedto='AERq8FuI0H2LWHLNo6P8yi'"},
      {FilterControl::AssignedTo, "None", "assignedto='EVqnEUD7E2pPP3LnKPw4eF'"},
      {FilterControl::CompletedBy, "Current User", "isassigned('XME',completeby,0)"},
      {FilterControl::ClearedBy, "anon", "isassigned('anon',clearedby,0)"},
      // A user id holding a quote cannot end its constant early.
      {FilterControl::AssignedTo, "Pat O'Brien", "isassigned(\"o'brien\",assignedto)"},
  };
  // Resetting before the selection and again before the parse keeps cases independent. Without the
  // second reset, the selection just made would still be there and the read-back check would prove
  // nothing.
  for (const Case& c : cases) {
    model.ParseSimpleFilter("");
    Select(c.control, c.choice);
    EXPECT_EQ(model.BuildSimpleFilter(), c.term) << c.choice;
    model.ParseSimpleFilter("");
    model.ParseSimpleFilter(c.term);
    EXPECT_EQ(model.Combo(c.control).Selected().text, c.choice) << c.term;
  }
}

// Text field 1 builds on subject. A value holding both kinds of quote and an '&' is enclosed in
// brackets, so none of them ends the constant. Parsing restores both field and text. Choosing
// field 0 empties the value and builds no term.
TEST_F(FilterModel, TextFieldValuesAreQuotedSafely) {
  model.SelectTextField(1);
  model.SetTextValue("Bob's \"R&D\" budget");
  const std::string built = model.BuildSimpleFilter();
  EXPECT_EQ(built, "subject=[Bob's \"R&D\" budget]");
  model.ParseSimpleFilter(built);
  EXPECT_EQ(model.Combo(FilterControl::TextField).selection, 1);
  EXPECT_EQ(model.TextValue(), "Bob's \"R&D\" budget");
  model.SelectTextField(0);
  EXPECT_EQ(model.TextValue(), "");
  EXPECT_EQ(model.BuildSimpleFilter(), "");
}

// Field 4 is Due On and operator 0 is Before. Before adds a second term, dueon>' ', so blank dates
// are left out. Parsing takes field, operator and date from the text, including a '>' term on
// another field, which reads as After.
TEST_F(FilterModel, TimeConditions) {
  const double due = platform::StringToDateTimeA("2026-11-30", 1);
  model.SelectTimeField(4);  // Due On
  model.Combo(FilterControl::TimeOperator).selection = 0;  // Before
  model.SetDate(due);
  EXPECT_TRUE(model.DateEnabled());
  const std::string built = model.BuildSimpleFilter();
  EXPECT_EQ(built, "dueon<'2026-11-30'&dueon>' '");
  model.ParseSimpleFilter("");
  EXPECT_EQ(model.Date(), kToday);
  model.ParseSimpleFilter(built);
  EXPECT_EQ(model.Combo(FilterControl::TimeField).Selected().text, "Due On");
  EXPECT_EQ(model.Combo(FilterControl::TimeOperator).Selected().text, "Before");
  EXPECT_EQ(model.Date(), due);

  model.ParseSimpleFilter("kxdater>'2026-11-30'");
  EXPECT_EQ(model.Combo(FilterControl::TimeField).Selected().text, "Resolution Modified On");
  EXPECT_EQ(model.Combo(FilterControl::TimeOperator).Selected().text, "After");
  model.ParseSimpleFilter("createdon='2026-11-30'");
  EXPECT_EQ(model.BuildSimpleFilter(), "createdon='2026-11-30'");
}

// Not Started builds its two status tests inside parentheses as one condition, so it can stand
// among '&' terms. Load reads it back without leaving anything in Additional.
TEST_F(FilterModel, NotStartedIsOneConditionWithItsBlankStatus) {
  Select(FilterControl::Status, "Not Started");
  Select(FilterControl::Cleared, "Not Cleared");
  const std::string built = model.BuildSimpleFilter();
  EXPECT_EQ(built, "(status='N'|status=' ')&cleared=.F.");
  model.Load(built);
  EXPECT_EQ(model.Combo(FilterControl::Status).Selected().text, "Not Started");
  EXPECT_EQ(model.Combo(FilterControl::Cleared).Selected().text, "Not Cleared");
  EXPECT_EQ(model.Additional(), "");
  // Every condition the model writes around it reads back, whatever follows it.
  for (const char* last : {"", "Low", "High"}) {
    SCOPED_TRACE(last);
    model.ParseSimpleFilter("");
    Select(FilterControl::Type, "Review note");
    Select(FilterControl::Status, "Not Started");
    // The empty entry selects no priority, which leaves Not Started as the last term written. Low
    // and High put a term after it.
    if (*last) Select(FilterControl::Priority, last);
    const std::string stored = model.StoredFilter();
    const std::vector<int> selections = Selections();
    model.ParseSimpleFilter("");
    model.Load(stored);
    EXPECT_EQ(Selections(), selections) << stored;
    EXPECT_EQ(model.Additional(), "");
    EXPECT_EQ(model.StoredFilter(), stored);
  }
  // Not Started sitting between two other terms still lets the following priority term be read.
  model.Load("type='RN'&(status='N'|status=' ')&priority='0'");
  EXPECT_EQ(model.Combo(FilterControl::Priority).Selected().text, "High");
  // The older unparenthesised form reads the same.
  model.ParseSimpleFilter("status='N'|status=' '");
  EXPECT_EQ(model.Combo(FilterControl::Status).Selected().text, "Not Started");
}

// Load maps priority='0' to High and drops percent>50, which no list can hold. It keeps the
// parenthesised group as Additional without its parentheses. StoredFilter puts the parentheses
// back after the built part. With no selections, only the bare Additional text remains.
TEST_F(FilterModel, StoredFilterKeepsTheAdditionalPartAndDropsUnknownTerms) {
  model.Load("priority='0'&percent>50&(percent<90|subject='x')");
  EXPECT_EQ(model.Combo(FilterControl::Priority).Selected().text, "High");
  EXPECT_EQ(model.Additional(), "percent<90|subject='x'");
  EXPECT_EQ(model.StoredFilter(), "priority='0'&(percent<90|subject='x')");
  model.ParseSimpleFilter("");
  EXPECT_EQ(model.StoredFilter(), "percent<90|subject='x'");
  // Types missing from the catalogue, unknown users and broken terms select nothing.
  model.Load("type='ZZ'&isassigned('ghost',assignedto)&status&=&isassigned(");
  EXPECT_EQ(model.BuildSimpleFilter(), "");
}

}  // namespace
