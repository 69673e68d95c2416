// View filters run against a real issue table: the five default views, type
// and assignee conditions through isassigned and ISSUETYPE, and the OK check
// of the filter editor.
#include <set>

#include <gtest/gtest.h>

#include "custom/filter_functions.h"
#include "custom/filter_text.h"
#include "custom/view_filter_model.h"
#include "custom/views.h"
#include "host/settings_collection.h"
#include "tests/support/recording_services.h"
#include "tests/support/temp_dir.h"
#include "users/user_directory.h"
#include "xbase/codebase/codebase.h"

namespace {

using Ids = std::set<std::string>;

// The id stored in the assignee field for Everyone. The two-argument isassigned counts it as a
// match for any user (issue C), but the three-argument form does not.
constexpr const char* kEveryone = "AERq8FuI0H2LWHLNo6P8yi";
// Both ids fill the whole 22-character docid field, so a comparison against either one tests the
// full field, not a prefix.
constexpr const char* kDoc1 = "Doc1Doc1Doc1Doc1Doc1AA";
constexpr const char* kDoc2 = "Doc2Doc2Doc2Doc2Doc2AA";

struct Issue {
  const char* id;
  const char* type;
  const char* status;
  const char* cleared;
  const char* assignedto;
  const char* createdby;
  const char* completeby;
  const char* docid;
  std::vector<std::string> types;  // for "--"
};

// Builds the exinfo memo for an issue of several types. Each id goes into a new element appended
// to the tasks/types array, and the collection's XML text is returned for storing.
std::string TypeList(const std::vector<std::string>& ids) {
  host::CXMLValueCollection info;
  for (const std::string& id : ids) info.SetValue(info.GetUniqueArrayElement("tasks/types", -1) + "/id", id);
  return info.GetXML();
}

class IssueTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table has every field the tested filters name, including subject and priority used by
    // editor-built filters. The memo field exinfo holds the type list for issues of type --.
    const std::vector<xbase::FieldDef> fields = {
        {"kxguid", 'C', 22, 0},     {"id", 'C', 20, 0},       {"type", 'C', 2, 0},
        {"subject", 'C', 60, 0},    {"status", 'C', 1, 0},    {"cleared", 'L', 1, 0},
        {"assignedto", 'C', 22, 0}, {"createdby", 'C', 20, 0}, {"completeby", 'C', 20, 0},
        {"clearedby", 'C', 20, 0},  {"docid", 'C', 22, 0},    {"dueon", 'C', 19, 0},
        {"priority", 'C', 1, 0}, {"exinfo", 'M', 10, 0}};
    // Creates the file in the temporary directory with one index tag on upper(id), so ids are
    // indexed without regard to case.
    ts = d4create(&c4, dir.File("clientts.dbf").c_str(), fields, {{"T14", "upper(id)", "", false, false}});
    ASSERT_NE(ts, nullptr) << c4.errorText;
    d4alias_set(ts, "TS");
    // Each row is built to separate one condition. A is jdoe's own open issue. B is assigned to
    // group 12 and completed by jdoe. C has several types and is assigned to Everyone. D is
    // cleared, with no type and no document. E belongs to mary. F is assigned to group 99 and has
    // a blank status.
    const Issue issues[] = {
        {"A", "RN", "N", "F", "jdoe", "jdoe", "", kDoc1, {}},
        {"B", "CI", "C", "F", "~*~|12", "bob", "jdoe", kDoc2, {}},
        {"C", "--", "I", "F", kEveryone, "bob", "", kDoc1, {"CI", "RN"}},
        {"D", "", "C", "T", "JDoe", "mary", "~*~|12", "", {}},
        {"E", "CN", "W", "F", "mary", "mary", "", kDoc1, {}},
        {"F", "RN", "", "F", "~*~|99", "jdoe", "", "", {}},
    };
    for (const Issue& i : issues) {
      ASSERT_EQ(d4append_start(ts, 0), 0);
      // Blanking the new record gives every field not assigned below, kxguid included, an empty
      // value.
      d4blank(ts);
      f4assign(d4field(ts, "id"), i.id);
      f4assign(d4field(ts, "type"), i.type);
      f4assign(d4field(ts, "status"), i.status);
      f4assign(d4field(ts, "cleared"), i.cleared);
      f4assign(d4field(ts, "assignedto"), i.assignedto);
      f4assign(d4field(ts, "createdby"), i.createdby);
      f4assign(d4field(ts, "completeby"), i.completeby);
      f4assign(d4field(ts, "docid"), i.docid);
      // Only the issue of type -- gets a type list; the others leave exinfo empty.
      if (!i.types.empty()) f4memo_assign(d4field(ts, "exinfo"), TypeList(i.types));
      ASSERT_EQ(d4append(ts), 0) << c4.errorText;
    }
    // jdoe belongs to group 12 only.
    custom::RegisterIssueFilterFunctions(c4.functions, [](std::string_view user, std::string_view group) {
      // The callback is true only for the pair jdoe and 12, which is why B matches jdoe and F,
      // assigned to group 99, does not.
      return user == "jdoe" && group == "12";
    });
  }

  // The ids of the issues a filter selects.
  Ids Select(const std::string& filter) {
    // Runs the filter over the table, skipping deleted records, and collects the trimmed id of
    // each record it visits. A parse failure is reported as a test failure with the environment's
    // error text. The filter is released before the set is returned.
    Ids ids;
    X4FILTER x4;
    EXPECT_EQ(x4init_info(&x4, ts, filter.c_str(), x4skipDeleted), 0) << filter << ": " << c4.errorText;
    // The loop continues only while x4top or x4skip returns r4success, so end of file and errors
    // both stop it.
    for (int rc = x4top(&x4); rc == r4success; rc = x4skip(&x4, 1)) ids.insert(f4trmstr(d4field(ts, "id")));
    x4release(&x4);
    return ids;
  }

  // A default view's filter as the grid receives it for jdoe with document 1 selected.
  std::string DefaultFilter(const std::string& viewId) {
    for (const custom::ViewDefinition& v : custom::DefaultViewDefinitions()) {
      // The context says the host is available, the user is JDoe and kDoc1 is selected. So XME
      // expands to the lower-cased jdoe and XDOC expands to kDoc1.
      if (v.id == viewId) return custom::ExpandViewFilter(v.filter, {true, "JDoe", kDoc1});
    }
    // An unknown view id fails the test and returns an empty filter.
    ADD_FAILURE() << viewId;
    return {};
  }

  testing_support::TempDir dir;
  // One environment owns the open table and the registered filter functions that Select and
  // ValidateFilter use.
  CODE4 c4;
  DATA4* ts = nullptr;
};

