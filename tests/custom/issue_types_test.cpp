/*
 * Tests the issue type catalogue kept in an XML value collection under tasks/types. It covers
 * which default types are written for a country, and how defaults are added to shared and personal
 * documents only where they are missing. It also covers id lookups, both direct and through the
 * host frame, and per-type flags with their fallbacks to an older key and to the typenone entry.
 * The last parts cover the sort key for blank and multiple types, and how choosing one, several or
 * no types updates an issue record and its exinfo list.
 */
#include "custom/issue_types.h"

#include <map>

#include <gtest/gtest.h>

#include "custom/client_defaults.h"
#include "custom/issue_type_choice.h"
#include "custom/views.h"
#include "tests/support/fake_frame.h"
#include "tests/support/recording_services.h"

namespace {

using host::CXMLValueCollection;

// Lists the catalogue's type ids in the order ListIssueTypes returns them.
std::vector<std::string> Ids(const CXMLValueCollection& c) {
  std::vector<std::string> ids;
  for (const custom::TypeListItem& t : custom::ListIssueTypes(c)) ids.push_back(t.id);
  return ids;
}

// Appends a new element to the tasks/types array with the given id and name. Returns the element's
// path so a test can set more keys on it.
std::string AddType(CXMLValueCollection& c, const std::string& id, const std::string& name) {
  const std::string path = c.GetUniqueArrayElement("tasks/types", -1);
  c.SetValue(path + "/id", id);
  c.SetValue(path + "/name", name);
  return path;
}

TEST(DefaultTypes, DependOnTheExactCountryText) {
  struct Case { const char* country; std::vector<std::string> ids; const char* lastName; };
  // Only the exact upper-case SA gives the eight-type list. Lower case or an empty country gives
  // the three default types.
  for (const Case& c : {Case{"SA", {"CI", "CN", "EI", "CO", "RN", "PA", "PC", "IR"}, "Improvements Required"},
                        Case{"sa", {"CI", "CN", "RN"}, "Review note"},
                        Case{"", {"CI", "CN", "RN"}, "Review note"}}) {
    CXMLValueCollection catalogue;
    custom::WriteDefaultTypes(catalogue, c.country);
    EXPECT_EQ(Ids(catalogue), c.ids) << c.country;
    EXPECT_EQ(custom::ListIssueTypes(catalogue).back().name, c.lastName);
    // Only id and name are written: every flag keeps its default.
    const custom::TypeSettings s = custom::ReadTypeSettings(catalogue, "CI");
    EXPECT_FALSE(s.rollForward);
    EXPECT_TRUE(s.allowChangeCleanup);
    EXPECT_TRUE(s.Shows(custom::TypeSection::Reminder, true));
  }
}

TEST(WriteDefaults, FillsOnlyWhatIsMissing) {
  platform::XmlDocument shared = platform::XmlDocument::New();
  platform::XmlDocument personal = platform::XmlDocument::New();
  // The first call returns 1 after filling the empty shared document with eight types and the
  // personal one with five views.
  EXPECT_EQ(custom::WriteDefaults(shared, personal, "SA"), 1);
  CXMLValueCollection s;
  s.SetDocument(shared);
  EXPECT_EQ(s.GetArrayCount("tasks/types"), 8);
  CXMLValueCollection p;
  p.SetDocument(personal);
  EXPECT_EQ(p.GetArrayCount("tasks/views"), 5);
  // A second load writes nothing.
  EXPECT_EQ(custom::WriteDefaults(shared, personal, "SA"), 0);

  // One type of its own: no default types; an emptied views array stays empty.
  platform::XmlDocument own = platform::XmlDocument::New();
  CXMLValueCollection o;
  o.SetDocument(own);
  AddType(o, "XX", "Mine");
  while (p.GetArrayCount("tasks/views") > 0) p.DeleteValue(p.GetArrayElement("tasks/views", 0));
  // The views element remains after all its entries are deleted, so it still counts as present.
  ASSERT_TRUE(p.ValueExists("tasks/views"));
  platform::XmlDocument none;
  // Neither document changes. The catalogue's own type keeps defaults out, and the views array
  // that exists but is empty is not refilled.
  EXPECT_EQ(custom::WriteDefaults(own, personal, "SA"), 0);
  EXPECT_EQ(Ids(o), std::vector<std::string>{"XX"});
  EXPECT_EQ(p.GetArrayCount("tasks/views"), 0);
  // A null document is left alone.
  EXPECT_EQ(custom::WriteDefaults(none, none, "SA"), 0);
  // The null document stays null and is not created.
  EXPECT_FALSE(none);
}

TEST(TypeLookups, IdComparisonsAndElementIndexes) {
  CXMLValueCollection c;
  custom::WriteDefaultTypes(c, "");
  // RN is the third default type, so its element index is read from array position 2.
  const int rn = c.GetArrayElementIndex("tasks/types", 2);
  EXPECT_EQ(custom::FindTypeIndex(c, "RN"), rn);
  EXPECT_EQ(custom::FindTypeIndex(c, "rn"), -1);  // exact
  // Unlike FindTypeIndex, FindTypeName finds the id in any case, and it gives an empty name for an
  // unknown id.
  EXPECT_EQ(custom::FindTypeName(c, "rn"), "Review note");
  EXPECT_EQ(custom::FindTypeName(c, "ZZ"), "");
  const auto items = custom::ListIssueTypes(c);
  EXPECT_EQ(items[2].elementIndex, rn);
  // TypeElementPath turns an element index back into the path under which that type's keys are
  // stored.
  EXPECT_EQ(c.GetValue(custom::TypeElementPath(items[2].elementIndex) + "/name"), "Review note");
}

TEST(TypeLookups, ThroughTheHostFrame) {
  // Without a main window there is no catalogue: no name is found and the flag may still be
  // changed.
  EXPECT_EQ(custom::LookupTypeName("RN"), "");  // no host frame
  EXPECT_TRUE(custom::CanChangeTypeFlag("RN", 1));
  testing_support::FakeFrame frame;
  testing_support::ScopedMainWindow main(&frame);
  CXMLValueCollection c;
  c.SetDocument(frame.shared);
  const std::string path = AddType(c, "RN", "Review Note");
  // Turning off allowchangerollforward on RN stops changes to flag 1 only, with the id found in
  // any case. A blank or unknown id can still change the flag.
  c.SetBooleanValue(path + "/allowchangerollforward", false);
  EXPECT_EQ(custom::LookupTypeName("rn"), "Review Note");
  EXPECT_FALSE(custom::CanChangeTypeFlag("rn", 1));
  EXPECT_TRUE(custom::CanChangeTypeFlag("rn", 0));
  EXPECT_TRUE(custom::CanChangeTypeFlag("", 1));
  EXPECT_TRUE(custom::CanChangeTypeFlag("ZZ", 1));
  // Replacing the shared document with an empty one removes the catalogue again.
  frame.shared = platform::XmlDocument();
  EXPECT_EQ(custom::LookupTypeName("RN"), "");
}

TEST(TypeSettings, AllowChangeFallsBackToTheOlderKey) {
  CXMLValueCollection c;
  const std::string path = AddType(c, "RN", "Review Note");
  // The older allowchange key sets both newer flags while they are absent. Once allowchangecleanup
  // is present, it decides cleanup only.
  c.SetBooleanValue(path + "/allowchange", false);
  custom::TypeSettings s = custom::ReadTypeSettings(c, "RN");
  EXPECT_FALSE(s.allowChangeRollForward);
  EXPECT_FALSE(s.allowChangeCleanup);
  c.SetBooleanValue(path + "/allowchangecleanup", true);
  s = custom::ReadTypeSettings(c, "RN");
  EXPECT_FALSE(s.allowChangeRollForward);
  EXPECT_TRUE(s.allowChangeCleanup);
  // With a catalogue given, true asks about the roll-forward flag and false asks about cleanup.
  EXPECT_FALSE(custom::CanChangeTypeFlag(c, "RN", true));
  EXPECT_TRUE(custom::CanChangeTypeFlag(c, "RN", false));
}

TEST(TypeSettings, UnknownAndBlankIdsReadTheNoneType) {
  CXMLValueCollection c;
  const std::string path = AddType(c, "RN", "Review Note");
  // Shows reads showStatusEdit when asked about the edit form (false). The new-issue form (true)
  // keeps its default.
  c.SetBooleanValue(path + "/showStatusEdit", false);
  c.SetBooleanValue(path + "/rollforward", true);
  c.SetBooleanValue("tasks/typenone/archive", true);
  c.SetBooleanValue("tasks/typenone/showCalendarNew", false);
  const custom::TypeSettings rn = custom::ReadTypeSettings(c, "rn");
  EXPECT_EQ(rn.name, "Review Note");
  EXPECT_TRUE(rn.rollForward);
  EXPECT_FALSE(rn.Shows(custom::TypeSection::Status, false));
  EXPECT_TRUE(rn.Shows(custom::TypeSection::Status, true));
  // An empty, blank or unknown id reads the typenone entry, reported with an empty id and the name
  // None.
  for (const char* id : {"", "  ", "ZZ"}) {
    const custom::TypeSettings none = custom::ReadTypeSettings(c, id);
    EXPECT_EQ(none.id, "") << id;
    EXPECT_EQ(none.name, "None");
    EXPECT_TRUE(none.archive);
    EXPECT_FALSE(none.rollForward);
    EXPECT_FALSE(none.Shows(custom::TypeSection::Calendar, true));
    EXPECT_TRUE(none.Shows(custom::TypeSection::Calendar, false));
  }
  // Section keys are built from the section name, with New appended for the new-issue form.
  EXPECT_EQ(custom::TypeSectionKey(custom::TypeSection::CleanupRollForward, true), "/showCleanupRollForwardNew");
}

TEST(TypeSortKey, BlankBeforeMultipleBeforeSingleTypes) {
  const std::string blank = custom::TypeSortKey("  ");
  const std::string multiple = custom::TypeSortKey("--");
  // Blank ids sort as two 0x01 bytes and -- as two 0x02 bytes, so both come before any real type
  // id, which is its own key.
  EXPECT_EQ(blank, std::string(2, '\x01'));
  EXPECT_EQ(multiple, std::string(2, '\x02'));
  EXPECT_LT(blank, multiple);
  EXPECT_LT(multiple, custom::TypeSortKey("AA"));
  EXPECT_EQ(custom::TypeSortKey("RN"), "RN");
}

// An issue record held in a map, for choosing types.
class MapRecord : public custom::IssueRecordFields {
 public:
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> fields;
  // commits and writes count calls, so tests can check when a record is changed and when it is
  // saved.
  int commits = 0;
  int writes = 0;
  std::string GetFieldText(std::string_view f) const override {
    auto it = fields.find(f);
    // A missing field reads as empty text.
    return it == fields.end() ? std::string() : it->second;
  }
  void SetFieldText(std::string_view f, std::string_view t) override {
    fields[std::string(f)] = std::string(t);
    ++writes;
  }
  void Commit() override { ++commits; }
};

class ChoosingTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    // RN is made to roll forward and be retained, CI is retained only, CN is neither, and the none
    // type rolls forward. This way each flag's combination rule shows in the results.
    custom::WriteDefaultTypes(catalogue, "");  // CI, CN, RN
    types = custom::ListIssueTypes(catalogue);
    catalogue.SetBooleanValue(custom::TypeElementPath(types[2].elementIndex) + "/rollforward", true);
    catalogue.SetBooleanValue(custom::TypeElementPath(types[2].elementIndex) + "/archive", true);
    catalogue.SetBooleanValue(custom::TypeElementPath(types[0].elementIndex) + "/archive", true);
    catalogue.SetBooleanValue("tasks/typenone/rollforward", true);
    // The record starts as a single RN issue with both flags set and no type list.
    record.fields = {{"type", "RN"}, {"roll", "T"}, {"archive", "T"}, {"exinfo", ""}};
  }
  CXMLValueCollection catalogue;
  std::vector<custom::TypeListItem> types;
  MapRecord record;
  testing_support::RecordingServices services;
  host::ScopedHostServices scoped{services};
};

