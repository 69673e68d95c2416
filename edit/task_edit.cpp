// The issue editor: its controls, opening, the couplings between controls, the
// public operations and ending (loading an issue, the lists and navigation are
// in task_edit_load.cpp, task_edit_lists.cpp and task_edit_navigation.cpp).
#include "edit/task_edit.h"

#include <algorithm>
#include <cstdlib>

#include "custom/issue_types.h"
#include "edit/owner_task_context.h"
#include "edit/task_edit_text.h"
#include "grid/check_list_text.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/profile.h"
#include "store/codebase_rowset.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "store/new_issue.h"
#include "store/reference_number.h"
#include "users/task_user_map.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

using namespace task_edit;
using custom::TypeSection;
using task_edit_text::CutToCharacters;

namespace {

using user_text::EqualsNoCase;
using user_text::Trim;
std::string Lower(std::string_view text) { return user_text::ToLower(text); }

// Every control of the template, in tab order.
constexpr int kAllControls[] = {
    kNumberLabel, kNumber, kCleared, kDetails, kFirstIssue, kPreviousIssue, kNextIssue, kLastIssue,
    kSubjectLabel, kSubject, kTypeLabel, kType, kRetainOnCleanup, kRollForward, kAssignedLabel,
    kAssignedGrouped, kAssignedPlain, kPriorityLabel, kPriority, kDocumentLabel, kDocument,
    kDescriptionLabel, kDescription, kResolutionLabel, kResolution, kStatusIcon, kStatusLabel, kStatus,
    kPercentLabel, kPercent, kPercentSpin, kCalendarIcon, kStartLabel, kStart, kDueLabel, kDue,
    kReminderIcon, kReminderLabel, kReminder, kTimeLabel, kTime, kShowOnAllDocuments, IDOK, IDCANCEL, kHelp};

// The controls of each section, in the order of custom::TypeSection.
const std::vector<int>& SectionControls(int section) {
  // The eight lists follow the order of custom::TypeSection, and section is used as a plain index
  // into them, so it must lie in 0..7.
  static const std::vector<int> sections[] = {
      {kPriorityLabel, kPriority},
      {kRetainOnCleanup, kRollForward},
      {kDocumentLabel, kDocument},
      {kDescriptionLabel, kDescription},
      {kResolutionLabel, kResolution},
      {kStatusIcon, kStatusLabel, kStatus, kPercentLabel, kPercent, kPercentSpin},
      {kCalendarIcon, kStartLabel, kStart, kDueLabel, kDue},
      {kReminderIcon, kReminderLabel, kReminder, kTimeLabel, kTime},
  };
  return sections[section];
}

// A limit of 0 means SetText stores the text uncut.
int TextLimit(int id) {
  switch (id) {
    case kNumber: return kNumberLimit;
    case kSubject: return kSubjectLimit;
    case kPercent: return kPercentLimit;
    default: return 0;
  }
}

}  // namespace

// --- Construction -----------------------------------------------------------------

CKXTaskEdit::CKXTaskEdit(TaskEditParameters parameters) : params_(std::move(parameters)) {
  // The value from the version file is only the fallback for the profile entry. With no profile
  // entry and a fallback of "1", the plain chooser is used; text that atoi cannot read counts as
  // 0.
  const std::string fallback = platform::QVGetIniVerfile("Settings\\Issue", "UserTaskComboNormal", "0");
  plainAssigneeChooser_ =
      platform::GetProfileInt("Settings\\Issue", "UserTaskComboNormal", std::atoi(fallback.c_str())) != 0;
  existing_ = params_.existing;
  modal_ = params_.modal;
  record_ = params_.record;
  // The issue list is moved out of params_, so after this line params_.issueList is no longer the
  // editor's list.
  issueList_ = std::move(params_.issueList);
  position_ = params_.position;
  BuildControls();
  if (params_.table) {
    const char* alias = d4alias(params_.table);
    // A table without an alias opens the rowset under "ts".
    rowset_ = std::make_unique<CodeBaseRowset::Rowset>(d4code(params_.table), alias ? alias : "ts", "T1");
  }
}

CKXTaskEdit::~CKXTaskEdit() = default;

