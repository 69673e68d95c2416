/*
 * Resolves an assignee id to display text by trying the process user map, then the group-id form,
 * then the host's alternate long name, and finally falling back to the id.
 */
#include "users/assignee_display.h"

#include "users/user_directory.h"
#include "users/user_text.h"

std::string GetAssigneeDisplayName(const std::string& id) {
  std::string name;
  if (const KXTaskUserMap* users = UserDirectory::Process().Map(); users && users->Lookup(id.c_str(), name))
    return name;
  if (user_text::StartsWith(id, KXTaskUserMap::kGroupPrefix)) {
    const std::string_view prefix = KXTaskUserMap::kGroupPrefix;
    return user_text::Trim(std::string_view(id).substr(prefix.size())) + KXTaskUserMap::kGroupSuffix;
  }
  name = UserDirectory::Process().AlternateLongName(id);
  return name.empty() ? id : name;
}
