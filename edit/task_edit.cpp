#include "edit/task_edit.h"

#include <algorithm>
#include <cstdlib>

#include "custom/issue_types.h"
#include "edit/owner_task_context.h"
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
#include "users/assignee_display.h"
#include "users/user_directory.h"
#include "users/task_user_map.h"
#include "users/user_text.h"
#include "xbase/codebase.h"

using namespace task_edit;
using custom::TypeSection;

namespace {

using user_text::EqualsNoCase;
using user_text::Trim;
std::string Upper(std::string_view text) { return user_text::ToUpper(text); }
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

int TextLimit(int id) {
  switch (id) {
    case kNumber: return kNumberLimit;
    case kSubject: return kSubjectLimit;
    case kPercent: return kPercentLimit;
    default: return 0;
  }
}

// Cuts a UTF-8 text to `limit` characters.
std::string CutToCharacters(const std::string& text, int limit) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// The display text of a stored GMT date-time: local, the locale's short date and time.
std::string StoredDisplay(const std::string& stored) {
  const double local = StoredTextToLocalDateTime(stored);
  return local > 61.0 ? platform::KXFormatDateTime(local, 0) : std::string();
}

}  // namespace

// --- Construction -----------------------------------------------------------------

CKXTaskEdit::CKXTaskEdit(TaskEditParameters parameters) : params_(std::move(parameters)) {
  const std::string fallback = platform::QVGetIniVerfile("Settings\\Issue", "UserTaskComboNormal", "0");
  plainAssigneeChooser_ =
      platform::GetProfileInt("Settings\\Issue", "UserTaskComboNormal", std::atoi(fallback.c_str())) != 0;
  existing_ = params_.existing;
  modal_ = params_.modal;
  record_ = params_.record;
  issueList_ = std::move(params_.issueList);
  position_ = params_.position;
  BuildControls();
  if (params_.table) {
    const char* alias = d4alias(params_.table);
    rowset_ = std::make_unique<CodeBaseRowset::Rowset>(d4code(params_.table), alias ? alias : "ts", "T1");
  }
}

CKXTaskEdit::~CKXTaskEdit() = default;

void CKXTaskEdit::BuildControls() {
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
  focus_ = id;
  ++focusRequest_;
}

void CKXTaskEdit::SetText(int id, const std::string& text) {
  userChanges_ = true;
  EditControl& c = Ctl(id);
  const int limit = TextLimit(id);
  c.text = limit > 0 ? CutToCharacters(text, limit) : text;
  if (id == kDescription || id == kResolution) c.modified = true;
}

void CKXTaskEdit::SetCheck(int id, int check) {
  userChanges_ = true;
  Ctl(id).check = check;
}

int CKXTaskEdit::TableCodePage() const { return params_.table ? d4code_page(params_.table) : 1252; }

void CKXTaskEdit::SetSelection(int id, int index) {
  userChanges_ = true;
  EditControl& c = Ctl(id);
  c.selection = (index >= 0 && index < static_cast<int>(c.items.size())) ? index : -1;
  if (id == kDocument) c.text = c.selection >= 0 ? c.items[c.selection].id : std::string();
}

void CKXTaskEdit::SetItemChecked(int id, int index, bool checked) {
  EditControl& c = Ctl(id);
  if (index < 0 || index >= static_cast<int>(c.items.size())) return;
  if (c.items[index].checked != checked) userChanges_ = true;
  c.items[index].checked = checked;
  if (id == kType) typeTicksChanged_ = true;
}

void CKXTaskEdit::SetDate(int id, std::optional<double> localOle) {
  userChanges_ = true;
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
  if (issueShown_) return true;  // open already
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return false;
  const platform::XmlDocument block = frame->GetSharedViewsBlock();
  hasCatalogue_ = static_cast<bool>(block);
  if (hasCatalogue_) catalogue_.SetDocument(block);

  PopulateStatus();
  PopulatePriority();
  Ctl(kPercentSpin).text = "0..100";
  // A new issue under a filter starts from a record with the defaults and
  // the filter's values, prepared in the table's buffer and read from there.
  if (!existing_ && params_.filterText) values_ = PrepareNewRecord();
  UpdateNavigationButtons();
  if (!SetCurrentIssue(record_)) return false;
  if (!existing_ && params_.filterText) {
    OnSelChangeStatus();
    OnCleared();
    RequestFocus(kSubject);
  }
  issueShown_ = true;
  ApplyShowOnAllDocuments();
  Changed();
  return true;
}

