/*
 * Checks and couples the fields of an in-cell edit on the issue table's current record.
 * ApplyFieldRule lower-cases the field name and hands the value to at most one rule. Only the id
 * and percent rules can refuse, and they return a message. The other rules accept and write the
 * coupled fields: completion, cleared stamps and type defaults. StampFieldChange is a separate
 * call that writes the modification stamps. Without a host frame the user id is empty,
 * notifications are skipped and a type change keeps the record's own defaults.
 */
#include "edit/task_field_rules.h"

#include <charconv>

#include "custom/issue_types.h"
#include "edit/edit_rights.h"
#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "store/issue_record.h"
#include "users/user_text.h"
#include "xbase/codebase/codebase.h"

namespace grid_rules {
namespace {

using user_text::EqualsNoCase;

constexpr std::string_view kForbidden = "'\"?*~|";
constexpr const char* kNumberTag = "T14";

// The entered % complete as a number; nullopt for text that is not a whole
// number (blank reads as 0, as an emptied cell means nothing done).
std::optional<long> ReadPercent(std::string_view text) {
  // Trimming first means " 50 " reads as 50 and an all-blank cell reads as 0.
  const std::string trimmed = user_text::Trim(text);
  if (trimmed.empty()) return 0;
  long n = 0;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  // from_chars rejects a leading '+', so it is skipped here and "+40" reads 40. A lone "+" leaves
  // an empty range and fails.
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, n);
  // from_chars stops at the first non-digit, so "50%" or "5.5" leave end short of last and are
  // refused.
  if (ec != std::errc() || end != last) return std::nullopt;
  return n;
}

std::string PercentRule(DATA4* table, std::string_view value) {
  const std::optional<long> n = ReadPercent(value);
  // Non-numbers and out-of-range numbers share one message. The rule returns before any write, so
  // a refused value leaves the record as it was.
  if (!n || *n < 0 || *n > 100) return std::string(kPercentRange);
  const std::string status = GetIssueFieldText(table, "status");
  if (*n == 100) {
    SetIssueFieldText(table, "completeby", CurrentUserLower());
    SetIssueFieldText(table, "status", "C");
    return {};
  }
  // Example: stored status "C" and an entry of 40 give status "I" with completeby cleared. Any
  // status other than N or C stays as it is for 1 to 99.
  SetIssueFieldText(table, "completeby", "");
  if (*n == 0) {
    SetIssueFieldText(table, "status", "N");
  } else if (EqualsNoCase(status, "N") || EqualsNoCase(status, "C")) {
    SetIssueFieldText(table, "status", "I");
  }
  return {};
}

// True when another record (or this one: the seek does not skip it) holds
// the number, padded to the field's width, in tag T14.
bool NumberIsTaken(DATA4* table, const std::string& number) {
  FIELD4* field = d4field(table, "id");
  TAG4* tag = d4tag(table, kNumberTag);
  if (!field || !tag) return false;
  std::string padded = number;
  // The tag's keys hold the field at full width. With a width of 10, "AB1" is searched as "AB1"
  // followed by seven spaces.
  if (static_cast<int>(padded.size()) < f4len(field)) padded.resize(f4len(field), ' ');
  // The saved state is restored after the seek, so the grid's current record and selected tag are
  // the same as before the lookup.
  const auto state = d4save_state(table);
  d4tag_select(table, tag);
  bool found = false;
  {
    X4FILTER filter;
    if (x4init_info(&filter, table, "", x4skipDeleted) == 0) found = x4seek(&filter, padded.c_str()) == r4success;
    x4release(&filter);
  }
  d4restore_state(table, state);
  return found;
}

// The caller's value is upper-cased in place, so the grid stores "ab-1 " as "AB-1 ". The check
// uses the trimmed "AB-1". A blank number is accepted without a uniqueness search.
std::string NumberRule(DATA4* table, std::string& value) {
  value = user_text::ToUpper(value);
  const std::string number = user_text::Trim(value);
  if (number.empty()) return {};
  if (number.find_first_of(kForbidden) != std::string::npos) return std::string(kForbiddenNumberCharacters);
  if (NumberIsTaken(table, number)) return std::string(kDuplicateNumber);
  return {};
}

bool Differs(DATA4* table, std::string_view field, const std::string& value) {
  // The comparison ignores case, so typing "c" over a stored "C" counts as no change and the rules
  // leave the record alone.
  return !EqualsNoCase(value, GetIssueFieldText(table, field));
}

void ClearedRule(DATA4* table, const std::string& value) {
  if (!Differs(table, "cleared", value)) return;
  // The grid's check box hands "T"; a typed "Y" means the same.
  const bool cleared = EqualsNoCase(value, "Y") || EqualsNoCase(value, "T");
  SetIssueFieldText(table, "clearedon", cleared ? NowStoredText() : "");
  SetIssueFieldText(table, "clearedby", cleared ? CurrentUserLower() : "");
}

void StatusRule(DATA4* table, const std::string& value) {
  if (!Differs(table, "status", value)) return;
  // Completing stamps who and when, forces percent to 100 and notifies the host. "N" undoes all
  // three. Other statuses only change the status itself.
  if (EqualsNoCase(value, "C")) {
    SetIssueFieldText(table, "completeon", NowStoredText());
    SetIssueFieldText(table, "completeby", CurrentUserLower());
    SetIssueFieldText(table, "percent", "100");
    if (host::CProcessDockFrame* frame = host::GetHostFrame())
      frame->NotifyIssueCompleted(GetIssueFieldText(table, "docid"), GetIssueFieldText(table, "kxguid"),
                                  GetIssueFieldText(table, "subject"));
  } else if (EqualsNoCase(value, "N")) {
    SetIssueFieldText(table, "completeon", "");
    SetIssueFieldText(table, "completeby", "");
    SetIssueFieldText(table, "percent", "0");
  }
}

void DocumentRule(DATA4* table, const std::string& value) {
  // There is no comparison with the stored document, so entering the same non-empty id again
  // notifies the host again.
  if (value.empty()) return;
  if (host::CProcessDockFrame* frame = host::GetHostFrame())
    frame->NotifyIssueDocument(value, GetIssueFieldText(table, "kxguid"), GetIssueFieldText(table, "subject"));
}

// A new type brings its Roll Forward and Retain on Cleanup defaults; a type
// the catalogue lacks keeps the issue's own.
void TypeRule(DATA4* table, const std::string& value) {
  if (!Differs(table, "type", value)) return;
  // The flags start from the record's own values, so a type missing from the catalogue writes them
  // back unchanged.
  bool roll = GetIssueFieldLogical(table, "roll");
  bool archive = GetIssueFieldLogical(table, "archive");
  if (host::CProcessDockFrame* frame = host::GetHostFrame()) {
    host::CXMLValueCollection catalogue;
    catalogue.SetDocument(frame->GetSharedViewsBlock());
    const int index = custom::FindTypeIndex(catalogue, value);
    if (index >= 0) {
      const std::string path = custom::TypeElementPath(index);
      roll = catalogue.GetBooleanValue(path + std::string(custom::kRollForwardKey));
      archive = catalogue.GetBooleanValue(path + std::string(custom::kArchiveKey));
    }
  }
  SetIssueFieldLogical(table, "roll", roll);
  SetIssueFieldLogical(table, "archive", archive);
  // Unlike the other rules, this one writes the entered type itself.
  SetIssueFieldText(table, "type", value);
}

}  // namespace

