// The save rules of the issue editor: what a press of OK (or a step to
// another issue) checks, writes, stamps and announces.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>

#include <json/value.h>

#include "custom/issue_types.h"
#include "edit/owner_task_context.h"
#include "edit/task_edit.h"
#include "events/issue_event_record.h"
#include "events/issue_events.h"
#include "history/history_table.h"
#include "host/host_services.h"
#include "host/main_frame.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/append_lock.h"
#include "store/codebase_rowset.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "store/reference_number.h"
#include "store/storable_text.h"
#include "store/storage_error_text.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

using namespace task_edit;
using custom::TypeSection;

namespace {

using user_text::EqualsNoCase;
using user_text::Trim;
std::string Upper(std::string_view text) { return user_text::ToUpper(text); }
std::string Lower(std::string_view text) { return user_text::ToLower(text); }

// A stored logical as the boxes compare it: "1" (T, t, Y, y), "0" (F, f, N,
// n or blank), or anything else (such as "?") for a value that is neither.
std::string LogicalState(const std::string& raw) {
  const std::string text = Trim(raw);
  if (text.empty()) return "0";
  switch (text[0]) {
    case 'T': case 't': case 'Y': case 'y': return "1";
    case 'F': case 'f': case 'N': case 'n': return "0";
    default: return text;
  }
}

bool ParseInteger(const std::string& text, int& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0') return false;
  value = static_cast<int>(n);
  return true;
}

void ErrorBalloon(int controlId, const char* message) {
  host::CBalloonHelp::LaunchBalloon(kErrorTitle, message, controlId, host::MB_ICONERROR);
}

}  // namespace

bool CKXTaskEdit::DataExchange() {
  int percent = 0;
  if (!ParseInteger(Control(kPercent).text, percent)) {
    host::KXMessageBox(kNotAnIntegerMessage, host::MB_OK | host::MB_ICONEXCLAMATION);
    RequestFocus(kPercent);
    return false;
  }
  percent_ = percent;
  return true;
}

bool CKXTaskEdit::IsOwnNumber(const std::string& padded) {
  // A second save of an issue created in this editor finds its own number.
  return rowset_ && !issueId_.empty() && rowset_->Seek(padded, "T14") > 0 &&
         rowset_->GetValue("kxguid", true).ToString() == issueId_;
}

bool CKXTaskEdit::MayWrite(SecureType part, bool existing) const {
  const bool editable = part == kSecureCreation ? creationEditable_ : assigningEditable_;
  if (!editable) return false;
  if (!existing) return true;
  // The rights are asked again of the stored creator and assignee, so that no
  // control state can write a part the user may not change.
  return VerifySecurity(part, rowset_->GetValue("createdby", true).ToString(),
                        rowset_->GetValue("assignedto", true).ToString());
}

namespace {

constexpr const char* kSaveFailedMessage = "The issue was not saved: ";
constexpr const char* kSavedButMessage = "The issue was saved, but then: ";

// Puts an issue back as it was before a save that failed half-way.
void UndoFailedSave(CodeBaseRowset::Rowset& rowset, const std::string& issueId,
                    const std::optional<VirtualRowset::RowImage>& before, bool started) {
  // Best effort: what cannot be put back is left as the engine's own
  // recovery leaves it, and the message already says the save failed.
  try {
    if (before) {
      if (rowset.Seek(issueId, "T1") <= 0) return;
      for (const auto& [name, value] : before->ByName()) {
        if (rowset.GetValue(name).ToString() != value.ToString()) rowset.SetValue(name, value, true);
      }
    } else if (started && rowset.Seek(issueId, "T1") > 0) {
      // A long memo text appends the record early: a new issue whose save
      // failed after that is taken away again.
      rowset.Delete();
    }
  } catch (const CDBException&) {
  }
}

}  // namespace