TEST_F(IssueTable, AllIssues) { EXPECT_EQ(Select(DefaultFilter("all")), (Ids{"A", "B", "C", "D", "E", "F"})); }

TEST_F(IssueTable, MyOutstandingIssues) {
  // Assigned to jdoe or Everyone, not completed, not cleared; B is completed,
  // F's group does not hold jdoe, E is someone else's.
  EXPECT_EQ(Select(DefaultFilter("user")), (Ids{"A", "C"}));
}

// B has status C and is not cleared. D also has status C but is cleared, so only B remains.
TEST_F(IssueTable, UnclearedIssues) { EXPECT_EQ(Select(DefaultFilter("complete")), (Ids{"B"})); }

// The two issues with status C, B and D, are not selected. The four others are, and C is matched
// through its type list.
TEST_F(IssueTable, IssuesByType) { EXPECT_EQ(Select(DefaultFilter("type")), (Ids{"A", "C", "E", "F"})); }

TEST_F(IssueTable, SelectedDocumentIssues) {
  // A, C and E are the issues that carry kDoc1.
  EXPECT_EQ(Select(DefaultFilter("document")), (Ids{"A", "C", "E"}));
  // No document selected: docid='' compares on the length of the empty text
  // and so selects every issue.
  EXPECT_EQ(Select(custom::ExpandViewFilter("docid='XDOC'", {true, "jdoe", ""})), (Ids{"A", "B", "C", "D", "E", "F"}));
  // "None" in the editor selects the issues on the client file as a whole.
  EXPECT_EQ(Select("docid='" + std::string(21, ' ') + "'"), (Ids{"D", "F"}));
}

