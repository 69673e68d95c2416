// The issue editor: loading an issue into the controls.
#include "edit/task_edit.h"

#include <algorithm>
#include <cstdlib>

#include "custom/issue_types.h"
#include "edit/task_edit_text.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

using namespace task_edit;
using task_edit_text::CutToCharacters;
using user_text::EqualsNoCase;
using user_text::Trim;

namespace {

std::string Upper(std::string_view text) { return user_text::ToUpper(text); }
std::string Lower(std::string_view text) { return user_text::ToLower(text); }

// The display text of a stored GMT date-time: local, the locale's short date and time.
std::string StoredDisplay(const std::string& stored) {
  // A converted value of 61 or less gives an empty display text.
  const double local = StoredTextToLocalDateTime(stored);
  return local > 61.0 ? platform::KXFormatDateTime(local, 0) : std::string();
}

}  // namespace

// --- Loading an issue ----------------------------------------------------------------

void CKXTaskEdit::ResetControls() {
  // Every control goes back to a new issue's state before a load fills it: texts cleared and
  // unmodified, normal priority, not started, 0 percent, boxes unticked, dates empty.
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
  // Both sections start enabled, and ApplyLoadedRights narrows them once the load is done.
  EnableCreator(true);
  EnableAssigned(true);
}

bool CKXTaskEdit::SetCurrentIssue(long record, bool saveFirst) {
  // With saveFirst, a shown issue is saved before it is left. A save result of 2 keeps the current
  // issue and returns false, which makes Navigate stay where it is.
  if (saveFirst && issueShown_ && SaveCurrentIssue() == 2) return false;
  // The previous id and types are kept to tell, after the load, whether the editor moved and
  // whether the sections must be laid out again.
  const std::string previousIssue = issueId_;
  const std::string previousType = typeText_;
  const std::vector<std::string> previousIds = typeIds_;
  record_ = record;
  ReadShownRecord(record);
  // fromRecord also holds for a new issue opened with a filter text, so LoadRecordFields runs for
  // it too.
  const bool fromRecord = existing_ || params_.filterText.has_value();
  ResetControls();

  // The order matters. ShowNumber needs loadedNumber_ from LoadNumberWidth, and
  // LoadUntypedDefaults must follow LoadRecordFields to override its two boxes. ApplyLoadedRights
  // needs creator_ and assignee_ as loaded.
  LoadIdentityAndLists(fromRecord);
  LoadNumberWidth();
  if (!existing_) LoadNewIssueTexts();
  if (fromRecord) LoadRecordFields();
  if (!existing_ && Trim(typeText_).empty() && hasCatalogue_) LoadUntypedDefaults();
  ShowNumber(fromRecord);
  ShowLoadedState(previousType, previousIds);
  ApplyLoadedRights();

  // Filling the memo texts is not a user edit. The save writes an existing issue's description and
  // resolution only when these flags are set.
  Ctl(kDescription).modified = false;
  Ctl(kResolution).modified = false;
  if (issueShown_ && params_.manager && previousIssue != issueId_)
    params_.manager->EditorMoved(this, previousIssue, issueId_);
  // With userChanges_ cleared, ReloadIfChanged may replace this issue with a newer stored version.
  userChanges_ = false;
  Changed();
  return true;
}

// An existing issue: the record's fields as stored now, the table's position kept.
void CKXTaskEdit::ReadShownRecord(long record) {
  // For a new issue or without a table, values_ keeps what it had, and a failed d4go leaves it
  // unchanged too. The table position and error code are restored so the read disturbs neither.
  if (!existing_ || !params_.table) return;
  auto state = d4save_state(params_.table);
  if (d4go(params_.table, record) == 0) values_ = ReadRecord();
  d4restore_state(params_.table, state);
  error4set(d4code(params_.table), 0);
}

