/*
 * Prepares a freshly appended issue record. SetNewIssueDefaults writes the fixed defaults, one
 * timestamp and the next reference number, and ApplyFilterValues writes what each term of a view
 * filter pins down. Both write through the issue_record helpers under an EngineErrorScope. A type
 * term also pulls roll-forward and archive flags from an XML settings record.
 */
#include "store/new_issue.h"

#include <vector>

#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/guid.h"
#include "store/codebase_rowset.h"
#include "store/engine_error_scope.h"
#include "store/filter_tokens.h"
#include "store/issue_codes.h"
#include "store/issue_dates.h"
#include "store/issue_record.h"
#include "store/reference_number.h"
#include "store/text_trim.h"
#include "store/type_catalogue.h"
#include "xbase/codebase/codebase.h"

namespace {

using text::Trim;

std::string Lower(std::string_view s) { return platform::ToLowerAscii(s); }

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  return platform::StartsWithIgnoringAsciiCase(text, head);
}

bool IsLogicalField(DATA4* table, std::string_view name) {
  const std::string field(name);
  FIELD4* f = d4field(table, field.c_str());
  return f && f4type(f) == 'L';
}

bool LogicalText(std::string_view value) {
  value = Trim(value);
  // Strips one pair of surrounding dots, so ".T." gives true and ".F." false; only a leading T, t,
  // Y or y counts as true.
  if (value.size() >= 3 && value.front() == '.' && value.back() == '.') value = value.substr(1, value.size() - 2);
  return !value.empty() && (value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y');
}

// Writes the roll-forward and retain flags of issue type `typeId`, as the
// shared settings record "KX" of the settings table defines them.
void ApplyTypeFlags(DATA4* table, std::string_view typeId, const IssueTaskContext& tasks) {
  // The task context's CodeBase environment is preferred; without one, the table's own is used.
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
  // Unparseable XML, or a type with no element, leaves roll and archive as they were.
  if (!types.SetXML(settings)) return;
  const std::string element = FindIssueTypeElement(types, typeId);
  if (element.empty()) return;
  SetIssueFieldLogical(table, "roll", types.GetBooleanValue(element + "/rollforward"));
  SetIssueFieldLogical(table, "archive", types.GetBooleanValue(element + "/archive"));
}

}  // namespace

std::string NewIssueIdentifier() { return platform::GUIDtoBase64A(platform::UniqueIdentifier()); }

std::vector<std::string> SetNewIssueDefaults(DATA4* table, const IssueTaskContext* tasks) {
  std::vector<std::string> refused;
  if (!table) return refused;
  // A refused value is this call's own failure: it is reported by name, and
  // the engine's error is not left behind for a later call to raise.
  EngineErrorScope errors(d4code(table));
  // A field counts as refused when the engine raised an error, or when the write failed although
  // the field exists. A missing field has width 0 and is passed over. Clearing after each field
  // keeps one failure from marking the next.
  auto note = [&](std::string_view name, bool written) {
    if (errors.Raised() || (!written && GetIssueFieldWidth(table, name) > 0)) refused.emplace_back(name);
    errors.Clear();
  };
  std::string user;
  // Without a host frame the user stays empty and createdby is written blank.
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) user = Lower(frame->GetCurrentUserId());
  note("createdby", SetIssueFieldText(table, "createdby", user));
  note("assignedto", SetIssueFieldText(table, "assignedto", kEveryoneUserId));
  note("status", SetIssueFieldText(table, "status", "N"));
  note("roll", SetIssueFieldLogical(table, "roll", false));
  note("archive", SetIssueFieldLogical(table, "archive", false));
  note("priority", SetIssueFieldText(table, "priority", "1"));
  note("percent", SetIssueFieldText(table, "percent", "0"));
  note("cleared", SetIssueFieldLogical(table, "cleared", false));
  // Computed once so that all four stamps hold the identical value.
  const std::string now = LocalDateTimeToStoredText(platform::NowLocal());
  for (const char* stamp : {"createdon", "modifiedon", "kxdater", "kxdated"}) {
    note(stamp, SetIssueFieldText(table, stamp, now));
  }
  const std::string number = GetNextIssueNumber(table, tasks);
  note("id", SetIssueFieldText(table, "id", number));
  return refused;
}

void ApplyFilterValues(DATA4* table, std::string_view filter, const IssueTaskContext* tasks) {
  if (!table) return;
  static constexpr std::string_view kAssignedHead = "isassigned('";
  static constexpr std::string_view kAssignedTail = "',assignedto)";
  const EngineErrorScope errors(d4code(table));  // refused values are passed over
  for (std::string_view rawTerm : filter_tokens::SplitFilterTerms(filter)) {
    const std::string_view term = Trim(rawTerm);
    // The head is matched without case and the tail exactly, and the length test keeps the id's
    // extent non-negative. Example: isassigned('bob',assignedto) writes bob.
    if (StartsWithNoCase(term, kAssignedHead) && term.size() >= kAssignedHead.size() + kAssignedTail.size() &&
        term.substr(term.size() - kAssignedTail.size()) == kAssignedTail) {
      SetIssueFieldText(table, "assignedto",
                        term.substr(kAssignedHead.size(), term.size() - kAssignedHead.size() - kAssignedTail.size()));
      continue;
    }
    // Only the first '=' splits, so everything after it, including any further '=', is the value.
    const std::size_t equals = term.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = Trim(term.substr(0, equals));
    const std::string unquoted = filter_tokens::UnquoteFilterValue(Trim(term.substr(equals + 1)));
    const std::string_view value = unquoted;
    if (name.empty() || GetIssueFieldWidth(table, name) <= 0) continue;
    if (IsLogicalField(table, name)) {
      SetIssueFieldLogical(table, name, LogicalText(value));
    } else {
      SetIssueFieldText(table, name, value);
    }
    // Terms are applied in order, so a roll or archive term after the type term overrides the
    // flags it wrote, and one before it can be overridden by them.
    if (tasks && Lower(name) == "type") ApplyTypeFlags(table, value, *tasks);
  }
}
