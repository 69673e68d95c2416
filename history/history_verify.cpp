#include "history/history_verify.h"

#include <map>
#include <set>

#include "xbase/codebase/codebase.h"

namespace history {

namespace {

std::string Quoted(const std::string& text) {
  constexpr std::size_t kShown = 60;
  std::string shown = text.size() > kShown ? text.substr(0, kShown) + "..." : text;
  return "\"" + shown + "\"";
}

std::string Where(const StoredEntry& stored) {
  const std::string record = "record " + std::to_string(stored.record);
  if (!stored.readable) return "the entry at " + record;
  return "entry " + std::to_string(stored.entry.seq) + " (" + record + ")";
}

// An issue as its history says it is.
struct Replayed {
  std::string number;
  std::map<std::string, std::string> fields;
  bool complete = false;  // every field is known (a new issue or a baseline)
  bool deleted = false;
  std::set<std::string> reported;  // fields already named as changed outside
};

std::string IssueName(const std::string& number, const std::string& guid) {
  return "issue " + (number.empty() ? guid : number);
}

}  // namespace

std::vector<std::string> CheckChain(const std::vector<StoredEntry>& entries, std::string& head) {
  std::vector<std::string> problems;
  bool segmentBroken = false;
  std::string prev;
  long expectedSeq = 1;
  head.clear();
  std::multiset<long> present;  // the sequence numbers of readable entries, for telling a move from a gap
  for (const StoredEntry& stored : entries)
    if (stored.readable) present.insert(stored.entry.seq);
  for (const StoredEntry& stored : entries) {
    std::string fault;
    const bool startsSegment = stored.readable && stored.entry.action == kActionBreak;
    if (startsSegment) {
      problems.push_back(Where(stored) + " starts a new chain segment: " + stored.entry.note);
      segmentBroken = false;
      prev = stored.entry.prev;
      expectedSeq = stored.entry.seq;
    }
    if (stored.deleted) {
      fault = Where(stored) + " is marked deleted";
    } else if (!stored.readable) {
      fault = Where(stored) + " cannot be read";
    } else if (Sha256Hex(stored.text) != stored.hash) {
      fault = Where(stored) + " was changed: it does not match its hash";
    } else if (stored.entry.seq != expectedSeq && present.count(expectedSeq)) {
      fault = Where(stored) + " is out of order: entry " + std::to_string(expectedSeq) + " belongs here";
    } else if (stored.entry.seq > expectedSeq) {
      fault = "entry " + std::to_string(expectedSeq) + " is missing (record " + std::to_string(stored.record) +
              " holds entry " + std::to_string(stored.entry.seq) + ")";
    } else if (stored.entry.seq != expectedSeq || stored.entry.prev != prev) {
      fault = Where(stored) + " is out of order: it does not follow entry " + std::to_string(expectedSeq - 1);
    }
    if (!fault.empty() && !segmentBroken) {
      problems.push_back(fault);
      segmentBroken = true;
    }
    prev = stored.hash;
    expectedSeq = (stored.readable ? stored.entry.seq : expectedSeq) + 1;
  }
  if (!entries.empty()) head = entries.back().hash;
  return problems;
}

std::string HistorySeal(DATA4* issues, bool& whole) {
  whole = false;
  if (!issues) return {};
  std::vector<StoredEntry> entries;
  std::string error;
  if (!ReadHistory(d4code(issues), HistoryPathFor(d4file_name(issues)), entries, error)) return {};
  std::string head;
  whole = CheckChain(entries, head).empty();
  return head;
}

VerifyReport VerifyHistory(DATA4* issues) {
  VerifyReport report;
  if (!issues) return report;
  CODE4* code = d4code(issues);
  const std::string path = HistoryPathFor(d4file_name(issues));
  std::vector<StoredEntry> entries;
  std::string error;
  if (!ReadHistory(code, path, entries, error)) {
    report.exists = true;
    report.chain.push_back(error);
    return report;
  }
  report.exists = !entries.empty();
  report.entries = static_cast<long>(entries.size());
  report.chain = CheckChain(entries, report.head);

  // The replay: entries carried from another file tell that file's story and
  // are left out; so are breaks.
  std::map<std::string, Replayed> replayed;
  std::vector<std::string> order;
  for (const StoredEntry& stored : entries) {
    if (!stored.readable || stored.deleted) continue;
    const Entry& entry = stored.entry;
    if (!entry.origin.empty() || entry.action == kActionBreak || entry.kxguid.empty()) continue;
    auto [it, added] = replayed.try_emplace(entry.kxguid);
    if (added) order.push_back(entry.kxguid);
    Replayed& issue = it->second;
    if (!entry.number.empty()) issue.number = entry.number;
    if (entry.action == kActionNew || entry.action == kActionBaseline) {
      issue.fields.clear();
      issue.complete = true;
      issue.deleted = false;
    }
    if (entry.action == kActionDelete) {
      issue.deleted = true;
      continue;
    }
    if (entry.action == kActionRestore) issue.deleted = false;
    for (const FieldChange& change : entry.changes) {
      auto known = issue.fields.find(change.field);
      const bool knows = known != issue.fields.end() || issue.complete;
      const std::string was = known != issue.fields.end() ? known->second : std::string();
      if (knows && was != change.StoredBefore() && entry.action != kActionNew && entry.action != kActionBaseline &&
          issue.reported.insert(change.field).second) {
        report.issues.push_back(IssueName(issue.number, entry.kxguid) + ": " + change.field +
                                " was changed outside the module before entry " + std::to_string(entry.seq) +
                                " (its history says " + Quoted(was) + ", the entry found " +
                                Quoted(change.StoredBefore()) + ")");
      }
      issue.fields[change.field] = change.StoredAfter();
    }
  }

  // The issues as the table holds them.
  const auto saved = d4save_state(issues);
  d4tag_select(issues, nullptr);
  std::set<std::string> seen;
  {
    xbase::ReadBatch read(issues);
    const long count = d4reccount(issues);
    for (long record = 1; record <= count; ++record) {
      if (d4go(issues, record) != 0) continue;
      const IssueFields fields = ReadIssueFields(issues);
      auto guidIt = fields.find("kxguid");
      if (guidIt == fields.end()) continue;
      const std::string& guid = guidIt->second;
      auto numberIt = fields.find("id");
      const std::string number = numberIt == fields.end() ? std::string() : numberIt->second;
      const bool deleted = d4deleted(issues) != 0;
      seen.insert(guid);
      auto it = replayed.find(guid);
      if (it == replayed.end()) {
        if (!deleted && report.exists)
          report.issues.push_back(IssueName(number, guid) + ": not in the history (added outside the module)");
        continue;
      }
      Replayed& issue = it->second;
      if (deleted != issue.deleted) {
        report.issues.push_back(IssueName(number, guid) + (deleted ? ": deleted outside the module"
                                                                    : ": its history says it was deleted, but the table holds it"));
        continue;
      }
      if (deleted) continue;
      std::set<std::string> names;
      for (const auto& [name, value] : fields) names.insert(name);
      for (const auto& [name, value] : issue.fields) names.insert(name);
      for (const std::string& name : names) {
        if (issue.reported.count(name)) continue;
        auto known = issue.fields.find(name);
        if (known == issue.fields.end() && !issue.complete) continue;
        const std::string expected = known == issue.fields.end() ? std::string() : known->second;
        auto stored = fields.find(name);
        const std::string actual = stored == fields.end() ? std::string() : stored->second;
        if (expected == actual) continue;
        report.issues.push_back(IssueName(number, guid) + ": " + name + " is " + Quoted(actual) +
                                " in the table but " + Quoted(expected) + " in its history (changed outside the module)");
      }
    }
  }
  d4restore_state(issues, saved);
  for (const std::string& guid : order) {
    const Replayed& issue = replayed[guid];
    if (!seen.count(guid) && !issue.deleted)
      report.issues.push_back(IssueName(issue.number, guid) + ": in the history but not in the table (removed outside the module)");
  }
  error4set(code, 0);
  return report;
}

}  // namespace history
