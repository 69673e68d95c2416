#include "app/host_settings.h"

#include <charconv>

#include "platform/date_time.h"
#include "platform/ini_file.h"
#include "users/user_text.h"

namespace app {
namespace {

using user_text::EqualsNoCase;
using user_text::Trim;

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string item = Trim(text.substr(start, comma - start));
    if (!item.empty()) out.push_back(item);
    start = comma + 1;
  }
  return out;
}

std::optional<bool> ReadYesNo(std::string_view value) {
  for (const char* yes : {"1", "yes", "true", "on"})
    if (EqualsNoCase(value, yes)) return true;
  for (const char* no : {"0", "no", "false", "off", ""})
    if (EqualsNoCase(value, no)) return false;
  return std::nullopt;
}

std::optional<int> ReadNumber(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ContainsNoCase(const std::vector<std::string>& list, std::string_view id) {
  for (const std::string& item : list)
    if (item == "*" || EqualsNoCase(item, Trim(id))) return true;
  return false;
}

}  // namespace

bool HostSettings::HasRight(int right, std::string_view userId) const {
  auto it = rights.find(right);
  return it != rights.end() && ContainsNoCase(it->second, userId);
}

bool HostSettings::IsFlagged(std::string_view userId) const { return ContainsNoCase(flaggedUsers, userId); }

std::string HostSettings::PrefixFor(std::string_view userId) const {
  for (const auto& [id, prefix] : prefixes)
    if (id != "*" && EqualsNoCase(id, Trim(userId))) return prefix;
  auto all = prefixes.find("*");
  return all == prefixes.end() ? std::string() : all->second;
}

std::string HostSettingsPath(const std::string& basePath) { return basePath + "host.ini"; }

std::vector<std::pair<std::string, std::string>> IniSection(std::string_view text, std::string_view section) {
  std::vector<std::pair<std::string, std::string>> out;
  bool inSection = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      inSection = close != std::string::npos && EqualsNoCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    out.emplace_back(Trim(line.substr(0, eq)), value);
  }
  return out;
}

std::optional<HostSettings> ParseHostSettings(std::string_view text, std::string& error) {
  HostSettings s;
  auto value = [&](std::string_view section, std::string_view key) {
    return platform::ini::Lookup(text, section, key).value_or(std::string());
  };
  auto yesNo = [&](std::string_view section, std::string_view key, bool& out) {
    const std::string v = value(section, key);
    const auto b = ReadYesNo(Trim(v));
    if (!b) {
      error = "[" + std::string(section) + "] " + std::string(key) + " must be yes or no, not '" + v + "'";
      return false;
    }
    out = *b;
    return true;
  };

  s.country = value("Client", "Country");
  const std::string yearEnd = Trim(value("Client", "YearEnd"));
  if (!yearEnd.empty()) {
    const auto day = platform::ParseDateTimeText(yearEnd);
    if (!day || *day <= 0) {
      error = "[Client] YearEnd must be a date YYYY-MM-DD, not '" + yearEnd + "'";
      return std::nullopt;
    }
    s.yearEnd = *day;
  }
  const std::string store = Trim(value("Users", "Store"));
  if (store.empty() || EqualsNoCase(store, "plain")) {
    s.userStore = UserStore::Plain;
  } else if (EqualsNoCase(store, "secured")) {
    s.userStore = UserStore::Secured;
  } else {
    error = "[Users] Store must be plain or secured, not '" + store + "'";
    return std::nullopt;
  }
  if (!yesNo("Users", "CloudSecurity", s.cloudSecurity) || !yesNo("Users", "FirmStore", s.firmStore) ||
      !yesNo("Users", "PublishedForOnlineReview", s.publishedForOnlineReview) ||
      !yesNo("Blocks", "NewIssue", s.newIssueBlocked) || !yesNo("Blocks", "Customize", s.customizeBlocked))
    return std::nullopt;

  for (const auto& [key, v] : IniSection(text, "Rights")) {
    const auto right = ReadNumber(key);
    if (!right) {
      error = "[Rights] '" + key + "' is not a right number";
      return std::nullopt;
    }
    s.rights[*right] = SplitList(v);
  }
  for (const auto& [key, v] : IniSection(text, "Options")) {
    const auto option = ReadNumber(key);
    if (!option) {
      error = "[Options] '" + key + "' is not an option number";
      return std::nullopt;
    }
    s.options[*option] = v;
  }
  const std::string durability = Trim(value("Engine", "Durability"));
  if (durability.empty() || EqualsNoCase(durability, "full")) {
    s.durableCommits = true;
  } else if (EqualsNoCase(durability, "off")) {
    s.durableCommits = false;
  } else {
    error = "[Engine] Durability must be full or off, not '" + durability + "'";
    return std::nullopt;
  }
  s.flaggedUsers = SplitList(value("Flagged", "Users"));
  for (const auto& [key, v] : IniSection(text, "Prefixes")) s.prefixes[key] = v;
  for (const auto& [key, v] : IniSection(text, "Alternates")) s.alternates[user_text::ToUpper(key)] = v;
  return s;
}

std::optional<HostSettings> LoadHostSettings(const std::string& path, std::string& error) {
  const auto text = platform::ini::ReadFile(path);
  if (!text) return HostSettings{};  // no file: the defaults
  std::string why;
  auto settings = ParseHostSettings(*text, why);
  if (!settings) error = "host settings " + path + ": " + why;
  return settings;
}

std::string NewHostSettingsText(std::string_view country, std::string_view owner) {
  std::string text =
      "; Host settings of this client file (see docs/host-settings.md).\n"
      "[Client]\n"
      "Country=";
  text += std::string(country);
  text +=
      "\n"
      "; YearEnd=2026-12-31\n"
      "\n"
      "[Users]\n"
      "; plain: users are the accounts records (act_type B) of ac.dbf;\n"
      "; secured: <base>users.xml and <base>groups.xml.\n"
      "Store=plain\n"
      "CloudSecurity=no\n"
      "FirmStore=no\n"
      "PublishedForOnlineReview=no\n"
      "\n"
      "[Blocks]\n"
      "NewIssue=no\n"
      "Customize=no\n"
      "\n"
      "[Rights]\n"
      "; right number = user ids separated by commas, * for everyone\n"
      "; 74: change the creation part of any issue; 100: its assigning part;\n"
      "; 102: edit the issue types. The user who made the file holds all three.\n";
  for (const char* right : {"74=", "100=", "102="}) text += right + std::string(owner) + "\n";
  text +=
      "\n"
      "[Options]\n"
      "; 129=...\n"
      "\n"
      "[Flagged]\n"
      "Users=\n"
      "\n"
      "[Prefixes]\n"
      "; user id = reference-number prefix, * for everyone else\n"
      "\n"
      "[Alternates]\n"
      "; user id = alternate long name\n"
      "\n"
      "[Engine]\n"
      "; full: every change is on the disk before it is reported done;\n"
      "; off: left to the system (faster; a power cut may lose recent changes)\n"
      "Durability=full\n";
  return text;
}

}  // namespace app
