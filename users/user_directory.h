#pragma once
// The users and groups of the process: the user and group map that the
// assignee lists, the rights test and the filters read, whether its users came
// from the secured store, and the host's alternate long names. Every Issues
// window of the process shares one directory. The task manager fills it from
// the host frame when it starts and when the host reports a change of users,
// empties its map when a window closes (the next fill builds a new one), and
// hands it on to whatever shows or checks a user.

#include <map>
#include <memory>
#include <string>

#include "users/task_user_map.h"

class UserDirectory {
 public:
  UserDirectory() = default;
  UserDirectory(const UserDirectory&) = delete;
  UserDirectory& operator=(const UserDirectory&) = delete;

  // The directory of this process (made on first use, never null).
  static UserDirectory& Process();

  // Rebuilds the map (and the secured flag and the alternate names) from the
  // host frame. Returns the new map, or null and changes nothing when the
  // main window is not the host frame.
  KXTaskUserMap* Populate();

  // The user and group map; null until Populate has run, and again after
  // ForgetMap or Clear.
  KXTaskUserMap* Map() const { return map_.get(); }
  // Non-zero when, at the last Populate, users came from the secured store.
  int Protected() const { return protected_; }
  // The alternate long name of `id` (trimmed and upper-cased), or empty.
  std::string AlternateLongName(const std::string& id) const;

  // Drops the map only (what closing an Issues window does).
  void ForgetMap() { map_.reset(); }
  // Drops the map, the secured flag and the alternate names.
  void Clear();

  // Puts a map, a secured flag or alternate names in place as they are, for
  // a host that has them already (and for tests standing in for one).
  void SetMap(std::unique_ptr<KXTaskUserMap> map) { map_ = std::move(map); }
  void SetProtected(int isProtected) { protected_ = isProtected; }
  // Upper-case user id to alternate long name.
  void SetAlternateUsers(std::map<std::string, std::string> alternates) { alternates_ = std::move(alternates); }

 private:
  std::unique_ptr<KXTaskUserMap> map_;
  int protected_ = 0;
  std::map<std::string, std::string> alternates_;
};
