/*
 * Works out which issue-editor sections show for a type and reads or writes a type's eight
 * customize flags in the catalogue. It also models the customize page and sheet. Each page edits a
 * copy of its flags. Toggle and Apply record the icon images and the enabled state of the preview
 * controls. OnOK copies the flags back to the caller's record. The sheet forwards init, default
 * and OK to the new-issue page first, then the existing-issue page. Index i of Sections() and of
 * kParameterSections name the same section.
 */
#include "edit/type_layout.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"

namespace type_layout {
namespace {

using custom::TypeSection;

// The key from TypeSectionKey is appended directly, with no separator added.
std::string Key(std::string_view element, std::string_view key) {
  std::string path(element);
  path += key;
  return path;
}

// Only spaces and tabs are trimmed, not line breaks.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The element of "tasks/types" whose "/id" equals `id` ignoring case; empty when none.
std::string FindElement(const host::CXMLValueCollection& catalogue, std::string_view id) {
  return custom::FindTypePath(catalogue, Trim(id));
}

// The section of CustomizeParameters' n-th member.
constexpr TypeSection kParameterSections[] = {TypeSection::Document, TypeSection::Description,
                                              TypeSection::Resolution, TypeSection::Status,
                                              TypeSection::Calendar,   TypeSection::Reminder,
                                              TypeSection::Priority,   TypeSection::CleanupRollForward};

}  // namespace

SectionFlags ComputeSectionFlags(const host::CXMLValueCollection* catalogue, std::string_view typeText,
                                 const std::vector<std::string>& listedIds, bool existing) {
  SectionFlags flags = kAllShown;
  if (!catalogue) return flags;
  std::vector<std::string> elements;
  const std::string_view type = Trim(typeText);
  if (type.empty()) {
    // An empty type without a typenone element keeps every section shown.
    if (!catalogue->ValueExists(custom::kTypeNonePath)) return flags;
    elements.emplace_back(custom::kTypeNonePath);
  } else if (type == custom::kMultipleTypes) {
    for (const std::string& id : listedIds) {
      std::string element = FindElement(*catalogue, id);
      if (!element.empty()) elements.push_back(std::move(element));
    }
  } else {
    std::string element = FindElement(*catalogue, type);
    // An unknown single type shows everything, whereas "--" with no known ids hides everything.
    if (element.empty()) return flags;
    elements.push_back(std::move(element));
  }
  // Example: one type stores 0 for Status and another lacks the key. The OR gives 1 for Status, so
  // it shows.
  flags.fill(0);
  for (const std::string& element : elements) {
    for (int i = 0; i < custom::kTypeSectionCount; ++i) {
      // existing selects the "Edit" keys, and !existing the "New" keys.
      const std::string key = Key(element, custom::TypeSectionKey(static_cast<TypeSection>(i), !existing));
      // A stored "true"/"false" or a number; anything else that is there reads as hidden.
      const int value = catalogue->ValueExists(key) ? (catalogue->GetBooleanValue(key) ? 1 : 0) : 1;
      flags[i] |= value;
    }
  }
  return flags;
}

CustomizeParameters ReadCustomizeParameters(const host::CXMLValueCollection& catalogue, std::string_view element,
                                            bool forNewIssue) {
  CustomizeParameters params;
  // This pairs each CustomizeParameters member from Sections() with the catalogue section at the
  // same index, so both tables must keep the same order.
  for (std::size_t i = 0; i < CTaskEditCustomizePage::Sections().size(); ++i) {
    const std::string key = Key(element, custom::TypeSectionKey(kParameterSections[i], forNewIssue));
    params.*(CTaskEditCustomizePage::Sections()[i].flag) =
        catalogue.ValueExists(key) ? (catalogue.GetBooleanValue(key) ? 1 : 0) : 1;
  }
  return params;
}

bool WriteCustomizeParameters(host::CXMLValueCollection& catalogue, std::string_view element, bool forNewIssue,
                              const CustomizeParameters& params) {
  bool ok = true;
  for (std::size_t i = 0; i < CTaskEditCustomizePage::Sections().size(); ++i) {
    const std::string key = Key(element, custom::TypeSectionKey(kParameterSections[i], forNewIssue));
    // SetValue runs before "&& ok", so every key is still written after a failure. Any single
    // failure makes the result false.
    ok = catalogue.SetValue(key, params.*(CTaskEditCustomizePage::Sections()[i].flag) ? "1" : "0") && ok;
  }
  return ok;
}

}  // namespace type_layout

// --- The page ------------------------------------------------------------------

