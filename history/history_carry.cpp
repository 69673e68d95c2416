#include "history/history_carry.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "xbase/codebase/codebase.h"

namespace history {
namespace {

// The text of a character field of the current record, without its blanks.
std::string Text(FIELD4* field) { return field ? f4trmstr(field) : std::string(); }

std::string TakeError(CODE4* code, const std::string& what) {
  std::string text = what + (code->errorText.empty() ? std::string() : ": " + code->errorText);
  error4set(code, 0);
  return text;
}

// Walks the history at `path` in record order under one read lock, calling
// `visit` on each record (the table standing on it). False with `error` set
// when it cannot be opened or read; a missing history has no records.
bool Walk(CODE4* code, const std::string& path, std::string& error, const std::function<void(DATA4*)>& visit) {
  std::error_code exists;
  if (!code || !std::filesystem::exists(path, exists)) return true;
  DATA4* table = d4open(code, path.c_str());
  if (!table) {
    error = TakeError(code, "the history " + path + " cannot be opened");
    return false;
  }
  d4tag_select(table, nullptr);
  bool ok = true;
  {
    xbase::ReadBatch read(table);
    const long count = d4reccount(table);
    for (long record = 1; record <= count; ++record) {
      if (d4go(table, record) != 0) {
        error = TakeError(code, "the history " + path + " cannot be read at record " + std::to_string(record));
        ok = false;
        break;
      }
      visit(table);
    }
  }
  d4close(table);
  if (ok) error4set(code, 0);
  return ok;
}

}  // namespace

bool ReadCarriedHashes(CODE4* code, const std::string& path, std::set<std::string>& held, std::string& error) {
  return Walk(code, path, error, [&](DATA4* table) {
    // Only an entry carried from elsewhere names an origin.
    if (Text(d4field(table, "origin")).empty()) return;
    FIELD4* text = d4field(table, "entry");
    if (!text) return;
    const auto entry = ParseEntryText(f4memo_str(text));
    if (entry && !entry->originHash.empty()) held.insert(entry->originHash);
  });
}

bool ReadEntriesToCarry(CODE4* code, const std::string& path, const HeldHashes& held,
                        std::vector<StoredEntry>& entries, std::string& error) {
  std::vector<std::pair<long, std::string>> candidates;  // record, hash
  const bool walked = Walk(code, path, error, [&](DATA4* table) {
    if (d4deleted(table)) return;
    const std::string action = Text(d4field(table, "action"));
    if (action == kActionBaseline || action == kActionBreak || action == "sync") return;
    if (!Text(d4field(table, "origin")).empty()) return;
    candidates.emplace_back(d4recno(table), Text(d4field(table, "hash")));
  });
  if (!walked) return false;
  if (candidates.empty()) return true;
  std::set<std::string> hashes;
  if (!held(hashes, error)) return false;
  std::size_t next = 0;
  return Walk(code, path, error, [&](DATA4* table) {
    const long record = d4recno(table);
    while (next < candidates.size() && candidates[next].first < record) ++next;
    if (next == candidates.size() || candidates[next].first != record) return;
    if (hashes.count(candidates[next].second)) return;
    StoredEntry stored;
    stored.record = record;
    stored.hash = candidates[next].second;
    FIELD4* text = d4field(table, "entry");
    stored.text = text ? f4memo_str(text) : std::string();
    auto entry = ParseEntryText(stored.text);
    if (!entry) return;
    stored.readable = true;
    stored.entry = std::move(*entry);
    entries.push_back(std::move(stored));
  });
}

}  // namespace history
