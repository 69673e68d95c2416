#pragma once
// The two functions that view filters call besides the engine's own:
//   isassigned(id, field[, 0])  the field designates the user `id`;
//   ISSUETYPE(id)               the issue has the type `id`, alone or among several.
// They are registered into an environment's function registry so that every
// filter a view or the filter editor makes can run against an issue table.

#include <functional>
#include <string_view>

#include "xbase/expr/expression.h"

namespace custom {

// Whether the user belongs to the group with that number.
using GroupMembership = std::function<bool(std::string_view userId, std::string_view groupNumber)>;

// isassigned: true when `fieldValue` (trimmed, ignoring case) is `userId`, or
// a group ("~*~|" + number) that the user belongs to, or, when
// `everyoneCounts` (the two-argument form), the Everyone id.
bool IsAssignedTo(std::string_view userId, std::string_view fieldValue, bool everyoneCounts,
                  const GroupMembership& membership);

// ISSUETYPE: true when `typeField` (trimmed) is `id` ignoring case, or when it
// is "--" and the "tasks/types" list of `exinfo` holds `id`.
bool IssueHasType(std::string_view id, std::string_view typeField, std::string_view exinfo);

// Registers isassigned and ISSUETYPE, answering group questions with `membership`.
void RegisterIssueFilterFunctions(xbase::FunctionRegistry& registry, GroupMembership membership);

// Registers both with group questions answered by the task manager's user
// list at the time of each evaluation (no list: no group matches).
void RegisterIssueFilterFunctions(xbase::FunctionRegistry& registry);

// Registers both (as above) unless the registry already has isassigned.
void EnsureIssueFilterFunctions(xbase::FunctionRegistry& registry);

// The group membership of the task manager's user list: the user is found in
// the list ignoring case and asked about with the list's own spelling.
bool IsUserInGroupOfUserList(std::string_view userId, std::string_view groupNumber);

}  // namespace custom
