#pragma once
// Which optional sections the issue editor shows for an issue's types, and
// the models of the sheet in which a user edits one type's layout (a "New
// Issue" and an "Existing Issue" page of eight section flags each).
//
// The flags live with the type in the shared views block: the keys "/show" +
// section + "New" or "Edit" under the type's element of "tasks/types" (or
// under "tasks/typenone" for the None type). A missing key counts as shown.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "custom/issue_types.h"
#include "host/settings_collection.h"

namespace type_layout {

// Editor section flags in the order of custom::TypeSection: Priority,
// CleanupRollForward, Document, Description, Resolution, Status, Calendar,
// Reminder; 1 shown, 0 hidden.
using SectionFlags = std::array<int, custom::kTypeSectionCount>;
inline constexpr SectionFlags kAllShown{1, 1, 1, 1, 1, 1, 1, 1};

inline int& Flag(SectionFlags& flags, custom::TypeSection s) { return flags[static_cast<int>(s)]; }
inline int Flag(const SectionFlags& flags, custom::TypeSection s) { return flags[static_cast<int>(s)]; }

// The section flags of an issue for the editor:
// - no catalogue: everything shown;
// - `typeText` empty: the "tasks/typenone" element when it exists, else everything shown;
// - one type id: its element (id compared ignoring case), else everything shown;
// - "--": the elements of `listedIds` in order (ids without an element skipped).
// Every flag starts at 0 and ORs in each chosen element's key (1 when the key
// is missing), so with several types a section shows as soon as one type
// shows it; "--" with no surviving element hides every section.
// `existing` picks the "Edit" keys, else the "New" keys.
SectionFlags ComputeSectionFlags(const host::CXMLValueCollection* catalogue, std::string_view typeText,
                                 const std::vector<std::string>& listedIds, bool existing);

}  // namespace type_layout

// The record one customise page edits: eight flags, 0 hidden, non-zero shown,
// in this order.
struct CustomizeParameters {
  int document = 1;
  int description = 1;
  int resolution = 1;
  int status = 1;
  int calendar = 1;
  int reminder = 1;
  int priority = 1;
  int cleanupRollForward = 1;
};

namespace type_layout {

// The eight flags of a type's element ("tasks/types[3]" or "tasks/typenone")
// for new (`forNewIssue`) or existing issues; missing keys read as shown.
CustomizeParameters ReadCustomizeParameters(const host::CXMLValueCollection& catalogue, std::string_view element,
                                            bool forNewIssue);
// Writes the eight keys ("1" or "0") under the element. False when the
// collection refuses the path (an element index the array does not have).
bool WriteCustomizeParameters(host::CXMLValueCollection& catalogue, std::string_view element, bool forNewIssue,
                              const CustomizeParameters& params);

}  // namespace type_layout

// Ids, captions and images of the layout sheet (template 30033).
namespace task_edit_customize {
inline constexpr int kTemplateId = 30033;
inline constexpr const char* kPreviewTitle = "Edit Issue";
// "%s" is the type's id as entered, or "None".
inline constexpr const char* kSheetCaption = "Customize %s Type Layout";
inline constexpr const char* kNoneTypeCaption = "None";
inline constexpr const char* kNewIssueTab = "New Issue";
inline constexpr const char* kExistingIssueTab = "Existing Issue";
inline constexpr int kDefaultButton = 1033;
inline constexpr const char* kDefaultCaption = "Default";
// Images of a section's icon.
inline constexpr int kImageShown = 1295;
inline constexpr int kImageHidden = 891;
// Page kinds.
inline constexpr int kExistingIssuePage = 0;
inline constexpr int kNewIssuePage = 1;
// Section icons.
inline constexpr int kDocumentIcon = 1046;
inline constexpr int kDescriptionIcon = 1048;
inline constexpr int kResolutionIcon = 1054;
inline constexpr int kStatusIcon = 1055;
inline constexpr int kCalendarIcon = 1056;
inline constexpr int kReminderIcon = 1057;
inline constexpr int kPriorityIcon = 1058;
inline constexpr int kCleanRollIcon = 1059;
}  // namespace task_edit_customize