TEST_F(IssueTable, IssueTypeMatchesSingleAndSeveralTypes) {
  const custom::FilterContext ctx{true, "jdoe", ""};
  // RN matches A and F by their own type field, and C because RN is in its type list.
  EXPECT_EQ(Select(custom::ExpandViewFilter("type='RN'", ctx)), (Ids{"A", "C", "F"}));
  // The type constant matches in any case. C is the only issue holding CI that is not completed,
  // since B has status C.
  EXPECT_EQ(Select(custom::ExpandViewFilter("type='ci'&status<>'C'", ctx)), (Ids{"C"}));
  // A blank type matches only D, whose type field is empty; C's -- does not count as blank.
  EXPECT_EQ(Select(custom::ExpandViewFilter("type='  '", ctx)), (Ids{"D"}));
  // An ISSUETYPE call written directly, with a type no issue has, selects nothing.
  EXPECT_EQ(Select("ISSUETYPE('ZZ')"), Ids{});
}

TEST_F(IssueTable, IsAssignedForms) {
  // Two arguments: the user, the user's groups, Everyone; the id ignores case.
  EXPECT_EQ(Select("isassigned('jdoe',assignedto)"), (Ids{"A", "B", "C", "D"}));
  // Three arguments: Everyone does not count.
  EXPECT_EQ(Select("isassigned('jdoe',assignedto,0)"), (Ids{"A", "B", "D"}));
  // Among the completeby values, only B's plain jdoe and D's group 12 form match jdoe, so B and D
  // are found.
  EXPECT_EQ(Select("isassigned('jdoe',completeby,0)"), (Ids{"B", "D"}));
  // createdby holds plain user ids, and A's and F's are jdoe; the upper-case argument still finds
  // them.
  EXPECT_EQ(Select("isassigned('JDOE',createdby)"), (Ids{"A", "F"}));
  // A user in no group and named on no issue matches nothing once Everyone is excluded.
  EXPECT_EQ(Select("isassigned('nobody',assignedto,0)"), Ids{});
}

TEST_F(IssueTable, FiltersFromTheEditorRunAsBuilt) {
  // mary is offered under the display name Mary, which SelectText below uses to pick her id.
  custom::ViewFilterModel model({}, {{kEveryone, "Everyone"}, {"mary", "Mary"}}, {}, 0);
  model.Combo(custom::FilterControl::Status).SelectText("Not Started");
  model.Combo(custom::FilterControl::Cleared).SelectText("Not Cleared");
  // Not started includes the blank status, and both need "not cleared".
  EXPECT_EQ(Select(custom::ExpandViewFilter(model.StoredFilter(), {true, "jdoe", ""})), (Ids{"A", "F"}));
  // Parsing an empty simple filter clears the combo choices made above before the next filter is
  // built.
  model.ParseSimpleFilter("");
  model.Combo(custom::FilterControl::CreatedBy).SelectText("Mary");
  model.SetAdditional("status='W'|cleared=.T.");
  // The created-by choice becomes an isassigned term on the user id. The extra text is appended
  // after & inside parentheses, so its OR cannot reach the simple part.
  EXPECT_EQ(model.StoredFilter(), "isassigned('mary',createdby)&(status='W'|cleared=.T.)");
  // D is cleared and E has status W, and both were created by mary.
  EXPECT_EQ(Select(custom::ExpandViewFilter(model.StoredFilter(), {true, "jdoe", ""})), (Ids{"D", "E"}));
}

TEST_F(IssueTable, QuotedUserIdsCannotWidenAFilter) {
  // An id built to break out of its constant is only an id: it selects what
  // an unknown user's condition selects (the issues assigned to Everyone).
  custom::ViewFilterModel model({}, {{"x')|.T.|('", "Trouble"}}, {}, 0);
  // Choosing this display name puts its id into the stored filter through the quoting rules, so
  // the filter still parses as a single isassigned call.
  model.Combo(custom::FilterControl::AssignedTo).SelectText("Trouble");
  EXPECT_EQ(Select(model.StoredFilter()), (Ids{"C"}));
  // With the same id as the current user and Everyone excluded, nothing matches at all.
  EXPECT_EQ(Select(custom::ExpandViewFilter("isassigned('XME',assignedto,0)", {true, "x')|.T.|('", ""})), Ids{});
}

