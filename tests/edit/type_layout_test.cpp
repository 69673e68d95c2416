/*
 * Checks how a type catalogue decides which of the eight editor sections are shown. Each type's
 * keys are looked up, the None entry applies when there is no type, and several types combine: a
 * section is shown if any one of them shows it. The per-type parameters are read and written back
 * through the same keys, and the customize sheet edits one set for new issues and one for existing
 * ones, storing them only on OK.
 */
#include "edit/type_layout.h"

#include <gtest/gtest.h>

namespace {

using type_layout::ComputeSectionFlags;
using type_layout::SectionFlags;

host::CXMLValueCollection Catalogue(const char* xml) {
  host::CXMLValueCollection c;
  EXPECT_TRUE(c.SetXML(xml));
  return c;
}

// Three types and a None entry. "false" and "0" both hide a section.
const char* kTypes =
    "<settings><tasks><types>"
    "<e i=\"0\"><id>RN</id></e>"
    "<e i=\"1\"><id>CN</id><showReminderEdit>false</showReminderEdit><showDocumentEdit>false</showDocumentEdit></e>"
    "<e i=\"2\"><id>PT</id><showDocumentEdit>0</showDocumentEdit><showStatusNew>false</showStatusNew></e>"
    "</types><typenone><showCalendarEdit>false</showCalendarEdit></typenone></tasks></settings>";

TEST(TypeLayout, SectionRule) {
  const auto c = Catalogue(kTypes);
  // Eight flags in the order of the column line below.
  const SectionFlags all{1, 1, 1, 1, 1, 1, 1, 1};
  //                      Pri Cln Doc Dsc Res Sta Cal Rem
  struct Case { const char* what; const char* type; std::vector<std::string> ids; bool existing; SectionFlags flags; };
  const Case cases[] = {
      {"a type without keys shows everything", "RN", {}, true, all},
      {"a type's own keys, any case of its id", "cn", {}, true, {1, 1, 0, 1, 1, 1, 1, 0}},
      {"new issues read the New keys", "PT", {}, false, {1, 1, 1, 1, 1, 0, 1, 1}},
      {"an unknown type shows everything", "ZZ", {}, true, all},
      {"no type uses the None type", "", {}, true, {1, 1, 1, 1, 1, 1, 0, 1}},
      {"several types: shown when one shows it", "--", {"CN", "RN"}, true, all},
      {"several types hiding the same section", "--", {"CN", "PT"}, true, {1, 1, 0, 1, 1, 1, 1, 1}},
      {"several types none of which exists hides everything", "--", {"XX"}, true, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // A type of "--" means the ids list holds the several types.
  for (const Case& k : cases) EXPECT_EQ(ComputeSectionFlags(&c, k.type, k.ids, k.existing), k.flags) << k.what;
  // With no catalogue at all, every section is shown.
  EXPECT_EQ(ComputeSectionFlags(nullptr, "CN", {}, true), all);
  const auto noNone = Catalogue("<settings><tasks><types/></tasks></settings>");
  // A catalogue without a None entry shows everything when no type is set.
  EXPECT_EQ(ComputeSectionFlags(&noNone, "", {}, true), all);
}

TEST(TypeLayout, ParametersRoundTripThroughTheTypeKeys) {
  auto c = Catalogue(kTypes);
  // types[1] is the CN entry, so reminder and document read as hidden and status as shown.
  CustomizeParameters p = type_layout::ReadCustomizeParameters(c, "tasks/types[1]", false);
  EXPECT_EQ(p.reminder, 0);
  EXPECT_EQ(p.document, 0);
  EXPECT_EQ(p.status, 1);
  p.status = 0;
  p.reminder = 1;
  // After writing, recomputing the flags for CN shows the reminder and hides status. A write to an
  // index with no entry returns false.
  ASSERT_TRUE(type_layout::WriteCustomizeParameters(c, "tasks/types[1]", false, p));
  const SectionFlags flags = ComputeSectionFlags(&c, "CN", {}, true);
  EXPECT_EQ(flags, (SectionFlags{1, 1, 0, 1, 1, 0, 1, 1}));
  EXPECT_FALSE(type_layout::WriteCustomizeParameters(c, "tasks/types[9]", false, p));
}

// Page 0 edits the flags for new issues and page 1 the flags for existing ones. The existing page
// starts with the reminder hidden, so its icon and preview control reflect that.
TEST(CustomizeSheet, IconsToggleDefaultResetsBothAndOnlyOkStores) {
  CustomizeParameters forNew, forExisting;
  forExisting.reminder = 0;
  CTaskEditCustomizeSheet sheet(&forNew, &forExisting, CTaskEditCustomizeSheet::CaptionFor("RN"));
  EXPECT_EQ(sheet.Caption(), "Customize RN Type Layout");
  EXPECT_EQ(CTaskEditCustomizeSheet::CaptionFor(""), "Customize None Type Layout");
  sheet.OnInitDialog();
  CTaskEditCustomizePage& existing = sheet.Page(1);
  EXPECT_EQ(existing.IconImage(task_edit_customize::kReminderIcon), task_edit_customize::kImageHidden);
  EXPECT_FALSE(existing.IsControlEnabled(1379));

  CTaskEditCustomizePage& page = sheet.Page(0);
  // The icon and the Desc handler toggle the same flag, and the preview control follows each
  // change.
  page.OnIconClicked(task_edit_customize::kDescriptionIcon);
  EXPECT_EQ(page.Flags().description, 0);
  EXPECT_EQ(page.IconImage(task_edit_customize::kDescriptionIcon), task_edit_customize::kImageHidden);
  EXPECT_FALSE(page.IsControlEnabled(1335));
  page.OnDescClicked();
  EXPECT_EQ(page.Flags().description, 1);
  EXPECT_EQ(page.IconImage(task_edit_customize::kDescriptionIcon), task_edit_customize::kImageShown);
  EXPECT_TRUE(page.IsControlEnabled(1335));

  page.OnStatusClicked();
  EXPECT_EQ(forNew.status, 1);  // nothing stored before OK (Cancel keeps the type's layout)
  // Default sets every flag on both pages back to shown. OK then copies both pages into the
  // parameters, including the calendar toggled after the reset.
  sheet.OnDefault();
  EXPECT_EQ(page.Flags().status, 1);
  EXPECT_EQ(existing.Flags().reminder, 1);
  EXPECT_TRUE(existing.IsControlEnabled(1379));
  existing.OnCalClicked();
  sheet.OnOK();
  EXPECT_EQ(forExisting.reminder, 1);
  EXPECT_EQ(forExisting.calendar, 0);
}

}  // namespace
