/*
 * Maps the stored codes of issue fields to their display texts and event numbers. Status and
 * priority codes are trimmed, then looked up in the header's fixed tables. Type ids are looked up
 * in the host frame's shared views block, and user ids through the host frame. The lists of field
 * names are fixed.
 */
#include "store/issue_codes.h"

#include <array>
#include <cctype>

#include "host/main_frame.h"
#include "host/settings_collection.h"
#include "store/text_trim.h"
#include "store/type_catalogue.h"

namespace {

// ASCII comparison without regard to case; texts of different lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

using text::Trim;

// Index of a one-character status code in kIssueStatuses, or -1.
int StatusIndex(std::string_view code) {
  code = Trim(code);
  if (code.size() != 1) return -1;
  // Status codes are letters, so the code is upper-cased; FindPriority below compares its digit
  // codes as they are.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
  for (std::size_t i = 0; i < kIssueStatuses.size(); ++i) {
    if (kIssueStatuses[i].code[0] == c) return static_cast<int>(i);
  }
  return -1;
}

const IssuePriorityCode* FindPriority(std::string_view code) {
  code = Trim(code);
  if (code.size() != 1) return nullptr;
  for (const auto& p : kIssuePriorities) {
    if (p.code[0] == code[0]) return &p;
  }
  return nullptr;
}

}  // namespace

std::string GetStatusStringFromStatusCode(std::string_view code, std::string_view context) {
  const int index = StatusIndex(code);
  if (index < 0) return {};
  // Any "<>" in the context selects the negated text: code "c" with context "status<>'C'" gives
  // "Not Completed".
  const bool negated = context.find("<>") != std::string_view::npos;
  const IssueStatusCode& status = kIssueStatuses[static_cast<std::size_t>(index)];
  return negated ? status.negatedText : status.text;
}

std::string GetPriorityStringFromPriorityCode(std::string_view code) {
  const IssuePriorityCode* p = FindPriority(code);
  return p ? p->text : "";
}

// The status's position in kIssueStatuses; for example, "W" gives 2.
int GetStatusEventNumber(std::string_view code) { return StatusIndex(code); }

int GetPriorityEventNumber(std::string_view code) {
  const IssuePriorityCode* p = FindPriority(code);
  return p ? p->eventNumber : -1;
}

std::string GetTypeStringFromTypeCode(std::string_view code) {
  host::CProcessDockFrame* frame = host::GetHostFrame();
  if (!frame) return {};
  platform::XmlDocument block = frame->GetSharedViewsBlock();
  if (!block) return {};
  host::CXMLValueCollection types;
  types.SetDocument(block);
  // The type's element is found by id, and its name is read at that element's path followed by
  // "/name".
  const std::string element = FindIssueTypeElement(types, code);
  return element.empty() ? std::string() : types.GetValue(element + "/name");
}

int GetUserFullName(const std::string& id, std::string& storedId, std::string& name) {
  if (id == kEveryoneUserId || id == kAddNewUserId) {
    storedId = kEveryoneUserId;
    name = "Everyone";
  } else if (id == kNoneUserId) {
    storedId = kNoneUserId;
    name = "None";
  } else {
    storedId = id;
    name.clear();
    // "SUP" in any case skips the host lookup and so shows as itself.
    if (!EqualNoCase(id, "SUP")) {
      if (host::CProcessDockFrame* frame = host::GetHostFrame()) name = frame->GetUserDisplayName(id);
    }
    // An id the host does not know, or a missing host frame, shows as the id itself.
    if (name.empty()) name = id;
  }
  return 1;
}

int GetIssueFields(std::vector<std::string>& list) {
  list = {"Document",     "Type",         "Subject",     "Description",  "Resolution",
          "Priority",     "Created By",   "Assigned To", "Created On",   "Modified On",
          "Start On",     "Due On",       "Reminder",    "Completed By", "Completed On",
          "Cleared By",   "Cleared On",   "Roll Forward", "Retain on Cleanup", "Status",
          "Percent Complete", "Cleared",  "Resolution Modified On", "Description Modified On"};
  return 1;
}

const std::vector<std::string>& IssueFieldNames() {
  // Built once, on the first call, and kept in the same order as the display names of
  // GetIssueFields, index for index.
  static const std::vector<std::string> kNames{
      "docid",     "type",       "subject", "desc",    "resolution", "priority", "createdby", "assignedto",
      "createdon", "modifiedon", "starton", "dueon",   "reminder",   "completeby", "completeon", "clearedby",
      "clearedon", "roll",       "archive", "status",  "percent",    "cleared",  "kxdater",   "kxdated"};
  return kNames;
}