TEST_F(IssueTable, OkCheckParsesAgainstTheIssueTable) {
  using custom::ViewFilterModel;
  // A default-view filter with XME unexpanded still parses, because XME is only text inside a
  // constant.
  EXPECT_EQ(ViewFilterModel::ValidateFilter(&c4, "status<>'C'&cleared=.F.&isassigned('XME',assignedto)"), std::nullopt);
  EXPECT_EQ(ViewFilterModel::ValidateFilter(&c4, ""), std::nullopt);
  // An unknown field name is refused with a message that starts with the fixed prefix and has more
  // text after it.
  const auto refused = ViewFilterModel::ValidateFilter(&c4, "status='C'&nosuchfield=1");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->rfind("Invalid Filter: ", 0), 0u) << *refused;
  EXPECT_GT(refused->size(), std::string("Invalid Filter: ").size());
  // A refused check leaves no error code on the environment, so later calls on c4 are unaffected.
  EXPECT_EQ(c4.errorCode, 0);
  // A constant with no closing quote is refused too.
  EXPECT_TRUE(ViewFilterModel::ValidateFilter(&c4, "status='C"));
  // Without an environment the filter is stored unchecked.
  EXPECT_EQ(ViewFilterModel::ValidateFilter(nullptr, "status="), std::nullopt);
}

TEST_F(IssueTable, OkShowsTheRefusalAndKeepsTheDialogOpen) {
  testing_support::RecordingServices services;
  host::ScopedHostServices scoped(services);
  custom::ViewFilterModel model({}, {}, {}, 0);
  // The High priority choice is stored as priority '0'.
  model.Combo(custom::FilterControl::Priority).SelectText("High");
  // An incomplete comparison makes the combined filter fail to parse.
  model.SetAdditional("percent>");
  // OnOK shows one exclamation message box with the product caption and returns false. The dialog
  // therefore stays open and no result is kept.
  EXPECT_FALSE(model.OnOK(&c4));
  ASSERT_EQ(services.calls.size(), 1u);
  EXPECT_EQ(services.calls[0].text.rfind("Invalid Filter: ", 0), 0u);
  EXPECT_EQ(services.calls[0].caption, "Papyrel");
  EXPECT_EQ(services.calls[0].flags, host::MB_OK | host::MB_ICONEXCLAMATION);
  EXPECT_EQ(model.Result(), "");
  // Replacing the extra text with a valid condition lets OK succeed without another message.
  model.SetAdditional("subject='x'");
  EXPECT_TRUE(model.OnOK(&c4)) << services.calls.back().text;
  EXPECT_EQ(model.Result(), "priority='0'&(subject='x')");
  EXPECT_EQ(services.calls.size(), 1u);
}

TEST_F(IssueTable, OkCheckRegistersTheIssueFunctionsWhenMissing) {
  // A second environment opens the same file with no functions registered. ValidateFilter must
  // register ISSUETYPE and isassigned itself for this filter to parse.
  CODE4 fresh;
  DATA4* other = d4open(&fresh, dir.File("clientts.dbf").c_str());
  ASSERT_NE(other, nullptr) << fresh.errorText;
  // The reopened table gets the same alias as the fixture's table.
  d4alias_set(other, "TS");
  EXPECT_EQ(custom::ViewFilterModel::ValidateFilter(&fresh, "ISSUETYPE('RN')&isassigned('a',assignedto,0)"),
            std::nullopt);
}

// IsUserInGroupOfUserList answers from the process-wide user directory. It gives false while no
// map is set. After that it gives true only for a user the map holds, found in any case, and a
// group listed under that user.
TEST(UserListMembership, FindsTheUserIgnoringCaseThenAsksTheSecuredList) {
  platform::XmlDocument users = platform::XmlDocument::Parse(
      "<users><user><user_id>JDoe</user_id><first_name>John</first_name><last_name>Doe</last_name>"
      "<groups><group><act_num>12</act_num></group></groups></user></users>");
  platform::XmlDocument groups = platform::XmlDocument::Parse(
      "<groups><group><act_num>12</act_num><description>Auditors</description></group></groups>");
  ASSERT_TRUE(users && groups);
  EXPECT_FALSE(custom::IsUserInGroupOfUserList("jdoe", "12"));  // no list yet
  // A map has to be installed before the parsed users and groups can be added and any lookup can
  // succeed.
  UserDirectory::Process().SetMap(std::make_unique<KXTaskUserMap>());
  UserDirectory::Process().Map()->Add(users, groups);
  EXPECT_TRUE(custom::IsUserInGroupOfUserList("jdoe", "12"));
  EXPECT_FALSE(custom::IsUserInGroupOfUserList("jdoe", "13"));
  EXPECT_FALSE(custom::IsUserInGroupOfUserList("mary", "12"));
  // The process-wide map is forgotten, so later tests again see no list.
  UserDirectory::Process().ForgetMap();
}

}  // namespace
