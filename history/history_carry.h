#pragma once
// What a sync or copy needs from two histories to carry one file's entries
// into the other, read without parsing every entry: the short fields each
// history record repeats (`action`, `origin`, `hash`) tell which records can
// matter, and only those entries' texts are read and parsed. A long history
// is mostly baselines and entries carried before, which are passed over
// this way.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "history/history_table.h"

struct CODE4;

namespace history {

// The hashes that the history at `path` names as the origin of entries
// carried there (`originHash`). False with `error` set when the table cannot
// be opened (a missing table holds none).
bool ReadCarriedHashes(CODE4* code, const std::string& path, std::set<std::string>& held, std::string& error);

// The entries of the history at `path` that may be carried elsewhere: every
// readable, live record whose stored action is not a baseline, a break or a
// sync's own, that was not itself carried there (no origin), and whose hash
// is not among those `held` gives; in record order. `held` is asked only
// when there is such a record (it returns false with `error` set when it
// fails). False with `error` set when the table cannot be opened or read.
using HeldHashes = std::function<bool(std::set<std::string>& held, std::string& error)>;
bool ReadEntriesToCarry(CODE4* code, const std::string& path, const HeldHashes& held,
                        std::vector<StoredEntry>& entries, std::string& error);

}  // namespace history