// One page of the layout sheet: a preview of the editor whose sections are
// switched on and off by clicking their icons. The page works on its own
// copy of the flags and writes them back only on OK.
class CTaskEditCustomizePage {
 public:
  // One section of the preview: its icon and the preview controls it enables.
  struct Section {
    int icon;
    std::vector<int> controls;
    int CustomizeParameters::*flag;
  };
  // The eight sections in the order of CustomizeParameters.
  static const std::array<Section, 8>& Sections();

  // Copies the flags from `params` (not owned; must outlive the page).
  CTaskEditCustomizePage(CustomizeParameters* params, int kind);

  // Marks the page initialised and applies every section's state.
  void OnInitDialog();
  // A click on a section's icon: inverts its flag and applies its state.
  void OnDocClicked() { Toggle(0); }
  void OnDescClicked() { Toggle(1); }
  void OnResClicked() { Toggle(2); }
  void OnStatusClicked() { Toggle(3); }
  void OnCalClicked() { Toggle(4); }
  void OnReminderClicked() { Toggle(5); }
  void OnPriorityClicked() { Toggle(6); }
  void OnCleanRollClicked() { Toggle(7); }
  // The click on the icon `iconId`; false for an id that is no section icon.
  bool OnIconClicked(int iconId);
  // Applies one section's state: the icon's image and the preview controls.
  void HandleDocEnabling() { Apply(0); }
  void HandleDescEnabling() { Apply(1); }
  void HandleResEnabling() { Apply(2); }
  void HandleStatusEnabling() { Apply(3); }
  void HandleCalEnabling() { Apply(4); }
  void HandleReminderEnabling() { Apply(5); }
  void HandlePriorityEnabling() { Apply(6); }
  void HandleCleanRollEnabling() { Apply(7); }
  // All eight, when the page is initialised.
  void UpdateControls();
  // Copies the page's flags back into its parameters.
  void OnOK();
  // Every section shown; the states are applied when initialised.
  void OnDefault();

  int Kind() const { return kind_; }
  bool IsInitialised() const { return initialised_; }
  const CustomizeParameters& Flags() const { return flags_; }
  // The image an icon shows (kImageShown / kImageHidden); 0 before it was applied.
  int IconImage(int iconId) const;
  // Whether a preview control is enabled (true until a state was applied).
  bool IsControlEnabled(int controlId) const;

 private:
  void Toggle(int section);
  void Apply(int section);

  CustomizeParameters* params_;
  int kind_;
  bool initialised_ = false;
  CustomizeParameters flags_;
  std::vector<std::pair<int, int>> images_;     // icon id, image
  std::vector<std::pair<int, bool>> disabled_;  // control id, enabled
};

// The layout sheet: the new-issue page, then the existing-issue page, and a
// "Default" button that resets both. It has no Apply button.
class CTaskEditCustomizeSheet {
 public:
  CTaskEditCustomizeSheet(CustomizeParameters* newIssue, CustomizeParameters* existingIssue, std::string caption,
                          unsigned selectPage = 0);

  // "Customize %s Type Layout" for the id as entered, "None" for an empty id.
  static std::string CaptionFor(std::string_view typeId);

  CTaskEditCustomizePage& Page(int index) { return index == 0 ? newPage_ : existingPage_; }
  const std::string& Caption() const { return caption_; }
  unsigned SelectedPage() const { return selectPage_; }
  static const char* TabTitle(int index) {
    return index == 0 ? task_edit_customize::kNewIssueTab : task_edit_customize::kExistingIssueTab;
  }

  // Both pages are shown: each marks itself initialised.
  void OnInitDialog();
  // The "Default" button: both pages back to every section shown.
  void OnDefault();
  // OK: both pages copy their flags back. Cancel changes nothing.
  void OnOK();

 private:
  CTaskEditCustomizePage newPage_;
  CTaskEditCustomizePage existingPage_;
  std::string caption_;
  unsigned selectPage_;
};
