/*
 * Keeps a process-wide map from environment to its rowsets under one mutex; Add and Remove change
 * the lists, and Of returns a copy so callers can walk it after the lock is released.
 */
#include "store/rowset_list.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>

namespace CodeBaseRowset {
namespace {

struct Registry {
  std::mutex lock;
  std::map<CODE4*, std::list<Rowset*>> lists;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void CRowsetList::Add(CODE4* environment, Rowset* rowset) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.lists[environment].push_front(rowset);
}

void CRowsetList::Remove(CODE4* environment, Rowset* rowset) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.lists.find(environment);
  if (it == r.lists.end()) return;
  // list::remove drops every entry equal to the pointer, so a rowset added twice is gone after one
  // call.
  it->second.remove(rowset);
  if (it->second.empty()) r.lists.erase(it);
}

std::vector<Rowset*> CRowsetList::Of(CODE4* environment) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.lists.find(environment);
  if (it == r.lists.end()) return {};
  return {it->second.begin(), it->second.end()};
}

}  // namespace CodeBaseRowset
