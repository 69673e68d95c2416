/*
 * Keeps each control's state in a map keyed by control id and changes it only through the
 * handlers. SetText stores text cut to whole characters, and OnChangeUserId keeps OK enabled while
 * an id is present. OnChangeFullName lets the initials follow the name until the user types over
 * them, and OnOK checks the trimmed id against the user map before the dialog may close.
 */
#include "users/add_user_model.h"

#include "host/host_services.h"
#include "users/initials.h"
#include "users/task_user_map.h"
#include "users/user_text.h"

namespace {

// The first `limit` characters of a UTF-8 text.
std::string CutToCharacters(const std::string& text, int limit) {
  // Counts lead bytes only, so a continuation byte stays with its character: for "héllo" and limit
  // 2 the cut comes at the 'l' after the two-byte 'é', giving "hé".
  int characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    if (characters == limit) return text.substr(0, i);
    ++characters;
  }
  return text;
}

}  // namespace

using namespace add_user_dialog;

AddUserModel::AddUserModel(const KXTaskUserMap* users) : users_(users) {
  controls_[kUserId] = {kUserIdLabel, "", kUserIdLimit, true};
  controls_[kFullName] = {kFullNameLabel, "", kFullNameLimit, true};
  controls_[kInitials] = {kInitialsLabel, "", kInitialsLimit, true};
  // OK starts disabled; OnInitDialog then recomputes it from the empty id.
  controls_[IDOK] = {kOkLabel, "", 0, false};
  controls_[IDCANCEL] = {kCancelLabel, "", 0, true};
  controls_[IDHELP] = {kHelpLabel, "", 0, true};
}

void AddUserModel::OnInitDialog() {
  Mutable(kUserId).text.clear();
  Mutable(kFullName).text.clear();
  Mutable(kInitials).text.clear();
  previousFullName_.clear();
  focus_ = kUserId;
  OnChangeUserId();
}

// at() throws for an unknown id, so this is only called with ids the constructor adds.
AddUserModel::Control& AddUserModel::Mutable(int controlId) { return controls_.at(controlId); }

const AddUserModel::Control& AddUserModel::GetControl(int controlId) const {
  // A static, so the reference handed back for any unknown id stays valid.
  static const Control kUnknown{"", "", 0, false};
  auto it = controls_.find(controlId);
  return it == controls_.end() ? kUnknown : it->second;
}

void AddUserModel::SetText(int controlId, const std::string& text) {
  auto it = controls_.find(controlId);
  if (it == controls_.end()) return;
  Control& control = it->second;
  control.text = control.limit > 0 ? CutToCharacters(text, control.limit) : text;
}

void AddUserModel::OnChangeUserId() {
  Mutable(IDOK).enabled = !user_text::TrimLeft(GetText(kUserId)).empty();
}

void AddUserModel::OnChangeFullName() {
  const std::string& fullName = GetText(kFullName);
  // The derived initials are cut the way SetText would store them before comparing. After
  // OnInitDialog both sides are empty, so the first name typed sets the initials.
  if (GetText(kInitials) == CutToCharacters(DeriveInitials(previousFullName_), kInitialsLimit))
    SetText(kInitials, DeriveInitials(fullName));
  previousFullName_ = fullName;
}

bool AddUserModel::OnOK() {
  const std::string id = user_text::Trim(GetText(kUserId));
  Mutable(kUserId).text = id;
  if (id.empty()) {
    host::KXMessageBox(kEmptyIdMessage, host::MB_OK | host::MB_ICONEXCLAMATION);
    focus_ = kUserId;
    OnChangeUserId();
    return false;
  }
  std::string existing;
  if (users_ && users_->Lookup(id.c_str(), existing)) {
    host::KXMessageBox(kDuplicateIdMessage, host::MB_OK | host::MB_ICONEXCLAMATION);
    Mutable(kUserId).text.clear();
    focus_ = kUserId;
    OnChangeUserId();
    return false;
  }
  return true;
}

std::string AddUserModel::UserId() const { return user_text::TrimRight(GetText(kUserId)); }
std::string AddUserModel::Initials() const { return user_text::TrimRight(GetText(kInitials)); }
std::string AddUserModel::FullName() const { return user_text::TrimRight(GetText(kFullName)); }