CKXTaskEdit::FieldValues CKXTaskEdit::PrepareNewRecord() {
  FieldValues values;
  DATA4* table = params_.table;
  if (!table) return values;
  auto state = d4save_state(table);
  if (d4append_start(table, 0) == 0) {
    d4blank(table);
    const OwnerTaskContext tasks(params_.manager, table);
    SetNewIssueDefaults(table, &tasks);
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
    values.emplace_back(Lower(name), GetIssueFieldText(table, name, f4type(field) != 'M'));
  }
  return values;
}

std::string CKXTaskEdit::Value(const std::string& name) const {
  for (const auto& [field, text] : values_)
    if (field == name) return text;
  return {};
}

// --- Loading an issue ----------------------------------------------------------------

void CKXTaskEdit::ResetControls() {
  for (int id : {kSubject, kDescription, kResolution, kNumber}) {
    Ctl(id).text.clear();
    Ctl(id).modified = false;
  }
  details_ = DetailsTexts{};
  Ctl(kPriority).selection = kPriorityNormal;
  Ctl(kStatus).selection = kStatusNotStarted;
  Ctl(kPercent).text = "0";
  for (int id : {kCleared, kRollForward, kRetainOnCleanup}) Ctl(id).check = 0;
  for (int id : {kStart, kDue, kReminder, kTime}) Ctl(id).date.reset();
  statusGuard_ = false;
  EnableCreator(true);
  EnableAssigned(true);
}

