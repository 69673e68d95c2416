/*
 * Builds the ordered id and name list behind the assignee choices. Each bulk Add clears the list
 * and puts the Everyone and None heading first. It then adds users, and groups when built from
 * XML, sorted by name within each section, and may close with a foot entry. Lookups by id ignore
 * case and take the first match. The XML Add keeps both documents so that IsUserInGroup and
 * IsUserAssigned can answer from them later.
 */
#include "users/task_user_map.h"

#include <algorithm>

#include "host/main_frame.h"
#include "users/user_text.h"

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The text of an element as the XML DOM gives it: all its descendant text.
std::string NodeText(const pugi::xml_node& node) {
  // Concatenates the text and CDATA of all descendants in document order; comments and other node
  // kinds add nothing.
  std::string text;
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      text += n.value();
    else if (n.type() == pugi::node_element)
      text += NodeText(n);
  }
  return text;
}

bool UsingCloudSecurity() {
  // Without a host frame, both host checks answer false.
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return frame && frame->UsingCloudSecurity();
}

bool IsPublishedForOnlineReview() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return frame && frame->IsPublishedForOnlineReview();
}

// The first element named `name` below `parent` whose text equals `value` exactly.
pugi::xml_node ChildWithText(const pugi::xml_node& parent, const char* name, std::string_view value) {
  for (pugi::xml_node child : parent.children(name))
    if (NodeText(child) == value) return child;
  return {};
}

}  // namespace

void KXTaskUserMap::Add(const char* id, const char* name) {
  // A null id or name reads as empty, an empty name falls back to the id, and no check for
  // duplicates is made.
  std::string trimmedId = user_text::TrimRight(OrEmpty(id));
  std::string trimmedName = user_text::TrimRight(OrEmpty(name));
  if (trimmedName.empty()) trimmedName = trimmedId;
  entries_.emplace_back(std::move(trimmedId), std::move(trimmedName));
}

void KXTaskUserMap::Add(const std::map<std::string, std::string>& users, int secured) {
  AddHeading();
  constexpr int kFirstUser = 2;  // after Everyone and None
  for (const auto& [id, name] : users) {
    // Blank ids are skipped; the map's key order is the order of adding, before the sort by name.
    if (user_text::TrimRight(id).empty()) continue;
    Add(id.c_str(), name.c_str());
  }
  // With 2 heading entries, 3 users and a new foot entry, Count is 6. Passing -1 makes Sort use
  // last = 5, so indices 2 to 4 are sorted and the foot at 5 is left alone. When AddFoot adds
  // nothing, Count itself ends the range.
  const long beforeFoot = Count();
  AddFoot(secured);
  // The closing entry, when there is one, stays last.
  Sort(false, kFirstUser, Count() > beforeFoot ? -1 : static_cast<int>(Count()));
}

void KXTaskUserMap::Add(const platform::XmlDocument& usersDocument,
                        const platform::XmlDocument& groupsDocument) {
  users_ = usersDocument;
  groups_ = groupsDocument;
  AddHeading();

  // Groups form their own section after the heading and are sorted apart from users, so every
  // group precedes every user.
  const int firstGroup = static_cast<int>(Count());
  if (groups_) {
    for (pugi::xml_node group : groups_->child("groups").children("group")) {
      std::string number;
      // A missing act_num or description leaves the value empty; an empty description shows the
      // number instead.
      StoreValue(group.child("act_num"), number, false);
      std::string name;
      StoreValue(group.child("description"), name, false);
      name = user_text::Trim(name);
      if (name.empty()) name = number;
      name += kGroupSuffix;
      Add((kGroupPrefix + number).c_str(), name.c_str());
    }
  }
  Sort(false, firstGroup, static_cast<int>(Count()));

  const int firstUser = static_cast<int>(Count());
  if (users_) {
    const bool cloud = UsingCloudSecurity();
    for (pugi::xml_node user : users_->child("users").children("user")) {
      // Users outside every group cannot be given work, except where the
      // cloud service manages membership itself.
      if (!cloud) {
        pugi::xml_node groups = user.child("groups");
        if (!groups || !groups.first_child()) continue;
      }
      std::string id;
      StoreValue(user.child("user_id"), id, false);
      std::string name;
      StoreValue(user.child("first_name"), name, false);
      // The space is added only after a first name, so a user with only a last name gets no
      // leading space.
      if (!name.empty()) name += ' ';
      StoreValue(user.child("last_name"), name, true);
      Add(id.c_str(), name.c_str());
    }
  }
  Sort(false, firstUser, static_cast<int>(Count()));

  // Always the secured foot: the superuser entry goes last unless cloud security is on.
  AddFoot(1);
}

