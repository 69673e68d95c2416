/*
 * Answers the host frame's questions for one open client file. The views blocks are XML text kept
 * in settings records of the accounts table. GetBlock reads and parses a block; SetBlock re-reads
 * the stored block first and refuses to overwrite text that does not parse, then writes the new
 * XML. User lookups go to the plain user records in that table, or, when the settings choose the
 * secured store, to the users and groups XML files built from the base path. Notifications and
 * opened links are appended to an in-memory list and echoed to an optional stream; a link also
 * goes to an optional handler.
 */
#include "app/client_frame.h"

#include <ostream>

#include "app/settings_records.h"
#include "platform/ini_file.h"
#include "users/user_text.h"

namespace app {

// The base path is used as a plain prefix, joined directly to file names, so "/data/client" gives
// "/data/clientusers.xml".
ClientFileFrame::ClientFileFrame(DATA4* accounts, std::string basePath, HostSettings settings,
                                 std::string currentUser)
    : accounts_(accounts),
      basePath_(std::move(basePath)),
      settings_(std::move(settings)),
      currentUser_(std::move(currentUser)) {}

platform::XmlDocument ClientFileFrame::GetBlock(bool shared, std::string* error) {
  // The personal record number comes from the current user, so after SetCurrentUser the same call
  // reads another user's record.
  const auto text = shared ? ReadSettingsRecord(accounts_, kSharedRecordType, kSharedRecordNumber)
                           : ReadSettingsRecord(accounts_, kPersonalRecordType, PersonalRecordNumber(currentUser_));
  // A missing record, or whitespace-only text, gives a null document without touching `error`, so
  // BlockError reports nothing for an absent block.
  if (!text || user_text::Trim(*text).empty()) return {};
  std::string why;
  platform::XmlDocument doc = platform::XmlDocument::Parse(*text, &why);
  // Only a parse failure fills `error`. The public getters pass null, so for them a damaged block
  // just reads as null.
  if (!doc && error != nullptr)
    *error = std::string(shared ? "the shared views block" : "the personal views block of " + currentUser_) +
             " in " + basePath_ + "ac.dbf is not readable XML: " + why;
  return doc;
}

bool ClientFileFrame::SetBlock(bool shared, const platform::XmlDocument& document) {
  if (!document) return false;
  std::string damaged;
  // The stored block is parsed again only to learn whether it is damaged; the document read is
  // discarded.
  GetBlock(shared, &damaged);
  if (!damaged.empty()) return false;  // keep the damaged text for repair
  std::string error;
  // Any error text from the write is dropped; callers only see the returned flag.
  const bool ok = shared ? WriteSettingsRecord(accounts_, kSharedRecordType, kSharedRecordNumber, document.ToXml(), error)
                         : WriteSettingsRecord(accounts_, kPersonalRecordType, PersonalRecordNumber(currentUser_),
                                               document.ToXml(), error);
  return ok;
}

platform::XmlDocument ClientFileFrame::GetSharedViewsBlock() { return GetBlock(true, nullptr); }
// The flags argument is ignored by both setters.
bool ClientFileFrame::SetSharedViewsBlock(const platform::XmlDocument& document, int) { return SetBlock(true, document); }
platform::XmlDocument ClientFileFrame::GetPersonalViewsBlock() { return GetBlock(false, nullptr); }
bool ClientFileFrame::SetPersonalViewsBlock(const platform::XmlDocument& document, int) {
  return SetBlock(false, document);
}

// Each call reads and parses the stored block again; nothing is cached.
std::string ClientFileFrame::BlockError(bool shared) {
  std::string error;
  GetBlock(shared, &error);
  return error;
}

bool ClientFileFrame::ReadSecuredFiles(platform::XmlDocument& users, platform::XmlDocument& groups,
                                       std::string& error) const {
  // `out` is reset first, so a missing file leaves a null document and counts as success.
  auto read = [&](const std::string& path, platform::XmlDocument& out) {
    out = {};
    const auto text = platform::ini::ReadFile(path);
    if (!text) return true;
    std::string why;
    out = platform::XmlDocument::Parse(*text, &why);
    if (!out) error = "the users file " + path + " is not readable XML: " + why;
    return static_cast<bool>(out);
  };
  // `&&` stops after a damaged users file, so the groups file is then not read and `groups` keeps
  // its earlier value.
  return read(UsersFilePath(), users) && read(GroupsFilePath(), groups);
}

void ClientFileFrame::GetSecuredUserList(platform::XmlDocument& users, platform::XmlDocument& groups, int) {
  std::string error;
  // The error text is dropped, and both documents are cleared even if only one file failed.
  if (!ReadSecuredFiles(users, groups, error)) {
    users = {};
    groups = {};
  }
}

void ClientFileFrame::GetUserList(std::map<std::string, std::string>& users) {
  users.clear();
  for (const auto& [id, user] : ReadPlainUsers(accounts_)) users[id] = user.fullName;
}

void ClientFileFrame::GetAlternateUsers(std::map<std::string, std::string>& alternates) {
  alternates = settings_.alternates;
}

std::string ClientFileFrame::GetUserDisplayName(const std::string& id) {
  // The requested id is trimmed and compared case-insensitively.
  const std::string wanted = user_text::Trim(id);
  if (IsUserListSecured()) {
    platform::XmlDocument users, groups;
    std::string error;
    if (!ReadSecuredFiles(users, groups, error) || !users) return {};
    // The first <user> under <users> whose trimmed <user_id> matches wins.
    for (pugi::xml_node user : users->child("users").children("user")) {
      if (!user_text::EqualsNoCase(user_text::Trim(user.child_value("user_id")), wanted)) continue;
      std::string name = user_text::Trim(user.child_value("first_name"));
      const std::string last = user_text::Trim(user.child_value("last_name"));
      // The space goes in only when both parts are present, so "Ann" with an empty last name gives
      // "Ann".
      if (!name.empty() && !last.empty()) name += " ";
      return name + last;
    }
    return {};
  }
  // In the plain store the stored id is compared as read, without trimming.
  for (const auto& [userId, user] : ReadPlainUsers(accounts_))
    if (user_text::EqualsNoCase(userId, wanted)) return user.fullName;
  return {};
}

std::string ClientFileFrame::GetOptionText(int option) {
  auto it = settings_.options.find(option);
  return it == settings_.options.end() ? std::string() : it->second;
}

void ClientFileFrame::Notice(std::string line) {
  if (noticeStream_ != nullptr) *noticeStream_ << line << '\n';
  notices_.push_back(std::move(line));
}

void ClientFileFrame::NotifyIssueDocument(const std::string& documentGuid, const std::string& issueId,
                                          const std::string& subject) {
  Notice("issue " + issueId + " on document " + documentGuid + ": " + subject);
}

void ClientFileFrame::NotifyIssueCompleted(const std::string& documentGuid, const std::string& issueId,
                                           const std::string& subject) {
  Notice("issue " + issueId + " completed on document " + documentGuid + ": " + subject);
}

void ClientFileFrame::OpenLink(const std::string& link) {
  Notice("open link " + link);
  if (linkHandler_) linkHandler_(link);
}

}  // namespace app