bool CKXTaskEdit::SetCurrentIssue(long record, bool saveFirst) {
  if (saveFirst && issueShown_ && SaveCurrentIssue() == 2) return false;
  const std::string previousIssue = issueId_;
  const std::string previousType = typeText_;
  const std::vector<std::string> previousIds = typeIds_;
  record_ = record;
  if (existing_ && params_.table) {
    auto state = d4save_state(params_.table);
    if (d4go(params_.table, record) == 0) values_ = ReadRecord();
    d4restore_state(params_.table, state);
    error4set(d4code(params_.table), 0);
  }
  const bool fromRecord = existing_ || params_.filterText.has_value();
  ResetControls();

  // Identity: a new issue keeps an id it was given before it was shown.
  const std::string recordId = Value("kxguid");
  if (existing_ || !recordId.empty() || issueId_.empty()) issueId_ = recordId;
  assignee_ = fromRecord ? Value("assignedto") : std::string();
  PopulateUsers(assignee_);
  previousAssigneeSelection_ = Control(AssigneeChooserId()).selection;
  details_.completedOn.clear();
  details_.clearedOn.clear();
  typeText_ = params_.extra && !params_.extra->typeId.empty() ? params_.extra->typeId : Value("type");
  typeIds_ = Trim(typeText_) == custom::kMultipleTypes ? custom::GetChosenIssueTypes(Value("exinfo"))
                                                       : std::vector<std::string>{};
  PopulateType(typeText_, typeIds_);

  loadedDocument_ = !params_.objectText.empty() ? params_.objectText : (fromRecord ? Value("docid") : "");
  PopulateDocuments(loadedDocument_);

  const int idWidth = params_.table ? GetIssueFieldWidth(params_.table, "id") : 0;
  loadedNumber_ = Trim(Value("id"));
  proposedNumber_.clear();
  if (static_cast<int>(loadedNumber_.size()) < idWidth) loadedNumber_.resize(idWidth, ' ');
  if (!existing_) loadedNumber_ = std::string(idWidth, ' ');

  if (!existing_) {
    if (!params_.objectText.empty()) RequestFocus(kDocument);
    creator_ = Lower(params_.currentUser);
    details_.createdBy = UserDisplayName(creator_);
    createdOn_ = platform::NowLocal();
    details_.createdOn = details_.descriptionModifiedOn = details_.resolutionModifiedOn = NowDisplay();
    if (params_.extra) {
      Ctl(kSubject).text = CutToCharacters(params_.extra->subject, kSubjectLimit);
      Ctl(kDescription).text = params_.extra->description;
      Ctl(kResolution).text = params_.extra->resolution;
    }
  }
  if (fromRecord) {
    if (existing_ || !params_.extra) {
      Ctl(kSubject).text = CutToCharacters(Value("subject"), kSubjectLimit);
      Ctl(kDescription).text = Value("desc");
      Ctl(kResolution).text = Value("resolution");
    }
    const std::string priority = Value("priority").empty() ? "1" : Value("priority");
    for (int i = 0; i < 3; ++i)
      if (priority == kPriorityCodes[i]) Ctl(kPriority).selection = i;
    if (existing_) {
      creator_ = Value("createdby");
      details_.createdBy = creator_.empty() ? std::string() : UserDisplayName(creator_);
      details_.createdOn = StoredDisplay(Value("createdon"));
      details_.descriptionModifiedOn = StoredDisplay(Value("kxdated"));
      details_.resolutionModifiedOn = StoredDisplay(Value("kxdater"));
    }
    for (auto [id, field] : {std::pair{kStart, "starton"}, std::pair{kDue, "dueon"}}) {
      const double date = platform::StringToDateTimeA(Value(field), 1);
      if (date > 0) Ctl(id).date = static_cast<double>(static_cast<long long>(date));
    }
    const double reminder = StoredTextToLocalDateTime(Value("reminder"));
    if (reminder > 0) Ctl(kReminder).date = Ctl(kTime).date = reminder;
    if (const std::string on = StoredDisplay(Value("completeon")); !on.empty()) details_.completedOn = on;
    if (const std::string on = StoredDisplay(Value("clearedon")); !on.empty()) details_.clearedOn = on;
    if (!Value("clearedby").empty()) details_.clearedBy = UserDisplayName(Value("clearedby"));
    if (!Value("completeby").empty()) details_.completedBy = UserDisplayName(Value("completeby"));
    Ctl(kRollForward).check = Value("roll") == "T" || Value("roll") == "t" ? 1 : 0;
    Ctl(kRetainOnCleanup).check = Value("archive") == "T" || Value("archive") == "t" ? 1 : 0;
    const std::string status = Value("status").empty() ? "N" : Value("status");
    for (int i = 0; i < 5; ++i)
      if (EqualsNoCase(status, kStatusCodes[i])) Ctl(kStatus).selection = i;
    Ctl(kPercent).text = std::to_string(std::atoi(Value("percent").c_str()));
    Ctl(kCleared).check = Value("cleared") == "T" || Value("cleared") == "t" ? 1 : 0;
  }
  if (!existing_ && Trim(typeText_).empty() && hasCatalogue_) {
    Ctl(kRollForward).check = catalogue_.GetBooleanValue(std::string(custom::kTypeNonePath) + "/rollforward");
    Ctl(kRetainOnCleanup).check = catalogue_.GetBooleanValue(std::string(custom::kTypeNonePath) + "/archive");
  }

  std::string number = Upper(Trim(loadedNumber_));
  if (!existing_ && number.empty()) {
    if (fromRecord) number = Upper(Trim(Value("id")));
    if (number.empty() && params_.table) {
      number = NextFreeNumber();
      proposedNumber_ = number;
    }
  }
  Ctl(kNumber).text = CutToCharacters(number, kNumberLimit);

  Ctl(kTime).enabled = Ctl(kReminder).date.has_value();
  UpdateTitleBar();
  loadedCleared_ = Ctl(kCleared).check;
  loadedStatus_ = kStatusCodes[std::clamp(Ctl(kStatus).selection, 0, 4)];
  if (existing_ && !Value("status").empty()) loadedStatus_ = Value("status");
  RequestFocus(focus_ == kDocument ? kDocument : kSubject);
  if (!issueShown_ || previousType != typeText_ || previousIds != typeIds_) HideShowControls();

  // Rights.
  if (!details_.createdBy.empty()) {
    const bool creation = !existing_ || VerifySecurity(kSecureCreation, creator_, assignee_);
    EnableCreator(creation);
    // The chooser has no "None" entry: any ticked type sets the boxes' rules.
    if (creation && !TickedTypeIds().empty()) ValidateIssueType(TypeSelectionData(), 0);
  }
  if (Control(AssigneeChooserId()).selection >= 0)
    EnableAssigned(!existing_ || VerifySecurity(kSecureAssigning, creator_, assignee_));
  Ctl(kDescription).modified = false;
  Ctl(kResolution).modified = false;
  if (issueShown_ && params_.manager && previousIssue != issueId_)
    params_.manager->EditorMoved(this, previousIssue, issueId_);
  userChanges_ = false;
  Changed();
  return true;
}