const std::array<CTaskEditCustomizePage::Section, 8>& CTaskEditCustomizePage::Sections() {
  namespace ids = task_edit_customize;
  // The table is built once, on the first call, and shared by every page.
  static const std::array<Section, 8> sections{{
      {ids::kDocumentIcon, {1116, 1026}, &CustomizeParameters::document},
      {ids::kDescriptionIcon, {1114, 1335}, &CustomizeParameters::description},
      {ids::kResolutionIcon, {1115, 1388}, &CustomizeParameters::resolution},
      {ids::kStatusIcon, {1043, 1052, 305, 1053, 1003}, &CustomizeParameters::status},
      {ids::kCalendarIcon, {1042, 1045, 1377, 1044, 1378}, &CustomizeParameters::calendar},
      {ids::kReminderIcon, {1047, 1050, 1379, 1051, 1385}, &CustomizeParameters::reminder},
      {ids::kPriorityIcon, {1049, 1384}, &CustomizeParameters::priority},
      {ids::kCleanRollIcon, {1027, 1025}, &CustomizeParameters::cleanupRollForward},
  }};
  return sections;
}

// With null params the page starts with every section shown, and OnOK then writes nothing.
CTaskEditCustomizePage::CTaskEditCustomizePage(CustomizeParameters* params, int kind)
    : params_(params), kind_(kind), flags_(params ? *params : CustomizeParameters{}) {}

void CTaskEditCustomizePage::OnInitDialog() {
  initialised_ = true;
  // This fills images_ and disabled_ for all eight sections, which is what IconImage and
  // IsControlEnabled report.
  UpdateControls();
}

bool CTaskEditCustomizePage::OnIconClicked(int iconId) {
  for (std::size_t i = 0; i < Sections().size(); ++i) {
    if (Sections()[i].icon == iconId) {
      Toggle(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void CTaskEditCustomizePage::UpdateControls() {
  // Before initialisation no state is recorded, so IconImage returns 0 and every control reads as
  // enabled.
  if (!initialised_) return;
  for (int i = 0; i < 8; ++i) Apply(i);
}

void CTaskEditCustomizePage::OnOK() {
  if (params_) *params_ = flags_;
}

void CTaskEditCustomizePage::OnDefault() {
  // A default-built record has every flag at 1.
  flags_ = CustomizeParameters{};
  UpdateControls();
}

int CTaskEditCustomizePage::IconImage(int iconId) const {
  for (const auto& [icon, image] : images_)
    if (icon == iconId) return image;
  return 0;
}

bool CTaskEditCustomizePage::IsControlEnabled(int controlId) const {
  // The stored value is the enabled state, despite the member's name.
  for (const auto& [control, enabled] : disabled_)
    if (control == controlId) return enabled;
  return true;
}

void CTaskEditCustomizePage::Toggle(int section) {
  int& flag = flags_.*(Sections()[section].flag);
  // Any non-zero flag counts as shown, so toggling it gives 0 and toggling 0 gives 1.
  flag = flag ? 0 : 1;
  Apply(section);
}

void CTaskEditCustomizePage::Apply(int section) {
  const Section& s = Sections()[section];
  const bool shown = flags_.*(s.flag) != 0;
  const int image = shown ? task_edit_customize::kImageShown : task_edit_customize::kImageHidden;
  // The first Apply adds the icon's entry and later calls overwrite it, so each icon has at most
  // one entry.
  auto icon = std::find_if(images_.begin(), images_.end(), [&](const auto& p) { return p.first == s.icon; });
  if (icon == images_.end()) {
    images_.emplace_back(s.icon, image);
  } else {
    icon->second = image;
  }
  // Each listed control is enabled exactly when its section is shown.
  for (int control : s.controls) {
    auto c = std::find_if(disabled_.begin(), disabled_.end(), [&](const auto& p) { return p.first == control; });
    if (c == disabled_.end()) {
      disabled_.emplace_back(control, shown);
    } else {
      c->second = shown;
    }
  }
}

// --- The sheet -----------------------------------------------------------------

CTaskEditCustomizeSheet::CTaskEditCustomizeSheet(CustomizeParameters* newIssue, CustomizeParameters* existingIssue,
                                                 std::string caption, unsigned selectPage)
    : newPage_(newIssue, task_edit_customize::kNewIssuePage),
      existingPage_(existingIssue, task_edit_customize::kExistingIssuePage),
      caption_(std::move(caption)),
      selectPage_(selectPage > 1 ? 0 : selectPage) {}

std::string CTaskEditCustomizeSheet::CaptionFor(std::string_view typeId) {
  std::string id(type_layout::Trim(typeId));
  if (id.empty()) id = task_edit_customize::kNoneTypeCaption;
  std::string caption = task_edit_customize::kSheetCaption;
  // Only the first "%s" is replaced. Example: " Bug " gives "Customize Bug Type Layout".
  caption.replace(caption.find("%s"), 2, id);
  return caption;
}

void CTaskEditCustomizeSheet::OnInitDialog() {
  newPage_.OnInitDialog();
  existingPage_.OnInitDialog();
}

void CTaskEditCustomizeSheet::OnDefault() {
  newPage_.OnDefault();
  existingPage_.OnDefault();
}

void CTaskEditCustomizeSheet::OnOK() {
  newPage_.OnOK();
  existingPage_.OnOK();
}
