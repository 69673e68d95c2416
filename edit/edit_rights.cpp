#include "edit/edit_rights.h"

#include <array>
#include <string_view>

#include "host/main_frame.h"
#include "users/user_directory.h"
#include "users/task_user_map.h"
#include "users/user_text.h"

namespace {

constexpr std::array<std::string_view, 13> kCreationFields = {
    "createdby", "assignedto", "id", "subject", "type", "docid", "starton",
    "dueon", "priority", "roll", "archive", "cleared", "desc"};
constexpr std::array<std::string_view, 4> kAssigningFields = {"status", "reminder", "percent", "resolution"};

// The host option by which assignees may also change the creation part: its
// 14th character, read as a number, is not 0.
bool AssigneesMayChangeCreationPart(host::CProcessDockFrame& frame) {
  const std::string option = frame.GetOptionText(edit_rights::kOptionIssues);
  if (option.size() <= 13) return false;
  const char flag = option[13];
  // A non-digit reads as 0, as a number conversion of it would.
  return flag >= '1' && flag <= '9';
}

bool InGroup(const std::string& user, const std::string& assignee) {
  const KXTaskUserMap* users = UserDirectory::Process().Map();
  if (!users) return false;
  const std::string group = assignee.substr(std::string_view(KXTaskUserMap::kGroupPrefix).size());
  return users->IsUserInGroup(user.c_str(), group.c_str());
}

// The last rule, for a user who is neither creator nor assignee and holds no
// general right: flagged users may change issues of unflagged creators, and
// the assigning part of issues whose creator and assignee are flagged too.
bool FlaggedUserRule(host::CProcessDockFrame& frame, SecureType secureType, const std::string& user,
                     const std::string& creator, const std::string& assignee) {
  if (!frame.IsUserFlagged(user)) return false;
  if (!frame.IsUserFlagged(creator)) return true;
  return secureType == kSecureAssigning && !user_text::EqualsNoCase(assignee, KXTaskUserMap::kNoneId) &&
         !frame.IsUserFlagged(assignee);
}

}  // namespace

bool VerifySecurity(SecureType secureType, const std::string& creator, const std::string& assignee) {
  using user_text::EqualsNoCase;
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame || frame->IsNewIssueBlocked()) return false;
  if (frame->HasRight(edit_rights::kRightCreationPart) && frame->HasRight(edit_rights::kRightAssigningPart))
    return true;
  if (creator.empty()) return true;

  const std::string signedIn = frame->GetCurrentUserId();
  const std::string user = user_text::ToLower(signedIn);
  const bool secured = frame->IsUserListSecured();
  if (secured && EqualsNoCase(user, KXTaskUserMap::kSuperUserId)) return true;

  const bool everyone = assignee.empty() || assignee == KXTaskUserMap::kEveryoneId;
  if (secureType == kSecureCreation) {
    if (frame->HasRight(edit_rights::kRightCreationPart)) return true;
    if (!secured && AssigneesMayChangeCreationPart(*frame) && (everyone || EqualsNoCase(assignee, user)))
      return true;
    if (EqualsNoCase(user, creator)) return true;
  } else if (secureType == kSecureAssigning) {
    if (everyone) return true;
    if (frame->HasRight(edit_rights::kRightAssigningPart)) return true;
    if (secured && user_text::StartsWith(assignee, KXTaskUserMap::kGroupPrefix)) {
      // The secured store compares ids exactly, so it is asked with the id
      // as the host spells it, not the lower-cased one used for comparisons.
      return InGroup(signedIn, assignee);
    }
    if (EqualsNoCase(user, creator) || EqualsNoCase(user, assignee)) return true;
  }

  if (secured || secureType == kSecureNone) return false;
  return FlaggedUserRule(*frame, secureType, user, creator, assignee);
}

bool CheckFieldEdit(const std::string& field, const std::string& creator, const std::string& assignee) {
  if (user_text::EqualsNoCase(field, "assignedto")) return VerifySecurity(kSecureAssigning, creator, assignee);
  return VerifySecurity(static_cast<SecureType>(GetFieldSecureType(field.c_str())), creator, assignee);
}

int GetFieldSecureType(const char* fieldName) {
  if (!fieldName) return kSecureNone;
  const std::string name = user_text::ToLower(fieldName);
  for (std::string_view f : kCreationFields)
    if (name == f) return kSecureCreation;
  for (std::string_view f : kAssigningFields)
    if (name == f) return kSecureAssigning;
  return kSecureNone;
}
