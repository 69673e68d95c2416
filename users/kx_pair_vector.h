#pragma once
// An ordered list of (key, value) text pairs for the host. Whether keys
// compare with or without regard to case is fixed when the list is made.

#include <string>
#include <utility>
#include <vector>

class KXPairVector {
 public:
  // Non-zero `noCase`: keys compare without regard to case; zero: exactly.
  explicit KXPairVector(int noCase = 0) : noCase_(noCase != 0) {}
  KXPairVector(const KXPairVector&) = default;
  KXPairVector& operator=(const KXPairVector&) = default;

  // Appends the pair (duplicates allowed); returns the new count.
  long Add(const std::string& key, const std::string& value);
  // 1 and the value of the first pair with a matching key, else 0 and `value` unchanged.
  int Lookup(const std::string& key, std::string& value) const;
  // Removes the first pair with a matching key; 1 when one was removed, else 0.
  int Remove(const std::string& key);
  long Count() const { return static_cast<long>(pairs_.size()); }
  void RemoveAll() { pairs_.clear(); }

 private:
  // Index of the first pair whose key matches, or -1.
  long Find(const std::string& key) const;

  bool noCase_;
  std::vector<std::pair<std::string, std::string>> pairs_;
};