int CKXTaskEdit::SaveCurrentIssue() {
  modified_ = 0;
  if (!creationEditable_ && !assigningEditable_) return 1;
  if (!DataExchange()) return 2;
  savedImage_.reset();
  appendStarted_ = false;
  // The number check and the writing of the record are one step: no other
  // process appends or changes a record between them. The lock is let go as
  // soon as the record is written, before the events.
  std::optional<AppendLock> lock;
  bool stored = false;
  try {
    if (params_.table) lock.emplace(params_.table);
    return SaveLockedIssue([&] {
      stored = true;
      lock.reset();
    });
  } catch (const CDBException& e) {
    if (!stored && rowset_) UndoFailedSave(*rowset_, issueId_, savedImage_, appendStarted_);
    lock.reset();
    savedImage_.reset();
    appendStarted_ = false;
    modified_ = 0;
    host::KXMessageBox(std::string(stored ? kSavedButMessage : kSaveFailedMessage) + StorageErrorText(e),
                       host::MB_OK | host::MB_ICONEXCLAMATION);
    return stored ? 0 : 2;
  }
}

int CKXTaskEdit::SaveLockedIssue(const std::function<void()>& stored) {
  std::string number = Upper(Trim(Control(kNumber).text));
  const int idWidth = params_.table ? GetIssueFieldWidth(params_.table, "id") : 0;
  if (!number.empty()) {
    if (HasForbiddenReferenceCharacter(number)) {
      RequestFocus(kNumber);
      ErrorBalloon(kNumber, kReferenceNumberCharactersMessage);
      return 2;
    }
    std::string padded = number;
    if (static_cast<int>(padded.size()) < idWidth) padded.resize(idWidth, ' ');
    if (!proposedNumber_.empty() && number == proposedNumber_ && params_.table && !IsOwnNumber(padded)) {
      // The number this editor proposed: when another issue (live or
      // deleted) took it meanwhile, the next free one is taken, under the lock.
      const IssueNumberLookup taken = FindIssueByNumber(params_.table, number);
      if (taken.record > 0 || taken.deleted) {
        number = NextFreeNumber();
        if (number.empty()) throw CDBException("no free reference number fits the issue table's number field");
        proposedNumber_ = number;
        Ctl(kNumber).text = number;
      }
    } else if (!EqualsNoCase(padded, loadedNumber_) && params_.table && ReferenceNumberExists(params_.table, number) &&
               !IsOwnNumber(padded)) {
      RequestFocus(kNumber);
      ErrorBalloon(kNumber, kReferenceNumberDuplicateMessage);
      return 2;
    }
  }
  if (SectionShown(TypeSection::Status) && (percent_ < 0 || percent_ > 100)) {
    RequestFocus(kPercent);
    ErrorBalloon(kPercent, kPercentRangeMessage);
    return 2;
  }
  // Text the table's code page cannot hold is refused before anything is written.
  for (auto [id, what] : {std::pair{kNumber, "reference number"}, std::pair{kSubject, "subject"},
                          std::pair{kDescription, "description"}, std::pair{kResolution, "resolution"}}) {
    const std::string refused = UnstorableTextMessage(params_.table, what, Control(id).text);
    if (refused.empty()) continue;
    RequestFocus(id);
    ErrorBalloon(id, refused.c_str());
    return 2;
  }
  if (issueId_.empty() || !rowset_ || !rowset_->IsOpen()) return 2;

  // Someone else may have saved the issue since it was loaded here: then
  // only what the user changed in this editor is written over it.
  staleSave_ = existing_ && RecordChangedSinceLoad();
  const bool existing = rowset_->Seek(issueId_, "T1") > 0;
  // The issue as it was, for the history entry of this save.
  history::IssueSnapshot before;
  if (existing) {
    savedImage_ = rowset_->GetRecord();
    rowset_->GetValue("kxguid");  // stands the table on this rowset's record
    before = history::IssueSnapshot(params_.table);
    // Changed memo texts first: they may need the memo file to grow, and a
    // full disk then stops the save before any field of the record changes.
    // The pages below write them again, in place.
    const std::tuple<int, const char*, SecureType, TypeSection> memos[] = {
        {kDescription, "desc", kSecureCreation, TypeSection::Description},
        {kResolution, "resolution", kSecureAssigning, TypeSection::Resolution}};
    for (const auto& [id, field, part, section] : memos) {
      if (Control(id).modified && SectionShown(section) && MayWrite(part, true))
        rowset_->SetValue(field, Control(id).text, true);
    }
  }
  // The issue's writes and its history entry are committed together, with
  // one wait for the disk: after a power cut both are there or neither.
  // (The memo texts above went first on their own, so that a full disk
  // stops the save before anything else is held.)
  std::optional<xbase::CommitGroup> group;
  if (params_.table) group.emplace(params_.table);
  if (!existing) {
    appendStarted_ = true;
    rowset_->AddNew();
    rowset_->SetValue("kxguid", issueId_);
    modified_ = 1;
  }
  now_ = LocalDateTimeToStoredText(platform::NowLocal());
  auto stamp = [&](const char* field) {
    if (rowset_->GetValue(field, true).ToString() != now_) rowset_->SetValue(field, now_);
    modified_ = 1;
  };
  if (MayWrite(kSecureCreation, existing) && SaveCreationPage(existing)) stamp("kxdated");
  if (MayWrite(kSecureAssigning, existing) && SaveAssigningPage(existing)) stamp("kxdater");
  // The creation history (historycre) stays as stored: the editor keeps no
  // history of its own, and writing one would empty what is there.
  if (params_.extra) {
    const std::pair<const char*, const std::string*> link[] = {{"objectid", &params_.extra->objectId},
                                                               {"objecttype", &params_.extra->objectType},
                                                               {"field", &params_.extra->field}};
    for (const auto& [field, text] : link) {
      if (rowset_->GetValue(field, true).ToString() == Trim(*text)) continue;
      rowset_->SetValue(field, *text);
      modified_ = 1;
    }
  }
  if (modified_) rowset_->SetValue("modifiedon", now_);
  rowset_->Update();
  // The history entry goes in while the issue's append lock is still held,
  // so that entries follow one another as the changes did.
  std::string historyError;
  if (params_.table && rowset_->Seek(issueId_, "T1") > 0)
    historyError = history::AppendChange(params_.table, before, before.ChangeTo(params_.table, "edit", params_.currentUser));
  if (group && group->Finish() < 0) throw CDBException(d4code(params_.table)->errorText, d4code(params_.table)->errorCode);
  savedImage_.reset();
  appendStarted_ = false;
  stored();
  if (!historyError.empty())
    host::KXMessageBox(std::string(kSavedButMessage) + historyError, host::MB_OK | host::MB_ICONEXCLAMATION);

  if (!existing || modified_) {
    events::RaiseIssueEvent(existing ? events::kIssueChangedEvent : events::kIssueCreatedEvent, *rowset_, issueId_,
                            rowset_->GetValue("id", true).ToString());
  }
  if (params_.notifyWindow && modified_) params_.notifyWindow(kIssueSavedMessage);
  if (params_.callback) {
    const EditControl& box = Control(kShowOnAllDocuments);
    params_.callback(platform::Base64toGUIDA(issueId_).value_or(platform::Guid{}), params_.context.get(),
                     kCallbackSaved, box.visible ? box.check : -1);
  }
  modified_ = 0;
  staleSave_ = false;
  return 0;
}