void CKXTaskEdit::BuildControls() {
  // Seeds the controls in tab order, so every id in kAllControls is found by Ctl without growing
  // the list.
  for (int id : kAllControls) controls_.emplace_back(id, EditControl{});
  const std::pair<int, const char*> captions[] = {
      {kNumberLabel, kNumberCaption},       {kCleared, kClearedCaption},       {kSubjectLabel, kSubjectCaption},
      {kTypeLabel, kTypeCaption},           {kRetainOnCleanup, kRetainCaption}, {kRollForward, kRollForwardCaption},
      {kAssignedLabel, kAssignedCaption},   {kPriorityLabel, kPriorityCaption}, {kDocumentLabel, kDocumentCaption},
      {kDescriptionLabel, kDescriptionCaption}, {kResolutionLabel, kResolutionCaption},
      {kStatusLabel, kStatusCaption},       {kPercentLabel, kPercentCaption},  {kStartLabel, kStartCaption},
      {kDueLabel, kDueCaption},             {kReminderLabel, kReminderCaption}, {kTimeLabel, kTimeCaption},
      {kShowOnAllDocuments, kShowOnAllCaption}, {IDOK, kOkCaption},           {IDCANCEL, kCancelCaption},
      {kHelp, kHelpCaption}};
  for (const auto& [id, caption] : captions) Ctl(id).text = caption;
}

// A linear search. An unknown id gets a default control appended, so every write lands somewhere;
// the const Control below returns a shared hidden, disabled control instead, so reads never add
// entries.
EditControl& CKXTaskEdit::Ctl(int id) {
  for (auto& [cid, control] : controls_)
    if (cid == id) return control;
  controls_.emplace_back(id, EditControl{});
  return controls_.back().second;
}

const EditControl& CKXTaskEdit::Control(int id) const {
  for (const auto& [cid, control] : controls_)
    if (cid == id) return control;
  static const EditControl none = [] {
    EditControl c;
    c.visible = false;
    c.enabled = false;
    return c;
  }();
  return none;
}

void CKXTaskEdit::Changed() {
  if (view_) view_->Refresh();
}

void CKXTaskEdit::RequestFocus(int id) {
  // The counter grows on every request, so asking twice for the same control still reads as a new
  // request.
  focus_ = id;
  ++focusRequest_;
}

void CKXTaskEdit::SetText(int id, const std::string& text) {
  userChanges_ = true;
  EditControl& c = Ctl(id);
  const int limit = TextLimit(id);
  // Only the number, the subject and the percent are cut to a limit. Only the description and the
  // resolution are marked as modified.
  c.text = limit > 0 ? CutToCharacters(text, limit) : text;
  if (id == kDescription || id == kResolution) c.modified = true;
}

void CKXTaskEdit::SetCheck(int id, int check) {
  userChanges_ = true;
  Ctl(id).check = check;
}

// Without a table, 1252 is assumed.
int CKXTaskEdit::TableCodePage() const { return params_.table ? d4code_page(params_.table) : 1252; }

void CKXTaskEdit::SetSelection(int id, int index) {
  userChanges_ = true;
  EditControl& c = Ctl(id);
  // An index outside the items becomes -1. For the document chooser, the text follows the chosen
  // item's id and is empty when nothing is chosen.
  c.selection = (index >= 0 && index < static_cast<int>(c.items.size())) ? index : -1;
  if (id == kDocument) c.text = c.selection >= 0 ? c.items[c.selection].id : std::string();
}

void CKXTaskEdit::SetItemChecked(int id, int index, bool checked) {
  EditControl& c = Ctl(id);
  if (index < 0 || index >= static_cast<int>(c.items.size())) return;
  // Unlike the other setters, this one counts as a user change only when the tick really flips,
  // while any call on the type list marks the type ticks as changed.
  if (c.items[index].checked != checked) userChanges_ = true;
  c.items[index].checked = checked;
  if (id == kType) typeTicksChanged_ = true;
}

void CKXTaskEdit::SetDate(int id, std::optional<double> localOle) {
  userChanges_ = true;
  // A date of zero or less is stored as no date at all.
  if (localOle && *localOle <= 0) localOle.reset();
  Ctl(id).date = localOle;
}

