/*
 * Turns a Show Columns command id into the field it toggles by indexing one of two contiguous
 * tables with the id minus the table's base. For example, 57384 gives index 7, "subject", and
 * 57407 gives index 2 of the second table, "clearedby". Ids 57402–57404 and any id outside both
 * tables give an empty name.
 */
#include "window/task_command_ids.h"

#include <array>

namespace task_commands {
namespace {

constexpr unsigned kFirstColumnId = 57377;
constexpr std::array<const char*, 25> kFirstColumns = {
    "kxguid",     "fileid",    "docid",   "objectid",   "objecttype", "field",   "type",
    "subject",    "desc",      "resolution", "priority", "createdby", "assignedto", "createdon",
    "modifiedon", "starton",   "dueon",   "reminder",   "completeon", "clearedon", "roll",
    "archive",    "status",    "percent", "cleared"};
constexpr unsigned kSecondColumnId = 57405;
constexpr std::array<const char*, 5> kSecondColumns = {"kxdated", "kxdater", "clearedby", "completeby", "id"};

}  // namespace

const char* ShowColumnField(unsigned id) {
  // The strict upper bound makes 57401 (index 24, "cleared") the last id of the first table.
  if (id >= kFirstColumnId && id < kFirstColumnId + kFirstColumns.size()) return kFirstColumns[id - kFirstColumnId];
  if (id >= kSecondColumnId && id < kSecondColumnId + kSecondColumns.size())
    return kSecondColumns[id - kSecondColumnId];
  return "";
}

}  // namespace task_commands
