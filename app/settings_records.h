#pragma once
// Records of the client file's accounts and settings table (ac.dbf, alias
// "AC") as the stand-in host uses them:
//   act_type "C", act_num "KX"        the shared views block (long_desc: XML)
//   act_type "U", act_num = USER ID   a user's personal views block (XML)
//   act_type "B", act_num = user id   a user of the plain user store
//                                     (short_name: initials, entity: full name)
// Records are found by act_type and act_num compared without regard to case;
// deleted records are passed over. Nothing here builds an expression from a
// value, so no id can change what a lookup does.

#include <map>
#include <optional>
#include <string>
#include <string_view>

struct DATA4;

namespace app {

inline constexpr char kSharedRecordType = 'C';
inline constexpr std::string_view kSharedRecordNumber = "KX";
inline constexpr char kPersonalRecordType = 'U';
inline constexpr char kPlainUserRecordType = 'B';

// The act_num of a user's personal views record: the id upper-cased.
std::string PersonalRecordNumber(std::string_view userId);

// The long_desc text of the record (type, number); nullopt when the table
// has no such record.
std::optional<std::string> ReadSettingsRecord(DATA4* accounts, char type, std::string_view number);

// Stores `text` in the long_desc of the record (type, number), appending the
// record when it is missing. False, with `error` saying why, when the number
// does not fit act_num or the engine refuses the write.
bool WriteSettingsRecord(DATA4* accounts, char type, std::string_view number, std::string_view text,
                         std::string& error);

// One user of the plain store.
struct PlainUser {
  std::string id;        // act_num as stored, trimmed
  std::string initials;  // short_name
  std::string fullName;  // entity
};
// Every plain-store user (act_type "B"), keyed by id as stored.
std::map<std::string, PlainUser> ReadPlainUsers(DATA4* accounts);
// Appends a plain-store user unless one with that id (any case) exists.
// True when written or already there; false with `error` when refused.
bool AddPlainUser(DATA4* accounts, const PlainUser& user, std::string& error);

}  // namespace app
