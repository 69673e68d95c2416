#pragma once
// The codes of an issue record and their display texts: status, priority,
// issue type names, reserved assignee ids and user names, and the display
// names of the issue fields.

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Reserved assignee ids.
inline constexpr const char* kEveryoneUserId = "AERq8FuI0H2LWHLNo6P8yi";  // the group Everyone
inline constexpr const char* kNoneUserId = "EVqnEUD7E2pPP3LnKPw4eF";      // nobody
inline constexpr const char* kAddNewUserId = "IonYprn96aNMMlHScjNSqh";    // "Add new user..." entry

// The issue statuses in the order every status list shows them: the code
// stored in the status field, the text, and the text of its negation (what a
// view filter "status<>code" reads as). A status's event number is its
// position here.
struct IssueStatusCode {
  const char* code;
  const char* text;
  const char* negatedText;
};
inline constexpr std::array<IssueStatusCode, 5> kIssueStatuses{{
    {"N", "Not Started", "Started"},
    {"I", "In Progress", "Not In Progress"},
    {"W", "Waiting On Someone", "Not Waiting On Someone"},
    {"D", "Deferred", "Not Deferred"},
    {"C", "Completed", "Not Completed"},
}};

// The issue priorities in the order every priority list shows them (lowest
// first): the code stored in the priority field, the text, and the number the
// event scripts receive.
struct IssuePriorityCode {
  const char* code;
  const char* text;
  int eventNumber;
};
inline constexpr std::array<IssuePriorityCode, 3> kIssuePriorities{{
    {"2", "Low", 0},
    {"1", "Normal", 1},
    {"0", "High", 2},
}};

// The status text of a code ("N", "I", "W", "D", "C", any case). When
// `context` contains "<>" the negated text ("Started", "Not In Progress" ...)
// is given. "" for an unknown code.
std::string GetStatusStringFromStatusCode(std::string_view code, std::string_view context = {});
// "High" (0), "Normal" (1), "Low" (2); "" for an unknown code.
std::string GetPriorityStringFromPriorityCode(std::string_view code);
// The number the event scripts receive for a status code (N 0 ... C 4) and a
// priority code (0 High: 2, 1 Normal: 1, 2 Low: 0); -1 for an unknown code.
int GetStatusEventNumber(std::string_view code);
int GetPriorityEventNumber(std::string_view code);

// The name of the issue type with this id (any case) in the host's shared
// views block; "" when the host frame or the block is not there or no type
// has the id.
std::string GetTypeStringFromTypeCode(std::string_view code);

// Resolves an assignee or user id: `storedId` receives the id to store and
// `name` the name to show. Reserved ids give "Everyone" / "None" (the
// "Add new user..." id stores as Everyone); "SUP" shows as itself; any other
// id shows the host's name for it, or the id itself when the host has none.
// Returns 1.
int GetUserFullName(const std::string& id, std::string& storedId, std::string& name);

// Clears `list` and fills it with the display names of the user-visible
// issue fields ("Document", "Type", ...), in the order of IssueFieldNames().
// Returns 1.
int GetIssueFields(std::vector<std::string>& list);
// The table field behind each display name of GetIssueFields, in the same order.
const std::vector<std::string>& IssueFieldNames();