void KXTaskUserMap::AddHeading() {
  entries_.clear();
  Add(kEveryoneId, kEveryoneName);
  Add(kNoneId, kNoneName);
}

void KXTaskUserMap::AddFoot(int secured) {
  if (UsingCloudSecurity()) return;
  if (secured) {
    // An existing superuser entry keeps its name but moves to the end; otherwise the id serves as
    // the name.
    std::string name = kSuperUserId;
    const long index = GetIndex(kSuperUserId);
    if (index >= 0) {
      name = entries_[index].second;
      entries_.erase(entries_.begin() + index);
    }
    Add(kSuperUserId, name.c_str());
  } else if (!IsPublishedForOnlineReview()) {
    Add(kAddNewUserId, kAddNewUserName);
  }
}

void KXTaskUserMap::StoreValue(const pugi::xml_node& node, std::string& text, bool append) {
  if (!node) {
    if (!append) text.clear();
    return;
  }
  if (append)
    text += NodeText(node);
  else
    text = NodeText(node);
}

void KXTaskUserMap::Sort(bool byId, int first, int last) {
  const int count = static_cast<int>(entries_.size());
  if (count == 0 || first < 0 || first >= count) return;
  // The range is [first, last). A last of -1 means count - 1, which leaves the last entry out, and
  // last is clamped to count. stable_sort keeps entries whose keys are equal, ignoring case, in
  // the order they were added.
  if (last == -1) last = count - 1;
  if (last < first) return;
  last = std::min(last, count);
  auto key = [byId](const std::pair<std::string, std::string>& e) -> const std::string& {
    return byId ? e.first : e.second;
  };
  std::stable_sort(entries_.begin() + first, entries_.begin() + last,
                   [&](const auto& a, const auto& b) { return user_text::CompareNoCase(key(a), key(b)) < 0; });
}

long KXTaskUserMap::GetIndex(const char* id) const {
  // A null id is searched as empty, and the first entry whose id matches without regard to case
  // wins.
  const std::string_view wanted = OrEmpty(id);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (user_text::EqualsNoCase(entries_[i].first, wanted)) return static_cast<long>(i);
  return -1;
}

std::string KXTaskUserMap::operator[](long index) const {
  if (index < 0 || index >= Count()) return {};
  return entries_[index].first;
}

int KXTaskUserMap::Lookup(const char* id, std::string& name) const {
  const long index = GetIndex(id);
  if (index < 0) return 0;
  name = entries_[index].second;
  return 1;
}

int KXTaskUserMap::GetAt(long index, std::string& id, std::string& name) const {
  if (index < 0 || index >= Count()) return 0;
  const auto& [entryId, entryName] = entries_[index];
  if (entryId.empty()) return 0;
  id = entryId;
  name = entryName.empty() ? entryId : entryName;
  return 1;
}

pugi::xml_node KXTaskUserMap::FindUser(const char* userId) const {
  // The first "user" element of the users document's root element that has a
  // "user_id" child equal to the id. Compared here rather than in an XPath
  // query, so that quotes or brackets in an id are just characters.
  const pugi::xml_node root = users_->document_element();
  // Dereferences users_ without a check; both callers return false first when either document is
  // absent.
  for (pugi::xml_node user : root.children("user"))
    if (ChildWithText(user, "user_id", OrEmpty(userId))) return user;
  return {};
}

bool KXTaskUserMap::IsUserInGroup(const char* userId, const char* groupNumber) const {
  if (!users_ || !groups_) return false;
  if (std::string_view(users_->document_element().name()) != "users") return false;
  const pugi::xml_node user = FindUser(userId);
  if (!user) return false;
  // A match in any group of any groups child counts, and act_num must equal the number exactly,
  // case included.
  for (pugi::xml_node groups : user.children("groups"))
    for (pugi::xml_node group : groups.children("group"))
      if (ChildWithText(group, "act_num", OrEmpty(groupNumber))) return true;
  return false;
}

bool KXTaskUserMap::IsUserAssigned(const char* userId) const {
  if (!users_ || !groups_) return false;
  const pugi::xml_node user = FindUser(userId);
  if (!user) return false;
  const pugi::xml_node groups = user.child("groups");
  // Any child node of the first groups child counts as an assignment, the same test the XML Add
  // uses to skip users.
  return groups && groups.first_child();
}

int KXTaskUserMap::Remove(const char* id) {
  const long index = GetIndex(id);
  if (index < 0) return 0;
  // Only the first match is erased; a later entry with the same id stays.
  entries_.erase(entries_.begin() + index);
  return 1;
}