bool CKXTaskEdit::RecordChangedSinceLoad() const {
  if (!existing_ || !params_.table || record_ < 0) return false;
  DATA4* table = params_.table;
  auto state = d4save_state(table);
  bool changed = false;
  if (d4go(table, record_) == 0) changed = ReadRecord() != values_;
  d4restore_state(table, state);
  error4set(d4code(table), 0);
  return changed;
}

bool CKXTaskEdit::ReloadIfChanged() {
  if (!issueShown_ || userChanges_ || !RecordChangedSinceLoad()) return false;
  return SetCurrentIssue(record_, false);
}

std::string CKXTaskEdit::UserDisplayName(const std::string& id) const {
  std::string stored, name;
  GetUserFullName(id, stored, name);
  return name;
}

std::string CKXTaskEdit::NowDisplay() const { return platform::KXFormatDateTime(platform::NowLocal(), 0); }

// --- Lists ---------------------------------------------------------------------------

void CKXTaskEdit::PopulateStatus() {
  EditControl& c = Ctl(kStatus);
  c.items.clear();
  for (int i = 0; i < 5; ++i) c.items.push_back({kStatusTexts[i], i, kStatusCodes[i]});
}

void CKXTaskEdit::PopulatePriority() {
  EditControl& c = Ctl(kPriority);
  c.items.clear();
  const int icons[] = {kIconLow, 0, kIconHigh};
  for (int i = 0; i < 3; ++i) c.items.push_back({kPriorityTexts[i], i, kPriorityCodes[i], false, icons[i]});
}

void CKXTaskEdit::PopulateUsers(const std::string& assignee) {
  Ctl(kAssignedPlain).visible = plainAssigneeChooser_;
  Ctl(kAssignedGrouped).visible = !plainAssigneeChooser_;
  EditControl& c = Ctl(AssigneeChooserId());
  c.items.clear();
  c.selection = -1;
  const KXTaskUserMap* users = UserDirectory::Process().Map();
  if (!params_.manager || !users) return;
  for (long i = 0; i < users->Count(); ++i) {
    std::string id, name;
    if (!users->GetAt(i, id, name)) continue;
    c.items.push_back({name, i, id});
  }
  const std::string wanted = Trim(assignee);
  if (wanted.empty()) {
    for (std::size_t i = 0; i < c.items.size(); ++i)
      if (c.items[i].id == KXTaskUserMap::kEveryoneId) c.selection = static_cast<int>(i);
    if (!plainAssigneeChooser_) assigneeTouched_ = 1;
    return;
  }
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    if (EqualsNoCase(c.items[i].id, wanted)) {
      c.selection = static_cast<int>(i);
      return;
    }
  }
  const std::string_view prefix = KXTaskUserMap::kGroupPrefix;
  std::string name = wanted.compare(0, prefix.size(), prefix) == 0
                         ? Trim(std::string_view(wanted).substr(prefix.size())) + KXTaskUserMap::kGroupSuffix
                         : GetAssigneeDisplayName(wanted);
  c.items.push_back({name, static_cast<long>(c.items.size()), wanted});
  c.selection = static_cast<int>(c.items.size()) - 1;
}

void CKXTaskEdit::PopulateType(const std::string& typeText, const std::vector<std::string>& listedIds) {
  EditControl& c = Ctl(kType);
  c.items.clear();
  c.selection = -1;
  if (!hasCatalogue_) return;
  for (const custom::TypeListItem& t : custom::ListIssueTypes(catalogue_))
    c.items.push_back({t.name, t.elementIndex, t.id});
  const std::string type = Trim(typeText);
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    EditListItem& item = c.items[i];
    if (type == custom::kMultipleTypes) {
      item.checked = std::any_of(listedIds.begin(), listedIds.end(),
                                 [&](const std::string& id) { return EqualsNoCase(Trim(id), item.id); });
    } else if (!type.empty() && EqualsNoCase(type, item.id)) {
      item.checked = true;
      c.selection = static_cast<int>(i);
    }
  }
  typeTicksChanged_ = false;
}

