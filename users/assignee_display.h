#pragma once
// How an assignee id is shown in the user columns and the assignee lists.

#include <string>

// The text shown for an assignee id:
// - the name of the entry with that id (without regard to case) in the
//   process-wide user map, when there is a map and the id is in it;
// - for a group id ("~*~|" + number) not in the map, the rest of the id,
//   trimmed, followed by " (Group)";
// - else the alternate long name of the trimmed, upper-cased id, when the host
//   gave one;
// - else the id itself.
std::string GetAssigneeDisplayName(const std::string& id);
