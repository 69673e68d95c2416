#pragma once
// The registry of CodeBase rowsets per database environment: one list per
// environment, newest first. The registry is process-wide and guarded by one
// lock, held only while a rowset is added, removed or the lists are read.

#include <vector>

struct CODE4;

namespace CodeBaseRowset {

class Rowset;

class CRowsetList {
 public:
  // Adds a rowset at the head of its environment's list.
  static void Add(CODE4* environment, Rowset* rowset);
  // Removes a rowset; an environment whose list becomes empty is forgotten.
  static void Remove(CODE4* environment, Rowset* rowset);
  // A copy of an environment's list, newest first (empty when it has none).
  static std::vector<Rowset*> Of(CODE4* environment);
};

}  // namespace CodeBaseRowset