std::string CKXTaskEdit::TypeChooserText() const {
  std::vector<std::string> names;
  for (const EditListItem& item : Control(kType).items)
    if (item.checked) names.push_back(item.text);
  return grid::CheckedItemsText(names, grid::ListSeparator());
}

std::string CKXTaskEdit::ToolTip(int id) {
  switch (id) {
    case kDetails: return kDetailsTip;
    case kFirstIssue: return kFirstIssueTip;
    case kPreviousIssue: return kPreviousIssueTip;
    case kNextIssue: return kNextIssueTip;
    case kLastIssue: return kLastIssueTip;
    default: return {};
  }
}

// --- Opening -----------------------------------------------------------------------

bool CKXTaskEdit::OnInitDialog() {
  // A second call does not load the issue again.
  if (issueShown_) return true;  // open already
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return false;
  const platform::XmlDocument block = frame->GetSharedViewsBlock();
  // The catalogue is used only when the host hands over a shared-views block, and the type
  // sections and type defaults below depend on it.
  hasCatalogue_ = static_cast<bool>(block);
  if (hasCatalogue_) catalogue_.SetDocument(block);

  PopulateStatus();
  PopulatePriority();
  Ctl(kPercentSpin).text = "0..100";
  // A new issue under a filter starts from a record with the defaults and
  // the filter's values, prepared in the table's buffer and read from there.
  if (!existing_ && params_.filterText) values_ = PrepareNewRecord();
  UpdateNavigationButtons();
  // If the issue cannot be shown, opening fails and issueShown_ stays false.
  if (!SetCurrentIssue(record_)) return false;
  if (!existing_ && params_.filterText) {
    // Runs the status and cleared couplings on the prepared values, which fills in the percent,
    // the completion date and the cleared stamps. Focus moves to the subject last, because both
    // couplings move it.
    OnSelChangeStatus();
    OnCleared();
    RequestFocus(kSubject);
  }
  issueShown_ = true;
  // issueShown_ is set before the checkbox is laid out, so the next HideShowControls relayouts
  // only on a change of sections.
  ApplyShowOnAllDocuments();
  Changed();
  return true;
}

CKXTaskEdit::FieldValues CKXTaskEdit::PrepareNewRecord() {
  FieldValues values;
  DATA4* table = params_.table;
  if (!table) return values;
  // The new record is only filled in the table's buffer and read out before the saved state comes
  // back. The error code is then cleared, so a failed append start leaves no error on the code
  // base.
  auto state = d4save_state(table);
  if (d4append_start(table, 0) == 0) {
    d4blank(table);
    const OwnerTaskContext tasks(params_.manager, table);
    SetNewIssueDefaults(table, &tasks);
    // Without a manager, the filter values get no task context, while the defaults still get one,
    // which then reports no open numbers.
    ApplyFilterValues(table, *params_.filterText, params_.manager ? &tasks : nullptr);
    if (!params_.objectText.empty()) SetIssueFieldText(table, "docid", params_.objectText);
    values = ReadRecord();
  }
  d4restore_state(table, state);
  error4set(d4code(table), 0);
  return values;
}

CKXTaskEdit::FieldValues CKXTaskEdit::ReadRecord() const {
  FieldValues values;
  DATA4* table = params_.table;
  const int count = d4num_fields(table);
  for (int j = 1; j <= count; ++j) {
    FIELD4* field = d4field_j(table, j);
    const std::string name = f4name(field);
    // Field names are lower-cased, so Value must be asked with a lower-case name.
    values.emplace_back(Lower(name), GetIssueFieldText(table, name, f4type(field) != 'M'));
  }
  return values;
}

std::string CKXTaskEdit::Value(const std::string& name) const {
  for (const auto& [field, text] : values_)
    if (field == name) return text;
  // A field that is missing reads as empty, and with duplicate names the first one wins.
  return {};
}

// --- Title, sections, rights ---------------------------------------------------------

void CKXTaskEdit::UpdateTitleBar() {
  const std::string subject = Control(kSubject).text;
  // With an empty subject on a new issue, the title is kUntitled, then kTitleSeparator, then
  // kTitleNew.
  title_ = (subject.empty() ? std::string(kUntitled) : subject) + kTitleSeparator +
           (existing_ ? kTitleExisting : kTitleNew);
}

