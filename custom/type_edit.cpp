#include "custom/type_edit.h"

#include "custom/text_compare.h"
#include "custom/type_dialog_texts.h"
#include "host/host_services.h"
#include "xbase/codebase/codebase.h"

namespace custom {
namespace {

using namespace type_dialog;

constexpr TypeSection kSections[] = {TypeSection::Priority,    TypeSection::CleanupRollForward,
                                     TypeSection::Document,    TypeSection::Description,
                                     TypeSection::Resolution,  TypeSection::Status,
                                     TypeSection::Calendar,    TypeSection::Reminder};

// The element key of a type added by a user: the low 24 bits of the CRC-32
// of its id.
long NewTypeHint(std::string_view id) {
  return static_cast<long>(CRC32(0, id.data(), id.size()) & 0xFFFFFF);
}

// The flag a check box shows (null for another control), for a const or a
// changeable TypeSettings alike.
template <typename Settings>
auto FlagOf(Settings& s, int controlId) -> decltype(&s.rollForward) {
  switch (controlId) {
    case kRollForwardCheck: return &s.rollForward;
    case kAllowRollForwardCheck: return &s.allowChangeRollForward;
    case kRetainCheck: return &s.archive;
    case kAllowRetainCheck: return &s.allowChangeCleanup;
    case kReviewNoteCheck: return &s.reviewNote;
    default: return nullptr;
  }
}

void Tell(std::string_view text, unsigned icon) {
  host::KXMessageBox(std::string(text), host::MB_OK | icon);
}

}  // namespace

CKXTaskTypeEdit::CKXTaskTypeEdit(std::string originalId, host::CXMLValueCollection* catalogue, bool addMode,
                                 bool canEdit)
    : originalId_(Trim(originalId)),
      catalogue_(catalogue),
      addMode_(addMode),
      noneType_(!addMode && originalId_.empty()),
      canEdit_(canEdit),
      title_(addMode ? kAddTitle : kEditTitle) {}

void CKXTaskTypeEdit::OnInitDialog() {
  settings_ = TypeSettings{};
  if (addMode_ || !catalogue_) return;
  if (noneType_) {
    name_ = kNoneTypeName;
    ReadFlags(std::string(kTypeNonePath));
    return;
  }
  id_ = originalId_;
  originalIndex_ = FindTypeIndex(*catalogue_, originalId_);
  if (originalIndex_ < 0) return;
  const std::string path = TypeElementPath(originalIndex_);
  if (catalogue_->GetValue(path + std::string(kTypeIdKey)) != originalId_) return;
  name_ = catalogue_->GetValue(path + std::string(kTypeNameKey));
  ReadFlags(path);
}

void CKXTaskTypeEdit::ReadFlags(const std::string& path) {
  const host::CXMLValueCollection& c = *catalogue_;
  auto read = [&](std::string_view key, bool& flag) {
    const std::string p = path + std::string(key);
    if (c.ValueExists(p)) flag = c.GetBooleanValue(p);
  };
  read(kRollForwardKey, settings_.rollForward);
  read(kArchiveKey, settings_.archive);
  read(kAllowChangeKey, settings_.allowChangeRollForward);
  read(kAllowChangeKey, settings_.allowChangeCleanup);
  read(kAllowChangeRollForwardKey, settings_.allowChangeRollForward);
  read(kAllowChangeCleanupKey, settings_.allowChangeCleanup);
  settings_.reviewNote = c.GetBooleanValue(path + std::string(kReviewNoteKey));
  for (TypeSection s : kSections) {
    read(TypeSectionKey(s, true), settings_.showNew[static_cast<int>(s)]);
    read(TypeSectionKey(s, false), settings_.showEdit[static_cast<int>(s)]);
  }
}

void CKXTaskTypeEdit::WriteFlags(const std::string& path) {
  host::CXMLValueCollection& c = *catalogue_;
  auto write = [&](std::string_view key, bool flag) { c.SetBooleanValue(path + std::string(key), flag); };
  write(kRollForwardKey, settings_.rollForward);
  write(kArchiveKey, settings_.archive);
  write(kAllowChangeRollForwardKey, settings_.allowChangeRollForward);
  write(kAllowChangeCleanupKey, settings_.allowChangeCleanup);
  write(kReviewNoteKey, settings_.reviewNote);
  for (TypeSection s : kSections) {
    write(TypeSectionKey(s, true), settings_.showNew[static_cast<int>(s)]);
    write(TypeSectionKey(s, false), settings_.showEdit[static_cast<int>(s)]);
  }
}

void CKXTaskTypeEdit::WriteType(const std::string& path, bool withId) {
  if (withId) catalogue_->SetValue(path + std::string(kTypeIdKey), Trim(id_), nullptr, 1);
  catalogue_->SetValue(path + std::string(kTypeNameKey), name_, nullptr, 1);
  WriteFlags(path);
}

void CKXTaskTypeEdit::SetId(std::string_view id) { id_ = id; }

bool CKXTaskTypeEdit::GetCheck(int controlId) const {
  const bool* flag = FlagOf(settings_, controlId);
  return flag && *flag;
}

void CKXTaskTypeEdit::SetCheck(int controlId, bool checked) {
  if (bool* flag = FlagOf(settings_, controlId)) *flag = checked;
}

bool CKXTaskTypeEdit::IsEnabled(int controlId) const {
  switch (controlId) {
    case kIdEdit:
    case kNameEdit:
      return canEdit_ && !noneType_;
    case kLayoutButton:
      // Layout needs an id to name the sheet; a type being added has no
      // element for it yet.
      return canEdit_ && !addMode_ && (noneType_ || !Trim(id_).empty());
    case kRollForwardCheck:
    case kAllowRollForwardCheck:
    case kRetainCheck:
    case kAllowRetainCheck:
    case kReviewNoteCheck:
    case kOkButton:
      return canEdit_;
    default:
      return true;
  }
}

bool CKXTaskTypeEdit::OnLayout(TypeLayoutEditor& sheet) {
  if (!IsEnabled(kLayoutButton)) return false;
  return sheet.EditLayout(noneType_ ? std::string_view{} : Trim(id_), settings_);
}

CKXTaskTypeEdit::OkResult CKXTaskTypeEdit::OnOK() {
  if (!canEdit_ || !catalogue_) return OkResult::Stay;
  const std::string id(Trim(id_));
  int existing = -1;
  if (!noneType_) {
    if (id.empty() || Trim(name_).empty()) {
      Tell(kIdAndNameRequired, host::MB_ICONEXCLAMATION);
      return OkResult::Stay;
    }
    if (id.size() > static_cast<std::size_t>(kIdMaxLength)) {
      Tell(kIdTooLong, host::MB_ICONEXCLAMATION);
      return OkResult::StayOnId;
    }
    existing = FindTypeIndex(*catalogue_, id);
  }

  if (addMode_) {
    if (existing >= 0) {
      Tell(kDuplicateId, host::MB_ICONEXCLAMATION);
      return OkResult::StayOnId;
    }
    WriteType(catalogue_->GetUniqueArrayElement(kTypesArray, NewTypeHint(id)), true);
    return OkResult::Closed;
  }
  if (noneType_) {
    WriteFlags(std::string(kTypeNonePath));
    return OkResult::Closed;
  }
  if (id == originalId_) {
    // A type that went from the catalogue while its editor was open is
    // written again rather than lost.
    if (originalIndex_ >= 0) WriteType(TypeElementPath(originalIndex_), false);
    else WriteType(catalogue_->GetUniqueArrayElement(kTypesArray, NewTypeHint(id)), true);
    return OkResult::Closed;
  }

  // A rename: onto an existing type (which takes this one's name and flags)
  // or into a new element; the original element goes.
  if (existing >= 0) {
    if (host::KXMessageBox(std::string(kRenameOntoExistingQuestion), host::MB_OKCANCEL | host::MB_ICONQUESTION) !=
        host::IDOK) {
      return OkResult::Stay;
    }
    WriteType(TypeElementPath(existing), false);
  } else {
    WriteType(catalogue_->GetUniqueArrayElement(kTypesArray, -1), true);
  }
  if (originalIndex_ >= 0) catalogue_->DeleteValue(TypeElementPath(originalIndex_));
  LogRename(id);
  return OkResult::Closed;
}

// Each entry of the log says where the issues of a type as it was when the
// list opened ("/originalid") must go ("/id"). A rename of a type that was
// itself renamed moves the earlier entries on (A to B, then B to C, records
// A to C), and a rename onto a type that was renamed keeps that type's entry
// beside the new one, so no issue is left with an id that is gone.
void CKXTaskTypeEdit::LogRename(const std::string& newId) {
  if (!renameLog_) return;
  host::CXMLValueCollection& log = *renameLog_;
  bool moved = false;
  for (int position = 0; position < log.GetArrayCount(kTypesArray); ++position) {
    const std::string path = log.GetArrayElement(kTypesArray, position);
    if (log.GetValue(path + std::string(kTypeIdKey)) != originalId_) continue;
    log.SetValue(path + std::string(kTypeIdKey), newId, nullptr, 1);
    moved = true;
  }
  if (moved) return;
  const std::string path = log.GetUniqueArrayElement(kTypesArray, -1);
  log.SetValue(path + "/originalid", originalId_, nullptr, 1);
  log.SetValue(path + std::string(kTypeIdKey), newId, nullptr, 1);
}

}  // namespace custom