void CKXTaskEdit::PopulateDocuments(const std::string& documentId) {
  EditControl& c = Ctl(kDocument);
  c.items.clear();
  c.selection = -1;
  hasDocumentChooser_ = false;
  if (params_.table) {
    try {
      CodeBaseRowset::Rowset documents(d4code(params_.table), "SH");
      hasDocumentChooser_ = documents.IsOpen();
      for (bool more = hasDocumentChooser_ && documents.MoveFirst(); more && !documents.IsEOF();
           more = documents.MoveNext()) {
        if (documents.IsDeleted()) continue;
        const std::string id = documents.GetValue("kxguid", true).ToString();
        if (id.empty()) continue;
        std::string text = documents.GetValue("schedule", true).ToString();
        const std::string description = documents.GetValue("sch_desc", true).ToString();
        if (!description.empty()) text += (text.empty() ? "" : " ") + description;
        c.items.push_back({text.empty() ? id : text, static_cast<long>(c.items.size()), id});
      }
    } catch (const CDBException&) {
      hasDocumentChooser_ = false;
    }
  }
  const std::string wanted = Trim(documentId);
  if (!wanted.empty()) {
    auto it = std::find_if(c.items.begin(), c.items.end(), [&](const EditListItem& i) { return i.id == wanted; });
    if (it == c.items.end()) {
      c.items.push_back({wanted, static_cast<long>(c.items.size()), wanted});
      it = c.items.end() - 1;
    }
    c.selection = static_cast<int>(it - c.items.begin());
  }
  c.text = c.selection >= 0 ? c.items[c.selection].id : std::string();
}

// --- Title, sections, rights ---------------------------------------------------------

void CKXTaskEdit::UpdateTitleBar() {
  const std::string subject = Control(kSubject).text;
  title_ = (subject.empty() ? std::string(kUntitled) : subject) + kTitleSeparator +
           (existing_ ? kTitleExisting : kTitleNew);
}

void CKXTaskEdit::HideShowControls() {
  const type_layout::SectionFlags before = sections_;
  sections_ = type_layout::ComputeSectionFlags(hasCatalogue_ ? &catalogue_ : nullptr, typeText_, typeIds_, existing_);
  if (sections_ != before || !issueShown_) DoHideShowControls();
}

void CKXTaskEdit::DoHideShowControls() {
  for (int s = 0; s < custom::kTypeSectionCount; ++s)
    for (int id : SectionControls(s)) Ctl(id).visible = sections_[s] != 0;
  ++layoutCount_;
  if (view_) view_->Relayout();
}

void CKXTaskEdit::EnableCreator(bool enable) {
  creationEditable_ = enable;
  for (int id : {kType, kAssignedPlain, kAssignedGrouped, kDocument, kDue, kStart, kPriority, kRollForward,
                 kRetainOnCleanup, kCleared, kNumber})
    Ctl(id).enabled = enable;
  Ctl(kSubject).readOnly = !enable;
  if (SectionShown(TypeSection::Description)) Ctl(kDescription).readOnly = !enable;
}

void CKXTaskEdit::EnableAssigned(bool enable) {
  assigningEditable_ = enable;
  Ctl(kReminder).enabled = enable;
  Ctl(kTime).enabled = enable && Control(kReminder).date.has_value();
  if (enable) Ctl(AssigneeChooserId()).enabled = true;
  for (int id : {kStatus, kPercent, kPercentSpin}) Ctl(id).enabled = enable;
  if (SectionShown(TypeSection::Resolution)) Ctl(kResolution).readOnly = !enable;
}

// --- Couplings --------------------------------------------------------------------------

void CKXTaskEdit::OnSelChangeStatus() {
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
  if (Trim(percent.text).empty()) percent.text = "0";
  char* end = nullptr;
  const long n = std::strtol(percent.text.c_str(), &end, 10);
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
  Ctl(kTime).enabled = Control(kReminder).date.has_value() && Control(kReminder).enabled;
  Changed();
}

void CKXTaskEdit::OnAssignedChange() {
  EditControl& c = Ctl(AssigneeChooserId());
  const int chosen = c.selection;
  if (!params_.manager) {
    if (plainAssigneeChooser_) c.selection = c.items.empty() ? -1 : 0;
    Changed();
    return;
  }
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
  return ticked >= 2 ? -2 : data;
}