// Identity, assignee, types and document, with their lists filled.
void CKXTaskEdit::LoadIdentityAndLists(bool fromRecord) {
  // A new issue keeps an id it was given before it was shown.
  const std::string recordId = Value("kxguid");
  if (existing_ || !recordId.empty() || issueId_.empty()) issueId_ = recordId;
  assignee_ = fromRecord ? Value("assignedto") : std::string();
  PopulateUsers(assignee_);
  previousAssigneeSelection_ = Control(AssigneeChooserId()).selection;
  details_.completedOn.clear();
  details_.clearedOn.clear();
  // A type id passed in params_.extra overrides the stored type. Ids are read from exinfo only for
  // the kMultipleTypes marker.
  typeText_ = params_.extra && !params_.extra->typeId.empty() ? params_.extra->typeId : Value("type");
  typeIds_ = Trim(typeText_) == custom::kMultipleTypes ? custom::GetChosenIssueTypes(Value("exinfo"))
                                                       : std::vector<std::string>{};
  PopulateType(typeText_, typeIds_);

  // An object text given on opening overrides the stored document, and a new issue with neither
  // gets no document.
  loadedDocument_ = !params_.objectText.empty() ? params_.objectText : (fromRecord ? Value("docid") : "");
  PopulateDocuments(loadedDocument_);
}

// The loaded reference number, padded to the field's width (blank for a new issue).
void CKXTaskEdit::LoadNumberWidth() {
  // Without a table the width is 0 and nothing is padded. With width 6, a stored "42" becomes "42
  // ", the form the save compares a typed number against. A new issue gets six spaces, which
  // ShowNumber trims to empty.
  const int idWidth = params_.table ? GetIssueFieldWidth(params_.table, "id") : 0;
  loadedNumber_ = Trim(Value("id"));
  proposedNumber_.clear();
  if (static_cast<int>(loadedNumber_.size()) < idWidth) loadedNumber_.resize(idWidth, ' ');
  if (!existing_) loadedNumber_ = std::string(idWidth, ' ');
}