std::string CKXTaskEdit::NextFreeNumber() const {
  const OwnerTaskContext tasks(params_.manager, params_.table);
  return Trim(GetNextIssueNumber(params_.table, &tasks));
}

bool CKXTaskEdit::SaveCreationPage(bool existing) {
  bool wrote = false;
  auto write = [&](const char* field, const VariantVariable::Variable& value, bool large = false) {
    if (existing && KeepsNewerValue(field, value.ToString())) return;
    rowset_->SetValue(field, value, large);
    modified_ = 1;
    wrote = true;
  };
  auto stored = [&](const char* field) { return rowset_->GetValue(field, true).ToString(); };
  const int idWidth = params_.table ? GetIssueFieldWidth(params_.table, "id") : 0;

  std::string number = Upper(Trim(Control(kNumber).text));
  if (stored("id") != number) {
    if (static_cast<int>(number.size()) < idWidth) number.resize(idWidth, ' ');
    write("id", number);
  }
  // The subject is compared as the field can hold it, so that a subject longer
  // than the field does not count as a change at every save.
  const std::string subject = Control(kSubject).text;
  const int subjectWidth = params_.table ? GetIssueFieldWidth(params_.table, "subject") : 0;
  std::string comparable = Trim(subject);
  if (subjectWidth > 0 && static_cast<int>(comparable.size()) > subjectWidth) comparable = Trim(comparable.substr(0, subjectWidth));
  if (stored("subject") != comparable) write("subject", subject);
  if (SaveIssueTypes()) wrote = true;
  if (hasDocumentChooser_ && SectionShown(TypeSection::Document)) {
    const std::string document = Trim(Control(kDocument).text);
    if (!existing || document != Trim(loadedDocument_)) {
      write("docid", document);
      if (!document.empty())
        if (host::CProcessDockFrame* frame = host::GetHostFrame())
          frame->NotifyIssueDocument(document, issueId_, subject);
    }
  }
  if (SectionShown(TypeSection::Calendar)) {
    for (auto [id, field] : {std::pair{kStart, "starton"}, std::pair{kDue, "dueon"}}) {
      const auto& date = Control(id).date;
      const std::string text = date ? platform::DateTimeToStringA(*date, 1) : std::string();
      if (stored(field) != text) write(field, text);
    }
  }
  if (SectionShown(TypeSection::Priority)) {
    const int position = Control(kPriority).selection;
    const std::string code = position >= 0 && position < 3 ? kPriorityCodes[position] : "";
    if (stored("priority") != code) write("priority", code);
  } else if (!existing) {
    write("priority", "1");
  }
  if (SectionShown(TypeSection::CleanupRollForward)) {
    for (auto [id, field] : {std::pair{kRollForward, "roll"}, std::pair{kRetainOnCleanup, "archive"}}) {
      rowset_->GetValue("kxguid");  // stands the table on this rowset's record
      FIELD4* f = params_.table ? d4field(params_.table, field) : nullptr;
      const std::string state = LogicalState(f ? f4str(f) : std::string());
      const bool ticked = Control(id).check != 0;
      if (ticked && state == "0") write(field, "T");
      else if (!ticked && state == "1") write(field, "F");
    }
  }
  const int cleared = Control(kCleared).check ? 1 : 0;
  if (cleared != loadedCleared_) {
    write("cleared", cleared ? "T" : "F");
    write("clearedon", cleared ? now_ : std::string());
    write("clearedby", cleared ? Lower(params_.currentUser) : std::string());
  }
  if (!existing) {
    if (stored("createdby") != Trim(creator_)) write("createdby", creator_);
    write("createdon", LocalDateTimeToStoredText(createdOn_));
  }
  if (SectionShown(TypeSection::Description) && (!existing || Control(kDescription).modified))
    write("desc", Control(kDescription).text, true);
  return wrote;
}