void CKXTaskEdit::HideShowControls() {
  const type_layout::SectionFlags before = sections_;
  sections_ = type_layout::ComputeSectionFlags(hasCatalogue_ ? &catalogue_ : nullptr, typeText_, typeIds_, existing_);
  // Before the issue is first shown, the layout is applied even when the flags have not changed,
  // so the initial visibility is always set.
  if (sections_ != before || !issueShown_) DoHideShowControls();
}

void CKXTaskEdit::DoHideShowControls() {
  for (int s = 0; s < custom::kTypeSectionCount; ++s)
    for (int id : SectionControls(s)) Ctl(id).visible = sections_[s] != 0;
  // The counter grows on every applied layout.
  ++layoutCount_;
  if (view_) view_->Relayout();
}

void CKXTaskEdit::EnableCreator(bool enable) {
  creationEditable_ = enable;
  for (int id : {kType, kAssignedPlain, kAssignedGrouped, kDocument, kDue, kStart, kPriority, kRollForward,
                 kRetainOnCleanup, kCleared, kNumber})
    Ctl(id).enabled = enable;
  // The subject stays enabled but becomes read-only, and the description follows only when its
  // section is shown.
  Ctl(kSubject).readOnly = !enable;
  if (SectionShown(TypeSection::Description)) Ctl(kDescription).readOnly = !enable;
}

void CKXTaskEdit::EnableAssigned(bool enable) {
  assigningEditable_ = enable;
  Ctl(kReminder).enabled = enable;
  // The time can be edited only when there is a reminder date as well.
  Ctl(kTime).enabled = enable && Control(kReminder).date.has_value();
  // Disabling leaves the assignee chooser as it was; only enabling touches it.
  if (enable) Ctl(AssigneeChooserId()).enabled = true;
  for (int id : {kStatus, kPercent, kPercentSpin}) Ctl(id).enabled = enable;
  if (SectionShown(TypeSection::Resolution)) Ctl(kResolution).readOnly = !enable;
}

// --- Couplings --------------------------------------------------------------------------

void CKXTaskEdit::OnSelChangeStatus() {
  // The guard keeps OnChangePercentComplete from reacting to the percent text set here. Choosing
  // Completed sets the percent to "100" and stamps the completion date and user; Not Started sets
  // "0" and clears the date. Any other status leaves the percent alone.
  statusGuard_ = true;
  const int status = Control(kStatus).selection;
  if (status == kStatusCompleted) {
    details_.completedOn = NowDisplay();
    Ctl(kPercent).text = "100";
    details_.completedBy = UserDisplayName(Lower(params_.currentUser));
  } else if (status == kStatusNotStarted) {
    details_.completedOn.clear();
    Ctl(kPercent).text = "0";
  }
  statusGuard_ = false;
  RequestFocus(kStatus);
  Changed();
}

void CKXTaskEdit::OnChangePercentComplete() {
  if (statusGuard_) return;
  EditControl& percent = Ctl(kPercent);
  // An empty percent becomes "0", which then selects Not Started.
  if (Trim(percent.text).empty()) percent.text = "0";
  char* end = nullptr;
  const long n = std::strtol(percent.text.c_str(), &end, 10);
  // Text with no leading number changes nothing.
  if (end == percent.text.c_str()) return;
  EditControl& status = Ctl(kStatus);
  if (n == 100) {
    status.selection = kStatusCompleted;
  } else if (n == 0) {
    status.selection = kStatusNotStarted;
  } else if (n > 0 && (status.selection == kStatusNotStarted || status.selection == kStatusCompleted)) {
    status.selection = kStatusInProgress;
  }
  Changed();
}

void CKXTaskEdit::OnCleared() {
  if (Control(kCleared).check) {
    details_.clearedOn = NowDisplay();
    details_.clearedBy = UserDisplayName(Lower(params_.currentUser));
  } else {
    details_.clearedOn.clear();
    details_.clearedBy.clear();
  }
  RequestFocus(kCleared);
  Changed();
}

void CKXTaskEdit::OnDateTimeChangeReminder() {
  // Unlike EnableAssigned, this takes the reminder's current enabled state into account.
  Ctl(kTime).enabled = Control(kReminder).date.has_value() && Control(kReminder).enabled;
  Changed();
}

