#include "store/new_issue.h"

#include <cctype>
#include <vector>

#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "platform/clock.h"
#include "platform/guid.h"
#include "store/codebase_rowset.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "store/reference_number.h"
#include "xbase/codebase.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && Lower(text.substr(0, head.size())) == Lower(head);
}

// The terms of a filter: split at "&" outside quotes.
std::vector<std::string_view> SplitTerms(std::string_view filter) {
  std::vector<std::string_view> terms;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    const char c = filter[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '&') {
      terms.push_back(Trim(filter.substr(start, i - start)));
      start = i + 1;
    }
  }
  terms.push_back(Trim(filter.substr(start)));
  return terms;
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool IsLogicalField(DATA4* table, std::string_view name) {
  const std::string field(name);
  FIELD4* f = d4field(table, field.c_str());
  return f && f4type(f) == 'L';
}

bool LogicalText(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 3 && value.front() == '.' && value.back() == '.') value = value.substr(1, value.size() - 2);
  return !value.empty() && (value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y');
}

// Writes the roll-forward and retain flags of issue type `typeId`, as the
// shared settings record "KX" of the settings table defines them.
void ApplyTypeFlags(DATA4* table, std::string_view typeId, const IssueTaskContext& tasks) {
  CODE4* environment = tasks.GetCodeBase() ? tasks.GetCodeBase() : d4code(table);
  std::string settings;
  try {
    CodeBaseRowset::Rowset accounts(environment, "AC", "T1");
    if (!accounts.IsOpen()) return;
    accounts.SetFilter("act_type='C'");
    if (!accounts.SeekKey("KX")) return;
    settings = accounts.GetValue("long_desc").ToString();
  } catch (const CDBException&) {
    return;  // no settings: the flags stay as they are
  }
  host::CXMLValueCollection types;
  if (!types.SetXML(settings)) return;
  const int count = types.GetArrayCount("tasks/types");
  for (int i = 0; i < count; ++i) {
    const std::string element = types.GetArrayElement("tasks/types", i);
    if (Lower(Trim(types.GetValue(element + "/id"))) != Lower(Trim(typeId))) continue;
    SetIssueFieldLogical(table, "roll", types.GetBooleanValue(element + "/rollforward"));
    SetIssueFieldLogical(table, "archive", types.GetBooleanValue(element + "/archive"));
    return;
  }
}

}  // namespace

std::string NewIssueIdentifier() { return platform::GUIDtoBase64A(platform::UniqueIdentifier()); }

void SetNewIssueDefaults(DATA4* table, const IssueTaskContext* tasks) {
  if (!table) return;
  std::string user;
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) user = Lower(frame->GetCurrentUserId());
  SetIssueFieldText(table, "createdby", user);
  SetIssueFieldText(table, "assignedto", kEveryoneUserId);
  SetIssueFieldText(table, "status", "N");
  SetIssueFieldLogical(table, "roll", false);
  SetIssueFieldLogical(table, "archive", false);
  SetIssueFieldText(table, "priority", "1");
  SetIssueFieldText(table, "percent", "0");
  SetIssueFieldLogical(table, "cleared", false);
  const std::string now = LocalDateTimeToStoredText(platform::NowLocal());
  for (const char* stamp : {"createdon", "modifiedon", "kxdater", "kxdated"}) SetIssueFieldText(table, stamp, now);
  SetIssueFieldText(table, "id", GetNextIssueNumber(table, tasks));
}

void ApplyFilterValues(DATA4* table, std::string_view filter, const IssueTaskContext* tasks) {
  if (!table) return;
  static constexpr std::string_view kAssignedHead = "isassigned('";
  static constexpr std::string_view kAssignedTail = "',assignedto)";
  for (std::string_view term : SplitTerms(filter)) {
    if (StartsWithNoCase(term, kAssignedHead) && term.size() >= kAssignedHead.size() + kAssignedTail.size() &&
        term.substr(term.size() - kAssignedTail.size()) == kAssignedTail) {
      SetIssueFieldText(table, "assignedto",
                        term.substr(kAssignedHead.size(), term.size() - kAssignedHead.size() - kAssignedTail.size()));
      continue;
    }
    const std::size_t equals = term.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = Trim(term.substr(0, equals));
    const std::string_view value = Unquoted(Trim(term.substr(equals + 1)));
    if (name.empty() || GetIssueFieldWidth(table, name) <= 0) continue;
    if (IsLogicalField(table, name)) {
      SetIssueFieldLogical(table, name, LogicalText(value));
    } else {
      SetIssueFieldText(table, name, value);
    }
    if (tasks && Lower(name) == "type") ApplyTypeFlags(table, value, *tasks);
  }
  if (d4code(table)->errorCode < 0) error4set(d4code(table), 0);
}