TEST_F(ChoosingTypes, SeveralTypesStoreTheListAndTheCommonFlags) {
  // The context marks a mouse choice made from browse, which sends one event carrying the type
  // count and location.
  EXPECT_TRUE(custom::SaveIssueTypes(catalogue, {types[0], types[2]}, record, {true, "browse"}));
  // Several types store -- as the type, the AND of their flags, and their ids in exinfo.
  EXPECT_EQ(record.fields["type"], "--");
  EXPECT_EQ(record.fields["roll"], "F");    // CI does not roll forward
  EXPECT_EQ(record.fields["archive"], "T");  // both are retained
  EXPECT_EQ(custom::GetChosenIssueTypes(record.fields["exinfo"]), (std::vector<std::string>{"CI", "RN"}));
  EXPECT_EQ(record.commits, 1);
  ASSERT_EQ(services.calls.size(), 1u);
  EXPECT_EQ(services.calls[0].text, "Multiple issue types");
  EXPECT_EQ(services.calls[0].payload["number of types"].asInt(), 2);
  EXPECT_EQ(services.calls[0].payload["location"].asString(), "browse");

  // Written again (a new list replaces the old), without an event when not by mouse.
  EXPECT_TRUE(custom::SaveIssueTypes(catalogue, {types[1], types[2]}, record));
  EXPECT_EQ(custom::GetChosenIssueTypes(record.fields["exinfo"]), (std::vector<std::string>{"CN", "RN"}));
  EXPECT_EQ(services.calls.size(), 1u);
}

