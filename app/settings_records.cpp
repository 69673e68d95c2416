#include "app/settings_records.h"

#include "store/issue_record.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace app {
namespace {

std::string EngineError(DATA4* table, std::string_view what) {
  CODE4* c4 = d4code(table);
  std::string text = c4->errorText.empty() ? "unknown error" : c4->errorText;
  error4set(c4, 0);
  return std::string(what) + ": " + text;
}

// Record number of the first live record (type, number), or 0.
long FindRecord(DATA4* table, char type, std::string_view number) {
  const std::string wanted = user_text::ToUpper(user_text::Trim(number));
  const std::string typeText(1, type);
  auto saved = d4save_state(table);
  d4tag_select(table, nullptr);  // record order: the table is small
  long found = 0;
  for (int rc = d4top(table); rc == r4success && !d4eof(table); rc = d4skip(table, 1)) {
    if (d4deleted(table)) continue;
    if (!user_text::EqualsNoCase(GetIssueFieldText(table, "act_type"), typeText)) continue;
    if (user_text::ToUpper(GetIssueFieldText(table, "act_num")) != wanted) continue;
    found = d4recno(table);
    break;
  }
  d4restore_state(table, saved);
  return found;
}

}  // namespace

std::string PersonalRecordNumber(std::string_view userId) {
  return user_text::ToUpper(user_text::Trim(userId));
}

std::optional<std::string> ReadSettingsRecord(DATA4* accounts, char type, std::string_view number) {
  if (accounts == nullptr) return std::nullopt;
  const long recno = FindRecord(accounts, type, number);
  if (recno == 0) return std::nullopt;
  auto saved = d4save_state(accounts);
  std::optional<std::string> text;
  if (d4go(accounts, recno) == r4success) text = GetIssueFieldText(accounts, "long_desc", false);
  d4restore_state(accounts, saved);
  return text;
}

bool WriteSettingsRecord(DATA4* accounts, char type, std::string_view number, std::string_view text,
                         std::string& error) {
  if (accounts == nullptr) {
    error = "the settings table is not open";
    return false;
  }
  const std::string trimmed = user_text::Trim(number);
  if (trimmed.empty() || static_cast<int>(trimmed.size()) > GetIssueFieldWidth(accounts, "act_num")) {
    error = "the settings record number '" + trimmed + "' does not fit the settings table";
    return false;
  }
  FIELD4* memo = d4field(accounts, "long_desc");
  if (memo == nullptr) {
    error = "the settings table has no long_desc field";
    return false;
  }
  const long recno = FindRecord(accounts, type, trimmed);
  if (recno != 0) {
    if (d4go(accounts, recno) != r4success || f4memo_assign(memo, text) < 0 || d4flush(accounts) < 0) {
      error = EngineError(accounts, "cannot write the settings record");
      return false;
    }
    return true;
  }
  if (d4append_start(accounts) < 0) {
    error = EngineError(accounts, "cannot add a settings record");
    return false;
  }
  d4blank(accounts);
  SetIssueFieldText(accounts, "act_type", std::string(1, type));
  SetIssueFieldText(accounts, "act_num", trimmed);
  f4memo_assign(memo, text);
  if (d4append(accounts) < 0 || d4flush(accounts) < 0) {
    error = EngineError(accounts, "cannot add a settings record");
    return false;
  }
  return true;
}

std::map<std::string, PlainUser> ReadPlainUsers(DATA4* accounts) {
  std::map<std::string, PlainUser> users;
  if (accounts == nullptr) return users;
  auto saved = d4save_state(accounts);
  d4tag_select(accounts, nullptr);
  const std::string typeText(1, kPlainUserRecordType);
  for (int rc = d4top(accounts); rc == r4success && !d4eof(accounts); rc = d4skip(accounts, 1)) {
    if (d4deleted(accounts)) continue;
    if (!user_text::EqualsNoCase(GetIssueFieldText(accounts, "act_type"), typeText)) continue;
    PlainUser user{GetIssueFieldText(accounts, "act_num"), GetIssueFieldText(accounts, "short_name"),
                   GetIssueFieldText(accounts, "entity")};
    if (!user.id.empty()) users.emplace(user.id, user);
  }
  d4restore_state(accounts, saved);
  return users;
}

bool AddPlainUser(DATA4* accounts, const PlainUser& user, std::string& error) {
  if (accounts == nullptr) {
    error = "the settings table is not open";
    return false;
  }
  const std::string id = user_text::Trim(user.id);
  if (id.empty() || static_cast<int>(id.size()) > GetIssueFieldWidth(accounts, "act_num")) {
    error = "the user id '" + id + "' does not fit the settings table";
    return false;
  }
  if (FindRecord(accounts, kPlainUserRecordType, id) != 0) return true;
  if (d4append_start(accounts) < 0) {
    error = EngineError(accounts, "cannot add user " + id);
    return false;
  }
  d4blank(accounts);
  SetIssueFieldText(accounts, "act_type", std::string(1, kPlainUserRecordType));
  SetIssueFieldText(accounts, "act_num", id);
  SetIssueFieldText(accounts, "short_name", user.initials);
  SetIssueFieldText(accounts, "entity", user.fullName);
  if (d4append(accounts) < 0) {
    error = EngineError(accounts, "cannot add user " + id);
    return false;
  }
  return true;
}

}  // namespace app