std::string CKXTaskEdit::GetNumberToAssigned(int position) const {
  const EditControl& c = Control(AssigneeChooserId());
  return position >= 0 && position < static_cast<int>(c.items.size()) ? c.items[position].id : std::string();
}

bool CKXTaskEdit::SaveAssigningPage(bool existing) {
  bool wrote = false;
  auto write = [&](const char* field, const VariantVariable::Variable& value, bool large = false) {
    if (existing && KeepsNewerValue(field, value.ToString())) return;
    rowset_->SetValue(field, value, large);
    modified_ = 1;
    wrote = true;
  };
  auto stored = [&](const char* field) { return rowset_->GetValue(field, true).ToString(); };

  const EditControl& chooser = Control(AssigneeChooserId());
  if (!chooser.items.empty() && (plainAssigneeChooser_ || assigneeTouched_ != -1)) {
    const int position = chooser.selection >= 0 ? chooser.selection : 0;
    const std::string assignee = GetNumberToAssigned(plainAssigneeChooser_ ? chooser.selection : position);
    if (!assignee.empty() && stored("assignedto") != Trim(assignee)) write("assignedto", assignee);
  }
  const std::string subject = Control(kSubject).text;
  const int statusPosition = std::clamp(Control(kStatus).selection, 0, 4);
  const std::string code = kStatusCodes[statusPosition];
  if (SectionShown(TypeSection::Status)) {
    if (!(existing && EqualsNoCase(code, loadedStatus_))) {
      const std::string document = Trim(Control(kDocument).text);
      if (hasDocumentChooser_ && code == "C" && !document.empty())
        if (host::CProcessDockFrame* frame = host::GetHostFrame())
          frame->NotifyIssueCompleted(document, issueId_, subject);
      write("status", code);
    }
    if (std::atoi(stored("percent").c_str()) != percent_) write("percent", percent_);
  }
  if (SectionShown(TypeSection::Reminder)) {
    std::string text;
    if (const auto& day = Control(kReminder).date) {
      // Without a readable time the reminder picker's own date-time is stored.
      double when = *day;
      if (const auto& time = Control(kTime).date) {
        int y, mo, d, h, mi, s, ty, tmo, td;
        platform::YmdHmsFromOle(*day, y, mo, d, h, mi, s);
        platform::YmdHmsFromOle(*time, ty, tmo, td, h, mi, s);
        when = platform::OleFromYmdHms(y, mo, d, h, mi, s);
      }
      text = LocalDateTimeToStoredText(when);
    }
    if (stored("reminder") != text) write("reminder", text);
  }
  if (SectionShown(TypeSection::Resolution) && (!existing || Control(kResolution).modified))
    write("resolution", Control(kResolution).text, true);
  if (SectionShown(TypeSection::Status) && (!existing || code != loadedStatus_)) {
    const bool completed = code == "C";
    write("completeby", completed ? Lower(params_.currentUser) : std::string());
    write("completeon", completed ? now_ : std::string());
  }
  return wrote;
}

