/*
 * Maps command ids to targets as a list of id ranges, a single id being a range of one. Find scans
 * from the newest entry back, so a later registration overrides an earlier one wherever their ids
 * overlap.
 */
#include "grid/commands.h"

#include <algorithm>

namespace grid {

void CommandMap::Register(CommandTarget* target, const std::vector<unsigned>& ids) {
  for (unsigned id : ids) entries_.push_back({target, id, id});
}

void CommandMap::RegisterRange(CommandTarget* target, unsigned first, unsigned last) {
  entries_.push_back({target, first, last});
}

void CommandMap::Unregister(CommandTarget* target) {
  // Removes every entry of the target, both single ids and ranges.
  std::erase_if(entries_, [&](const Entry& e) { return e.target == target; });
}

CommandTarget* CommandMap::Find(unsigned id) const {
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
    if (id >= e->first && id <= e->last) return e->target;
  return nullptr;
}

}  // namespace grid
