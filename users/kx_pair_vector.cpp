/*
 * Stores pairs in insertion order and finds keys by a linear scan from the front, so with
 * duplicate keys Lookup and Remove act only on the earliest pair.
 */
#include "users/kx_pair_vector.h"

#include "users/user_text.h"

long KXPairVector::Add(const std::string& key, const std::string& value) {
  pairs_.emplace_back(key, value);
  return Count();
}

long KXPairVector::Find(const std::string& key) const {
  for (size_t i = 0; i < pairs_.size(); ++i) {
    const std::string& k = pairs_[i].first;
    // noCase_ is fixed at construction, so every call compares keys the same way.
    if (noCase_ ? user_text::EqualsNoCase(k, key) : k == key) return static_cast<long>(i);
  }
  return -1;
}

int KXPairVector::Lookup(const std::string& key, std::string& value) const {
  const long index = Find(key);
  if (index < 0) return 0;
  value = pairs_[index].second;
  return 1;
}

int KXPairVector::Remove(const std::string& key) {
  const long index = Find(key);
  if (index < 0) return 0;
  pairs_.erase(pairs_.begin() + index);
  return 1;
}