void CKXTaskEdit::OnAssignedChange() {
  EditControl& c = Ctl(AssigneeChooserId());
  const int chosen = c.selection;
  // Without a manager, a new user cannot be added, and the plain chooser falls back to its first
  // item.
  if (!params_.manager) {
    if (plainAssigneeChooser_) c.selection = c.items.empty() ? -1 : 0;
    Changed();
    return;
  }
  // Choosing the add-new-user item asks the manager. On success the list is refilled with the new
  // user chosen; otherwise the previous choice comes back.
  if (chosen >= 0 && c.items[chosen].id == KXTaskUserMap::kAddNewUserId) {
    std::string id, name;
    if (params_.manager->OnNewUser(id, name)) {
      PopulateUsers(id);
      if (!plainAssigneeChooser_) assigneeTouched_ = 0;
    } else {
      c.selection = previousAssigneeSelection_;
    }
  } else if (!plainAssigneeChooser_) {
    assigneeTouched_ = 1;
  }
  // Remembered as the choice to go back to if the next new-user request fails.
  previousAssigneeSelection_ = Control(AssigneeChooserId()).selection;
  Changed();
}

std::vector<std::string> CKXTaskEdit::TickedTypeIds() const {
  std::vector<std::string> ids;
  for (const EditListItem& item : Control(kType).items)
    if (item.checked) ids.push_back(item.id);
  return ids;
}

int CKXTaskEdit::TypeSelectionData() const {
  int data = -1, ticked = 0;
  for (const EditListItem& item : Control(kType).items)
    if (item.checked) {
      ++ticked;
      data = static_cast<int>(item.data);
    }
  // -2 means two or more types are ticked, -1 means none, and otherwise the data of the one ticked
  // type is returned.
  return ticked >= 2 ? -2 : data;
}

void CKXTaskEdit::OnTypeChanged() {
  const std::vector<std::string> ids = TickedTypeIds();
  // With two or more types ticked, the type text is custom::kMultipleTypes and the ids are kept
  // apart. With one, the text is that type's id and the selection points at it.
  if (ids.size() >= 2) {
    typeText_ = std::string(custom::kMultipleTypes);
    typeIds_ = ids;
  } else {
    typeText_ = ids.empty() ? std::string() : ids.front();
    typeIds_.clear();
    EditControl& c = Ctl(kType);
    c.selection = -1;
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (c.items[i].checked) c.selection = static_cast<int>(i);
  }
  ValidateIssueType(TypeSelectionData(), 1);
  HideShowControls();
  Changed();
}

void CKXTaskEdit::ValidateIssueType(int typeData, int fromUser) {
  bool roll = Control(kRollForward).check != 0;
  bool archive = Control(kRetainOnCleanup).check != 0;
  bool allowRoll = true, allowCleanup = true;
  // Catalogue values for the type override the current ticks only where a key exists. Both
  // allow-change keys default to the general allow key, which itself defaults to true.
  if (typeData >= 0 && hasCatalogue_) {
    const std::string element = custom::TypeElementPath(typeData);
    auto read = [&](std::string_view key, bool def) {
      const std::string path = element + std::string(key);
      return catalogue_.ValueExists(path) ? catalogue_.GetBooleanValue(path) : def;
    };
    roll = read(custom::kRollForwardKey, roll);
    archive = read(custom::kArchiveKey, archive);
    const bool allow = read(custom::kAllowChangeKey, true);
    allowRoll = read(custom::kAllowChangeRollForwardKey, allow);
    allowCleanup = read(custom::kAllowChangeCleanupKey, allow);
  }
  // When the call does not come from the user, only a new issue takes the type's defaults; an
  // existing issue keeps its stored ticks.
  if (fromUser == 0) {
    if (!existing_) {
      Ctl(kRollForward).check = roll;
      Ctl(kRetainOnCleanup).check = archive;
    }
  } else if (typeData == -1) {
    // With no type, the values are read from the none-type path. Without a catalogue, both boxes
    // are cleared.
    const std::string none(custom::kTypeNonePath);
    Ctl(kRollForward).check = hasCatalogue_ && catalogue_.GetBooleanValue(none + "/rollforward");
    Ctl(kRetainOnCleanup).check = hasCatalogue_ && catalogue_.GetBooleanValue(none + "/archive");
  } else if (typeData == -2) {
    ValidateIssueTypesMultiple();
  } else {
    Ctl(kRollForward).check = roll;
    Ctl(kRetainOnCleanup).check = archive;
  }
  // With no type or with several types, both boxes stay enabled whatever the catalogue allows.
  Ctl(kRollForward).enabled = typeData < 0 || allowRoll;
  Ctl(kRetainOnCleanup).enabled = typeData < 0 || allowCleanup;
}

