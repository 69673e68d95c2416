/*
 * Keeps one directory per process and rebuilds it from the host frame. Populate reads the secured
 * or the plain user list, builds a fresh map from it, then replaces the alternate names. Clear
 * resets all three.
 */
#include "users/user_directory.h"

#include "host/main_frame.h"
#include "users/user_text.h"

UserDirectory& UserDirectory::Process() {
  static UserDirectory directory;
  return directory;
}

KXTaskUserMap* UserDirectory::Populate() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return nullptr;

  // The flag and the new map are set before the host is read, and the earlier map is destroyed
  // here, so pointers taken from an earlier Populate or Map() no longer point to a live map.
  protected_ = frame->IsUserListSecured() ? 1 : 0;
  map_ = std::make_unique<KXTaskUserMap>();
  if (protected_) {
    platform::XmlDocument users;
    platform::XmlDocument groups;
    // The flag is 1 only when neither cloud security nor the firm store state is in use.
    const int plainStoreFlag = (!frame->UsingCloudSecurity() && !frame->IsFirmStoreStateInstalled()) ? 1 : 0;
    frame->GetSecuredUserList(users, groups, plainStoreFlag);
    map_->Add(users, groups);
  } else {
    std::map<std::string, std::string> users;
    frame->GetUserList(users);
    map_->Add(users, protected_);
  }

  std::map<std::string, std::string> alternates;
  frame->GetAlternateUsers(alternates);
  alternates_ = std::move(alternates);
  return map_.get();
}

std::string UserDirectory::AlternateLongName(const std::string& id) const {
  // The id is trimmed and upper-cased before the lookup, so " ab " finds the key "AB".
  auto it = alternates_.find(user_text::ToUpper(user_text::Trim(id)));
  return it == alternates_.end() ? std::string() : it->second;
}

void UserDirectory::Clear() {
  map_.reset();
  protected_ = 0;
  alternates_.clear();
}
