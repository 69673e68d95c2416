#pragma once
// The list of people and groups that an issue can be assigned to, in the order
// in which the assignee lists show them:
//   Everyone, None, the groups by name, the users by name, the closing entry
// (SUP for the secured store, "Add new user..." for the plain store).
// One instance lives in the process's UserDirectory (users/user_directory.h); the
// rights test and the grids ask it who is who and who belongs to which group.
//
// Entries are (id, name) pairs. Ids compare without regard to case except in
// the group and assignment tests, which compare exactly.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/xml_document.h"

class KXTaskUserMap {
 public:
  // Reserved ids of the assignee lists.
  static constexpr const char* kEveryoneId = "AERq8FuI0H2LWHLNo6P8yi";
  static constexpr const char* kNoneId = "EVqnEUD7E2pPP3LnKPw4eF";
  static constexpr const char* kAddNewUserId = "IonYprn96aNMMlHScjNSqh";
  // A group's id is this prefix followed by its group number.
  static constexpr const char* kGroupPrefix = "~*~|";
  // The super user; kept last in a list built from the secured store.
  static constexpr const char* kSuperUserId = "SUP";
  // Display texts of the reserved entries.
  static constexpr const char* kEveryoneName = "Everyone";
  static constexpr const char* kNoneName = "None";
  static constexpr const char* kAddNewUserName = "Add new user...";
  static constexpr const char* kGroupSuffix = " (Group)";

  KXTaskUserMap() = default;
  // Copies take the entries and share the two secured-store documents.
  KXTaskUserMap(const KXTaskUserMap&) = default;
  KXTaskUserMap& operator=(const KXTaskUserMap&) = default;

  // Appends (id, name), both trimmed on the right; an empty name becomes the
  // id. No duplicate check. Null pointers read as empty texts.
  void Add(const char* id, const char* name);
  // Rebuilds the list from the plain store's map of id to name: heading, the
  // users (empty ids skipped) sorted by name, closing entry for `secured`.
  void Add(const std::map<std::string, std::string>& users, int secured);
  // Rebuilds the list from the secured store's users and groups documents
  // (either may be null) and keeps both for the membership tests. Groups and
  // users without "groups" membership (unless cloud security is in use) are
  // listed as described in docs/users-and-rights.md.
  void Add(const platform::XmlDocument& usersDocument, const platform::XmlDocument& groupsDocument);

  // Sorts entries [first, last) by id or by name without regard to case,
  // ascending; last == -1 means up to but excluding the last entry. Does
  // nothing for an empty list, a `first` outside the list or a `last` before
  // `first` (a `last` past the end is taken as the end).
  void Sort(bool byId, int first, int last);

  // Index of the first entry whose id equals `id` without regard to case, or -1.
  long GetIndex(const char* id) const;
  // Id of the entry at `index`; empty outside 0..Count()-1.
  std::string operator[](long index) const;
  // 1 and the name of the first entry whose id matches (no case), else 0 and
  // `name` unchanged.
  int Lookup(const char* id, std::string& name) const;
  // 0 for an index outside the list or an entry with an empty id; else 1 with
  // the id and the name (the id when the name is empty).
  int GetAt(long index, std::string& id, std::string& name) const;

  // Whether the secured store lists `userId` as a member of the group with
  // number `groupNumber`. False unless both documents are present. Exact
  // comparisons, made in code: ids never become part of a query.
  bool IsUserInGroup(const char* userId, const char* groupNumber) const;
  // Whether the secured store's user `userId` belongs to at least one group.
  // False unless both documents are present.
  bool IsUserAssigned(const char* userId) const;

  // Removes the first entry whose id matches without regard to case; 1 when
  // one was removed, else 0.
  int Remove(const char* id);
  void RemoveAll() { entries_.clear(); }
  int IsEmpty() const { return entries_.empty() ? 1 : 0; }
  long Count() const { return static_cast<long>(entries_.size()); }

  // The secured store's documents this list was built from (null handles for
  // the plain store).
  const platform::XmlDocument& UsersDocument() const { return users_; }
  const platform::XmlDocument& GroupsDocument() const { return groups_; }

 private:
  // Empties the list and appends Everyone and None.
  void AddHeading();
  // Appends the closing entry: SUP (moved or added) when secured, else the
  // "Add new user..." entry unless the file is published for online review.
  // Nothing under cloud security.
  void AddFoot(int secured);
  // Reads the text of `node` into `text` (appended when `append`); a missing
  // node leaves the text as it is, or empty in replace mode.
  static void StoreValue(const pugi::xml_node& node, std::string& text, bool append);
  // The user element of `userId` in the users document, or an empty node.
  pugi::xml_node FindUser(const char* userId) const;

  std::vector<std::pair<std::string, std::string>> entries_;
  platform::XmlDocument users_;
  platform::XmlDocument groups_;
};