void CKXTaskEdit::OnTypeChanged() {
  const std::vector<std::string> ids = TickedTypeIds();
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
  if (fromUser == 0) {
    if (!existing_) {
      Ctl(kRollForward).check = roll;
      Ctl(kRetainOnCleanup).check = archive;
    }
  } else if (typeData == -1) {
    const std::string none(custom::kTypeNonePath);
    Ctl(kRollForward).check = hasCatalogue_ && catalogue_.GetBooleanValue(none + "/rollforward");
    Ctl(kRetainOnCleanup).check = hasCatalogue_ && catalogue_.GetBooleanValue(none + "/archive");
  } else if (typeData == -2) {
    ValidateIssueTypesMultiple();
  } else {
    Ctl(kRollForward).check = roll;
    Ctl(kRetainOnCleanup).check = archive;
  }
  Ctl(kRollForward).enabled = typeData < 0 || allowRoll;
  Ctl(kRetainOnCleanup).enabled = typeData < 0 || allowCleanup;
}

void CKXTaskEdit::ValidateIssueTypesMultiple() {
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

// --- Navigation ----------------------------------------------------------------------

void CKXTaskEdit::UpdateNavigationButtons() {
  const bool listed = existing_ && issueList_ && position_ >= 0 && position_ < static_cast<int>(issueList_->size());
  const int last = issueList_ ? static_cast<int>(issueList_->size()) - 1 : -1;
  for (int id : {kFirstIssue, kPreviousIssue, kNextIssue, kLastIssue}) {
    Ctl(id).visible = listed;
    Ctl(id).enabled = false;
  }
  if (!listed) return;
  Ctl(kFirstIssue).enabled = Ctl(kPreviousIssue).enabled = position_ > 0;
  Ctl(kNextIssue).enabled = Ctl(kLastIssue).enabled = position_ < last;
}

long CKXTaskEdit::GetCurAddressFromGuidList(int& position, int direction) {
  if (!issueList_ || !rowset_) return -1;
  while (position >= 0 && position < static_cast<int>(issueList_->size())) {
    const long record = rowset_->Seek((*issueList_)[position], "T1");
    if (record > 0 && !rowset_->IsDeleted()) return record;
    position += direction;
  }
  return -1;
}

void CKXTaskEdit::Navigate(Step step) {
  if (!issueList_ || issueList_->empty() || position_ < 0) return;
  const int last = static_cast<int>(issueList_->size()) - 1;
  int target = position_;
  int direction = 1;
  switch (step) {
    case Step::First:
      if (position_ == 0) return;
      target = 0;
      break;
    case Step::Previous:
      if (position_ <= 0) return;
      target = position_ - 1;
      direction = -1;
      break;
    case Step::Next:
      if (position_ >= last) return;
      target = position_ + 1;
      break;
    case Step::Last:
      if (position_ >= last) return;
      target = last;
      direction = -1;
      break;
  }
  const long record = GetCurAddressFromGuidList(target, direction);
  if (record < 0) return;  // nothing left that way: stay
  if (!SetCurrentIssue(record)) return;  // the shown issue could not be saved
  position_ = target;
  UpdateNavigationButtons();
  Changed();
}

// --- Public operations ----------------------------------------------------------------

void CKXTaskEdit::SetOpenIssueProperties(OpenIssueCallback callback, std::shared_ptr<void> context, int option,
                                         std::unique_ptr<std::vector<std::string>> issueList, int position) {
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
  box.visible = (params_.option & kOptionShowOnAll) != 0;
  box.check = (params_.option & kOptionShowOnAllTicked) ? 1 : 0;
  box.enabled = (params_.option & kOptionShowOnAllDisabled) == 0;
}

std::string CKXTaskEdit::GetCurRefNo() const { return Trim(Control(kNumber).text); }

void CKXTaskEdit::RemoveFromManager() {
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
  if (params_.callback) params_.callback(platform::Guid{}, params_.context.get(), kCallbackClosed, -1);
  EndDialog(IDCANCEL);
}

void CKXTaskEdit::EndDialog(int result) {
  result_ = result;
  if (view_) view_->EndDialog(result);
  // Last: the registry deletes this editor.
  if (!modal_) RemoveFromManager();
}
