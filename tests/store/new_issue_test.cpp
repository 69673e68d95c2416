// A new issue's identifier, defaults, values from the filter, dates and
// display texts.
#include <gtest/gtest.h>

#include <fstream>

#include "host/settings_collection.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/guid.h"
#include "platform/profile.h"
#include "store/codebase_rowset.h"
#include "store/field_display.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "store/new_issue.h"
#include "store/rich_text.h"
#include "tests/store/issue_table.h"
#include "tests/support/fake_frame.h"

namespace {

using store_test::IssueTable;

// Minimal task context: it hands out the test table's code base and reports no open issue numbers.
class Tasks : public IssueTaskContext {
 public:
  explicit Tasks(CODE4* code) : code_(code) {}
  CODE4* GetCodeBase() const override { return code_; }
  std::vector<std::string> GetOpenIssueNumbers() const override { return {}; }

 private:
  CODE4* code_;
};

// The settings table of a client file with the shared settings record "KX"
// defining two issue types.
void AddSettingsTable(IssueTable& t) {
  // The settings table "ac" is created in the issue table's folder and opened with the same code
  // base, so the code under test can find it through that code base.
  const std::string path = store_test::CreateTable(
      t.dir, "ac", {{"act_type", 'C', 1, 0}, {"code", 'C', 10, 0}, {"long_desc", 'M', 10, 0}},
      {{"T1", "code", "", false, false}});
  DATA4* ac = d4open(&t.code, path.c_str());
  ASSERT_NE(ac, nullptr);
  host::CXMLValueCollection settings;
  // Type "RF" carries both the rollforward and archive flags, while "PL" carries neither.
  std::string element = settings.GetUniqueArrayElement("tasks/types", -1);
  settings.SetValue(element + "/id", "RF");
  settings.SetBooleanValue(element + "/rollforward", true);
  settings.SetBooleanValue(element + "/archive", true);
  element = settings.GetUniqueArrayElement("tasks/types", -1);
  settings.SetValue(element + "/id", "PL");
  // Both records share code "KX". Only the act_type "C" record holds the settings XML, so the "U"
  // record's text must be passed over for the type flags to be found.
  store_test::AppendRecord(ac, {{"act_type", "U"}, {"code", "KX"}, {"long_desc", "<not the shared one/>"}});
  store_test::AppendRecord(ac, {{"act_type", "C"}, {"code", "KX"}, {"long_desc", settings.GetXML()}});
}

TEST(NewIssue, IdentifierIsAFreshGuidText) {
  // The identifier is 22 characters long, decodes back to a GUID, and differs between calls.
  const std::string a = NewIssueIdentifier();
  EXPECT_EQ(a.size(), 22u);
  EXPECT_TRUE(platform::Base64toGUIDA(a).has_value());
  EXPECT_NE(a, NewIssueIdentifier());
}

TEST(NewIssue, DefaultsFillANewRecord) {
  testing_support::TempDir profile;
  // Profile paths point into a temporary folder for the test and are cleared again at its end.
  platform::SetProfilePaths(profile.File("p.ini"), profile.File("v.ini"));
  testing_support::FakeFrame frame;
  frame.currentUser = "JDoe";
  testing_support::ScopedMainWindow window(&frame);
  const double utc = platform::OleFromYmdHms(2024, 5, 6, 7, 8, 9);
  // The clock guard fixes "now" to utc, so every date stamp below is predictable.
  platform::ScopedClock clock(utc);
  // With an existing record of id "4", the new record gets id "5".
  IssueTable t({"4"});

  ASSERT_EQ(d4append_start(t.table, 0), 0);
  d4blank(t.table);
  // Defaults are written between d4append_start and d4append into a blanked record, with no task
  // context.
  SetNewIssueDefaults(t.table, nullptr);
  ASSERT_EQ(d4append(t.table), 0);
  struct Expect {
    const char* field;
    std::string text;
  };
  const std::string stamp = platform::DateTimeToStringA(utc, 0);
  // createdby is the current user lowercased ("JDoe" becomes "jdoe"). All four date fields hold
  // the same text, DateTimeToStringA(utc, 0).
  const Expect expected[] = {{"createdby", "jdoe"}, {"assignedto", kEveryoneUserId}, {"status", "N"},
                             {"roll", "F"},         {"archive", "F"},                {"cleared", "F"},
                             {"priority", "1"},     {"percent", "0"},                {"createdon", stamp},
                             {"modifiedon", stamp}, {"kxdated", stamp},              {"kxdater", stamp},
                             {"id", "5"}};
  for (const auto& e : expected) EXPECT_EQ(GetIssueFieldText(t.table, e.field), e.text) << e.field;
  // The stored text converts back to the exact GMT value, and to local time within 1e-9 of
  // ToLocalTime.
  EXPECT_DOUBLE_EQ(StoredTextToGmtDateTime(stamp), utc);
  EXPECT_NEAR(StoredTextToLocalDateTime(stamp), platform::ToLocalTime(utc), 1e-9);
  platform::SetProfilePaths("", "");
}

// A value the engine refuses is reported by the field's name, and its error
// does not stay behind for a later, unrelated call.
TEST(NewIssue, RefusedDefaultsAreReportedAndLeaveNoErrorBehind) {
  testing_support::FakeFrame frame;
  frame.currentUser = "J\xE2\x9C\x93";  // a check mark: no character of the table's code page
  testing_support::ScopedMainWindow window(&frame);
  IssueTable t({"4"});
  ASSERT_EQ(d4append_start(t.table, 0), 0);
  d4blank(t.table);
  // The returned list names only the refused fields. The engine's error code is back at 0
  // afterwards, and the other defaults are still written.
  EXPECT_EQ(SetNewIssueDefaults(t.table, nullptr), std::vector<std::string>{"createdby"});
  EXPECT_EQ(t.code.errorCode, 0);
  EXPECT_EQ(GetIssueFieldText(t.table, "status"), "N");  // the others are written
  ASSERT_EQ(d4append(t.table), 0);
}

TEST(NewIssue, FilterValuesAreWrittenIntoTheNewRecord) {
  IssueTable t;
  AddSettingsTable(t);
  Tasks tasks(&t.code);
  struct Case {
    std::string filter;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // A term field='value' writes the value. Negations such as status<>'C' leave the field blank.
  // isassigned(name,assignedto) writes the name, but isassigned on createdby writes nothing, and
  // unknown fields are skipped. Quoted values keep any "&" they contain. A type term also sets
  // roll and archive from that type's settings flags, matched without case, while the type keeps
  // the case it was written in.
  const Case cases[] = {
      {"docid='DOC1' & status<>'C' & isassigned('bob',assignedto)",
       {{"docid", "DOC1"}, {"status", ""}, {"assignedto", "bob"}}},
      {"subject=\"A & B\" & priority='0'", {{"subject", "A & B"}, {"priority", "0"}}},
      // The quoting the filter editor writes, and its Not Started group.
      {"subject=[Bob's \"R&D\" budget]&priority='0'", {{"subject", "Bob's \"R&D\" budget"}, {"priority", "0"}}},
      {"(status='N'|status=' ')&priority='2'", {{"priority", "2"}}},
      {"type='rf'", {{"type", "rf"}, {"roll", "T"}, {"archive", "T"}}},
      {"type='PL' & cleared=.T.", {{"type", "PL"}, {"roll", "F"}, {"archive", "F"}, {"cleared", "T"}}},
      {"nosuch='x' & ISASSIGNED('amy',assignedto) & isassigned('XME',createdby)",
       {{"assignedto", "amy"}, {"createdby", ""}}},
      {"", {{"id", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    ASSERT_EQ(d4append_start(t.table, 0), 0);
    d4blank(t.table);
    // The filter values go into the blanked record between append start and append, just like the
    // defaults.
    ApplyFilterValues(t.table, c.filter, &tasks);
    for (const auto& [field, text] : c.fields) EXPECT_EQ(GetIssueFieldText(t.table, field), text) << field;
    ASSERT_EQ(d4append(t.table), 0);
  }
  // Without a task manager the type's flags are not looked up.
  ASSERT_EQ(d4append_start(t.table, 0), 0);
  d4blank(t.table);
  // With no task context the type text is written but its flags are not looked up, and no error
  // code is left behind.
  ApplyFilterValues(t.table, "type='RF'", nullptr);
  EXPECT_EQ(GetIssueFieldText(t.table, "roll"), "");  // left blank
  EXPECT_EQ(t.code.errorCode, 0);
}

TEST(IssueDates, DisplayFunctionsTreatSmallValuesAsNoDate) {
  using VariantVariable::Variable;
  const double gmt = platform::OleFromYmdHms(2024, 1, 15, 10, 30, 0);
  const double local = platform::ToLocalTime(gmt);
  // A value of date type is taken as GMT and shown in local time, while a plain double is taken as
  // already local. Small values such as 61.0 or 0, empty and null all show as "".
  EXPECT_EQ(VariableToLocalDateTime(Variable::Date(gmt), "%Y-%m-%d %H:%M"),
            platform::KXFormatDateTime(local, "%Y-%m-%d %H:%M"));
  EXPECT_EQ(VariableToLocalDateTime(Variable(local), "%Y-%m-%d %H:%M"),
            platform::KXFormatDateTime(local, "%Y-%m-%d %H:%M"));
  EXPECT_EQ(VariableToLocalDateTime(Variable(61.0), "%Y"), "");
  EXPECT_EQ(VariableToLocalDateTime(Variable::Date(0), "%Y"), "");
  EXPECT_EQ(VariableToLocalDateTime(Variable(), "%Y"), "");
  EXPECT_EQ(VariableToLocalDateTime(Variable::Null(), "%Y"), "");
  // With both flags set the GMT value is shown as local long date and time. With both cleared only
  // the long date of the unconverted value is shown.
  EXPECT_EQ(GMTDateTimeToSystemRegionLocaleDateTime(gmt, 1, 1),
            platform::FormatLocaleLongDate(local) + " " + platform::FormatLocaleTime(local));
  EXPECT_EQ(GMTDateTimeToSystemRegionLocaleDateTime(gmt, 0, 0), platform::FormatLocaleLongDate(gmt));
  EXPECT_EQ(GMTDateTimeToSystemRegionLocaleDateTime(61.0, 1, 1), "");
  // A zero local time stores as empty text, and empty text reads back as 0.
  EXPECT_EQ(LocalDateTimeToStoredText(0), "");
  EXPECT_EQ(StoredTextToLocalDateTime(""), 0);
}

TEST(RichText, OnlyRichTextIsConverted) {
  // The "\rtf" marker is found without regard to case, and control words and the font table are
  // dropped from the output.
  std::string rich = "{\\RTF1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b world\\b0}";
  RtfToPlainText(rich);
  EXPECT_EQ(rich, "Hello world");
  // Text that does not begin with the rich-text marker, here because of leading spaces, is left
  // untouched.
  std::string plain = "  {\\rtf not at the start";
  RtfToPlainText(plain);
  EXPECT_EQ(plain, "  {\\rtf not at the start");
}

TEST(FieldDisplay, ReportTexts) {
  testing_support::FakeFrame frame;
  frame.displayNames = {{"bob", "Bob Builder"}};
  testing_support::ScopedMainWindow window(&frame);
  IssueTable t;
  // The documents table uses tag T6 on kxguid. The first "D1" record has the wrong prg and is
  // passed over, so docid shows the "ac" record's schedule and sch_desc joined by a space.
  const std::string docs = store_test::CreateTable(
      t.dir, "sh", {{"kxguid", 'C', 22, 0}, {"prg", 'C', 2, 0}, {"schedule", 'C', 10, 0}, {"sch_desc", 'C', 60, 0}},
      {{"T6", "kxguid", "", false, false}});
  DATA4* sh = d4open(&t.code, docs.c_str());
  ASSERT_NE(sh, nullptr);
  store_test::AppendRecord(sh, {{"kxguid", "D1"}, {"prg", "wp"}, {"schedule", "X"}, {"sch_desc", "wrong kind"}});
  store_test::AppendRecord(sh, {{"kxguid", "D1"}, {"prg", "ac"}, {"schedule", "A-100"}, {"sch_desc", "Bank"}});
  // A document id holding a quote ("D'2") is still found.
  store_test::AppendRecord(sh, {{"kxguid", "D'2"}, {"prg", "ac"}, {"schedule", "B"}, {"sch_desc", "quoted id"}});
  store_test::AppendRecord(t.table, {{"docid", "D1"}, {"assignedto", "bob"}, {"status", "c"}, {"priority", "0"},
                                     {"roll", "T"}, {"subject", std::string(60, 's')},
                                     {"desc", "{\\rtf1 Plain \\b text\\b0}"}, {"percent", "50"}});
  store_test::AppendRecord(t.table, {{"docid", "D'2"}, {"subject", std::string(50, 'f')}});

  CodeBaseRowset::Rowset issues(&t.code, "ts");
  CodeBaseRowset::Rowset documents(&t.code, "sh", "T6");
  // The caller's filter on the documents rowset is put back after each lookup, as the check after
  // the loop confirms.
  documents.SetFilter("prg <> 'zz'");
  issues.MoveFirst();
  struct Case {
    std::string field, text;
  };
  // A 60-character subject is cut to 47 characters plus " ...", while a 50-character one stays
  // whole. A roll of T shows "True" and a blank archive "False". Rich-text desc is shown as plain
  // text, and an unknown field shows "".
  const Case first[] = {
      {"docid", "A-100 Bank"},  {"assignedto", "Bob Builder"}, {"status", "Completed"},
      {"priority", "High"},     {"roll", "True"},               {"archive", "False"},
      {"desc", "Plain text"},   {"percent", "50"},              {"subject", std::string(47, 's') + " ..."},
      {"nosuch", ""},
  };
  for (const auto& c : first) EXPECT_EQ(GetIssueFieldDisplayValue(issues, &documents, c.field), c.text) << c.field;
  EXPECT_EQ(documents.GetFilter(), "prg <> 'zz'");
  issues.MoveNext();
  EXPECT_EQ(GetIssueFieldDisplayValue(issues, &documents, "docid"), "B quoted id");
  EXPECT_EQ(GetIssueFieldDisplayValue(issues, &documents, "subject"), std::string(50, 'f'));
  // Without a documents rowset the document column shows an empty text.
  EXPECT_EQ(GetIssueFieldDisplayValue(issues, nullptr, "docid"), "");
  // Longer input keeps its first 47 characters followed by " ...", so none of the bytes after the
  // x's remain.
  EXPECT_EQ(CutDisplayValue(std::string(48, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9"), std::string(47, 'x') + " ...");
}

}  // namespace