// A new issue: its creator and dates now, and the texts it was opened with.
void CKXTaskEdit::LoadNewIssueTexts() {
  if (!params_.objectText.empty()) RequestFocus(kDocument);
  // The creator is kept in lower case, and the three date texts all show the same moment.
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

// The stored fields: texts, priority, creator and dates, reminder, flags and status.
void CKXTaskEdit::LoadRecordFields() {
  // A new issue opened with extra texts keeps those over the record's.
  if (existing_ || !params_.extra) {
    Ctl(kSubject).text = CutToCharacters(Value("subject"), kSubjectLimit);
    Ctl(kDescription).text = Value("desc");
    Ctl(kResolution).text = Value("resolution");
  }
  // A blank priority counts as "1". A code that matches none of the three leaves the normal
  // priority set by ResetControls.
  const std::string priority = Value("priority").empty() ? "1" : Value("priority");
  for (int i = 0; i < 3; ++i)
    if (priority == kPriorityCodes[i]) Ctl(kPriority).selection = i;
  // Creator and stamp dates are read only for an existing issue; a new one keeps those set by
  // LoadNewIssueTexts.
  if (existing_) {
    creator_ = Value("createdby");
    details_.createdBy = creator_.empty() ? std::string() : UserDisplayName(creator_);
    details_.createdOn = StoredDisplay(Value("createdon"));
    details_.descriptionModifiedOn = StoredDisplay(Value("kxdated"));
    details_.resolutionModifiedOn = StoredDisplay(Value("kxdater"));
  }
  for (auto [id, field] : {std::pair{kStart, "starton"}, std::pair{kDue, "dueon"}}) {
    const double date = platform::StringToDateTimeA(Value(field), 1);
    // Start and due are cut to whole days, so 45000.75 becomes 45000.
    if (date > 0) Ctl(id).date = static_cast<double>(static_cast<long long>(date));
  }
  const double reminder = StoredTextToLocalDateTime(Value("reminder"));
  // The reminder fills both the date picker and the time picker with the same value.
  if (reminder > 0) Ctl(kReminder).date = Ctl(kTime).date = reminder;
  if (const std::string on = StoredDisplay(Value("completeon")); !on.empty()) details_.completedOn = on;
  if (const std::string on = StoredDisplay(Value("clearedon")); !on.empty()) details_.clearedOn = on;
  if (!Value("clearedby").empty()) details_.clearedBy = UserDisplayName(Value("clearedby"));
  if (!Value("completeby").empty()) details_.completedBy = UserDisplayName(Value("completeby"));
  // Only "T" or "t" ticks these boxes; any other stored value leaves them unticked.
  Ctl(kRollForward).check = Value("roll") == "T" || Value("roll") == "t" ? 1 : 0;
  Ctl(kRetainOnCleanup).check = Value("archive") == "T" || Value("archive") == "t" ? 1 : 0;
  // A blank status counts as "N". Codes match without regard to case, and an unknown one leaves
  // Not started.
  const std::string status = Value("status").empty() ? "N" : Value("status");
  for (int i = 0; i < 5; ++i)
    if (EqualsNoCase(status, kStatusCodes[i])) Ctl(kStatus).selection = i;
  // atoi skips leading blanks and stops at the first non-digit, so " 45x" shows "45" and
  // unreadable text shows "0".
  Ctl(kPercent).text = std::to_string(std::atoi(Value("percent").c_str()));
  Ctl(kCleared).check = Value("cleared") == "T" || Value("cleared") == "t" ? 1 : 0;
}

// A new issue without a type takes the "None" type's roll-forward and archive defaults.
void CKXTaskEdit::LoadUntypedDefaults() {
  Ctl(kRollForward).check = catalogue_.GetBooleanValue(std::string(custom::kTypeNonePath) + "/rollforward");
  Ctl(kRetainOnCleanup).check = catalogue_.GetBooleanValue(std::string(custom::kTypeNonePath) + "/archive");
}

// The number box: the loaded number, else (a new issue) the filter's or the next free one.
void CKXTaskEdit::ShowNumber(bool fromRecord) {
  // A new issue without a loaded number takes the record's id when fields were read, else the next
  // free number. That number is kept in proposedNumber_ so the save can swap it if another issue
  // takes it first.
  std::string number = Upper(Trim(loadedNumber_));
  if (!existing_ && number.empty()) {
    if (fromRecord) number = Upper(Trim(Value("id")));
    if (number.empty() && params_.table) {
      number = NextFreeNumber();
      proposedNumber_ = number;
    }
  }
  Ctl(kNumber).text = CutToCharacters(number, kNumberLimit);
}

// The title, what was loaded for the save to compare with, the focus and the sections.
void CKXTaskEdit::ShowLoadedState(const std::string& previousType, const std::vector<std::string>& previousIds) {
  // The time picker is usable only while a reminder date is set.
  Ctl(kTime).enabled = Ctl(kReminder).date.has_value();
  UpdateTitleBar();
  // These are the baselines the save compares with before stamping the cleared and completed
  // fields.
  loadedCleared_ = Ctl(kCleared).check;
  // The clamp keeps a -1 selection in range by giving the first code. An existing issue's raw
  // stored status then replaces it, so even an unknown code counts as loaded.
  loadedStatus_ = kStatusCodes[std::clamp(Ctl(kStatus).selection, 0, 4)];
  if (existing_ && !Value("status").empty()) loadedStatus_ = Value("status");
  RequestFocus(focus_ == kDocument ? kDocument : kSubject);
  // Sections are laid out again only on the first show, or when the types differ from the previous
  // issue's.
  if (!issueShown_ || previousType != typeText_ || previousIds != typeIds_) HideShowControls();
}

// The creator's and the assignee's boxes as the rights allow.
void CKXTaskEdit::ApplyLoadedRights() {
  if (!details_.createdBy.empty()) {
    // A new issue's creation section is editable outright. An existing one asks VerifySecurity
    // with the loaded creator and assignee.
    const bool creation = !existing_ || VerifySecurity(kSecureCreation, creator_, assignee_);
    EnableCreator(creation);
    // The chooser has no "None" entry: any ticked type sets the boxes' rules.
    if (creation && !TickedTypeIds().empty()) ValidateIssueType(TypeSelectionData(), 0);
  }
  // With no assignee selected, the assigned section keeps the enabled state set by ResetControls.
  if (Control(AssigneeChooserId()).selection >= 0)
    EnableAssigned(!existing_ || VerifySecurity(kSecureAssigning, creator_, assignee_));
}

bool CKXTaskEdit::RecordChangedSinceLoad() const {
  // A new issue, a missing table or a negative record is reported as unchanged. Otherwise the
  // record is re-read and compared whole with values_, restoring position and error code as
  // ReadShownRecord does.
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
  // Reloads only a shown issue with no user changes, and does so without saving first.
  if (!issueShown_ || userChanges_ || !RecordChangedSinceLoad()) return false;
  return SetCurrentIssue(record_, false);
}

std::string CKXTaskEdit::UserDisplayName(const std::string& id) const {
  std::string stored, name;
  // Only the name out-parameter is returned; the other text is dropped.
  GetUserFullName(id, stored, name);
  return name;
}

std::string CKXTaskEdit::NowDisplay() const { return platform::KXFormatDateTime(platform::NowLocal(), 0); }