bool CKXTaskEdit::SaveIssueTypes() {
  host::CXMLValueCollection info;
  info.SetXML(rowset_->GetValue("exinfo").ToString());
  const std::string storedType = rowset_->GetValue("type", true).ToString();
  const std::vector<std::string> ids = TickedTypeIds();
  if (staleSave_) {
    std::vector<std::string> ticked;
    for (const std::string& id : ids) ticked.push_back(Trim(id));
    if (ticked == LoadedTypeIds()) return false;  // the user left the types alone
  }
  if (ids.size() <= 1) {
    const std::string id = ids.empty() ? std::string() : Trim(ids.front());
    if (id == storedType) return false;
    rowset_->SetValue("type", id);
    modified_ = 1;
    return true;
  }
  if (info.ValueExists(custom::kTypesArray)) info.DeleteValue(custom::kTypesArray);
  for (const std::string& id : ids)
    info.SetValue(info.GetUniqueArrayElement(custom::kTypesArray, -1) + std::string(custom::kTypeIdKey), id);
  rowset_->SetValue("exinfo", info.GetXML(), true);
  rowset_->SetValue("type", std::string(custom::kMultipleTypes));
  typesBecameMultiple_ = true;
  modified_ = 1;
  return true;
}

bool CKXTaskEdit::KeepsNewerValue(const char* field, const std::string& value) const {
  return staleSave_ && Trim(value) == Trim(Value(field));
}

std::vector<std::string> CKXTaskEdit::LoadedTypeIds() const {
  const std::string type = Trim(Value("type"));
  std::vector<std::string> ids;
  if (type == custom::kMultipleTypes) {
    for (const std::string& id : custom::GetChosenIssueTypes(Value("exinfo"))) ids.push_back(Trim(id));
  } else if (!type.empty()) {
    ids.push_back(type);
  }
  return ids;
}

void CKXTaskEdit::OnOK() {
  const int result = SaveCurrentIssue();
  if (result == 1) {
    OnCancel();
    return;
  }
  if (result == 2) {
    Changed();
    return;
  }
  if ((!existing_ || typeTicksChanged_) && rowset_ && rowset_->Seek(issueId_, "T1") > 0) {
    const int count = static_cast<int>(custom::GetChosenIssueTypes(rowset_->GetValue("exinfo").ToString()).size());
    if (count > 1) {
      Json::Value payload(Json::objectValue);
      payload["location"] = "dialog";
      payload["number of types"] = count;
      host::KXAnalyticsEvent(kMultipleTypesEvent, payload);
    }
  }
  if (params_.manager) params_.manager->HandleOnNewTask(issueId_, typesBecameMultiple_);
  if (DataExchange()) EndDialog(IDOK);
}
