#pragma once
// The check of a client file's history: that its chain is whole, and that
// replaying each issue's entries gives the issue as the issue table holds it.

#include <string>
#include <vector>

#include "history/history_table.h"

struct DATA4;

namespace history {

struct VerifyReport {
  long entries = 0;
  bool exists = false;          // the history table is there
  std::vector<std::string> chain;   // the first broken link of each chain segment
  std::vector<std::string> issues;  // issues changed outside the module
  std::string head;             // the hash of the last entry (the seal)
  bool Clean() const { return chain.empty() && issues.empty(); }
};

// Checks the history of the client file whose issue table is `issues`.
VerifyReport VerifyHistory(DATA4* issues);

// The chain's head hash (the seal) of the client file whose issue table is
// `issues`, read without the replay: "" when there is no history yet;
// `whole` tells whether every link of the chain holds.
std::string HistorySeal(DATA4* issues, bool& whole);

// The problems of a chain of stored entries, one per segment (the first
// broken link in each); `head` gets the last entry's hash.
std::vector<std::string> CheckChain(const std::vector<StoredEntry>& entries, std::string& head);

}  // namespace history