std::string CurrentUserLower() {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  return frame ? user_text::ToLower(frame->GetCurrentUserId()) : std::string();
}

std::string NowStoredText() { return platform::DateTimeToStringA(platform::NowUtc(), 0); }

std::string ApplyFieldRule(DATA4* table, std::string_view field, std::string& value) {
  const std::string name = user_text::ToLower(field);
  // The id case runs before trimming because NumberRule needs the caller's string to upper-case it
  // in place.
  if (name == "id") return NumberRule(table, value);
  const std::string trimmed = user_text::Trim(value);
  if (name == "percent") return PercentRule(table, trimmed);
  // These rules cannot refuse, so every field other than id and percent is accepted.
  if (name == "cleared") ClearedRule(table, trimmed);
  else if (name == "status") StatusRule(table, trimmed);
  else if (name == "docid") DocumentRule(table, trimmed);
  else if (name == "type") TypeRule(table, trimmed);
  return {};
}

void StampFieldChange(DATA4* table, std::string_view field) {
  const std::string name = user_text::ToLower(field);
  const int part = GetFieldSecureType(name.c_str());
  if (part != kSecureCreation && part != kSecureAssigning) return;
  // One timestamp feeds both fields, so kxdater or kxdated always equals modifiedon.
  const std::string now = NowStoredText();
  SetIssueFieldText(table, part == kSecureAssigning ? "kxdater" : "kxdated", now);
  SetIssueFieldText(table, "modifiedon", now);
}

}  // namespace grid_rules