void CKXTaskEdit::ValidateIssueTypesMultiple() {
  // A box ends up ticked only if every ticked type sets it. With two types, one rolling forward
  // and one not, roll forward ends up unticked.
  int roll = 1, archive = 1;
  for (const EditListItem& item : Control(kType).items) {
    if (!item.checked) continue;
    const std::string element = custom::TypeElementPath(static_cast<int>(item.data));
    roll &= hasCatalogue_ && catalogue_.GetBooleanValue(element + std::string(custom::kRollForwardKey)) ? 1 : 0;
    archive &= hasCatalogue_ && catalogue_.GetBooleanValue(element + std::string(custom::kArchiveKey)) ? 1 : 0;
  }
  Ctl(kRollForward).check = roll;
  Ctl(kRetainOnCleanup).check = archive;
}

// --- Public operations ----------------------------------------------------------------

void CKXTaskEdit::SetOpenIssueProperties(OpenIssueCallback callback, std::shared_ptr<void> context, int option,
                                         std::unique_ptr<std::vector<std::string>> issueList, int position) {
  // When the editor already has a context, a new context replaces it but the issue list and
  // position are kept. Without one, the list and position are always replaced, even when the new
  // context is null.
  if (params_.context) {
    if (context) {
      params_.context = std::move(context);
      params_.callback = callback;
      params_.option = option;
      ApplyShowOnAllDocuments();
    }
  } else {
    if (context) {
      params_.context = std::move(context);
      params_.callback = callback;
      params_.option = option;
      ApplyShowOnAllDocuments();
    }
    issueList_ = std::move(issueList);
    position_ = position;
  }
  UpdateNavigationButtons();
  Changed();
}

void CKXTaskEdit::ApplyShowOnAllDocuments() {
  EditControl& box = Ctl(kShowOnAllDocuments);
  // Three option bits decide whether the box is shown, whether it is ticked and whether it is
  // disabled.
  box.visible = (params_.option & kOptionShowOnAll) != 0;
  box.check = (params_.option & kOptionShowOnAllTicked) ? 1 : 0;
  box.enabled = (params_.option & kOptionShowOnAllDisabled) == 0;
}

std::string CKXTaskEdit::GetCurRefNo() const { return Trim(Control(kNumber).text); }

void CKXTaskEdit::RemoveFromManager() {
  // Only an editor that has an issue id is removed from the manager.
  if (!issueId_.empty() && params_.manager) params_.manager->RemoveEdit(this);
}

void CKXTaskEdit::OnHelp() {
  if (const std::optional<host::HelpTopic> topic = host::KXUIFindHelp(kDialogTitle)) host::QuorvaneHelp(*topic);
}

void CKXTaskEdit::OnDetails() {
  if (view_) view_->ShowDetails();
}

void CKXTaskEdit::OpenLink(const std::string& link) {
  const std::string target = Trim(link);
  if (!target.empty()) host::KXShellExecute("open", target);
}

// --- Ending ---------------------------------------------------------------------------

void CKXTaskEdit::OnCancel() {
  // Cancelling tells the callback with an empty guid, the closed code and -1.
  if (params_.callback) params_.callback(platform::Guid{}, params_.context.get(), kCallbackClosed, -1);
  EndDialog(IDCANCEL);
}

void CKXTaskEdit::EndDialog(int result) {
  // The result is stored before the view ends, so the view can read it.
  result_ = result;
  if (view_) view_->EndDialog(result);
  // Last: the registry deletes this editor.
  if (!modal_) RemoveFromManager();
}
