/*
 * Caches field handles by name for one table. The inline Find first tries the entry after the last
 * hit; FindElsewhere falls back to the name map, then to the table's own lookup.
 */
#include "store/field_handle_cache.h"

#include <cstring>

#include "xbase/codebase/codebase.h"

namespace CodeBaseRowset {
namespace {

CachedField LookUp(DATA4* table, std::string_view name) {
  char buffer[64];
  // d4field needs a NUL-terminated name; a name of 64 bytes or more gets a null field with no
  // lookup.
  if (name.size() >= sizeof buffer) return {};  // longer than any field name
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  FIELD4* field = d4field(table, buffer);
  return {field, field ? f4type(field) : '\0'};
}

}  // namespace

CachedField FieldHandleCache::FindElsewhere(DATA4* table, std::string_view name) {
  if (!table || name.empty()) return {};
  if (table != table_) {
    Clear();
    table_ = table;
  }
  if (auto it = byName_.find(name); it != byName_.end()) {
    // So the inline path next tries the entry that follows.
    next_ = it->second + 1;
    return entries_[it->second].field;
  }
  const CachedField field = LookUp(table, name);
  if (entries_.size() < kMaxEntries) {
    byName_.emplace(std::string(name), entries_.size());
    entries_.push_back(Entry{std::string(name), field});
    next_ = entries_.size();
  }
  return field;
}

void FieldHandleCache::Clear() {
  table_ = nullptr;
  entries_.clear();
  byName_.clear();
  next_ = 0;
}

}  // namespace CodeBaseRowset