TEST_F(ChoosingTypes, NoTypeTakesTheNoneFlags) {
  // With no type, the record takes the typenone flags: roll forward is on and archive is left at
  // its default, off.
  EXPECT_TRUE(custom::SaveIssueTypes(catalogue, {}, record));
  EXPECT_EQ(record.fields["type"], "");
  EXPECT_EQ(record.fields["roll"], "T");
  EXPECT_EQ(record.fields["archive"], "F");
}

TEST_F(ChoosingTypes, TheSameSingleTypeWritesNothingButCommits) {
  catalogue.SetBooleanValue(custom::TypeElementPath(types[2].elementIndex) + "/rollforward", false);
  record.fields["type"] = "RN   ";  // as a padded field reads
  // The padded RN equals the chosen type after trimming, so nothing is written and false is
  // returned, but the record is still committed once.
  EXPECT_FALSE(custom::SaveIssueTypes(catalogue, {types[2]}, record));
  EXPECT_EQ(record.writes, 0);
  EXPECT_EQ(record.fields["roll"], "T");
  EXPECT_EQ(record.commits, 1);
  // A different single type writes its own id and copies its flags; CI is retained but does not
  // roll forward.
  EXPECT_TRUE(custom::SaveIssueTypes(catalogue, {types[0]}, record));
  EXPECT_EQ(record.fields["type"], "CI");
  EXPECT_EQ(record.fields["roll"], "F");
  EXPECT_EQ(record.fields["archive"], "T");
}

TEST(ChosenIssueTypes, EmptyOrBrokenExinfoGivesNone) {
  // An empty or unparsable exinfo gives an empty list instead of failing.
  EXPECT_TRUE(custom::GetChosenIssueTypes("").empty());
  EXPECT_TRUE(custom::GetChosenIssueTypes("<not xml").empty());
}

}  // namespace
