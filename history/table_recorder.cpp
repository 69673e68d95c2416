#include "history/table_recorder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "history/history_carry.h"
#include "history/history_table.h"
#include "xbase/codebase/codebase.h"

namespace history {

namespace {

std::map<std::string, IssueFields> ReadAll(DATA4* issues) {
  std::map<std::string, IssueFields> all;
  if (!issues) return all;
  const auto saved = d4save_state(issues);
  d4tag_select(issues, nullptr);
  {
    xbase::ReadBatch read(issues);
    const long count = d4reccount(issues);
    for (long record = 1; record <= count; ++record) {
      if (d4go(issues, record) != 0 || d4deleted(issues)) continue;
      IssueFields fields = ReadIssueFields(issues);
      const std::string guid = fields["kxguid"];
      if (!guid.empty()) all[guid] = std::move(fields);
    }
  }
  d4restore_state(issues, saved);
  error4set(d4code(issues), 0);
  return all;
}

std::string Value(const IssueFields& fields, const char* name) {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

// The live record `record` of `issues` (a handle nobody else moves);
// nothing when it is deleted or cannot be read.
IssueFields ReadRecord(DATA4* issues, long record) {
  if (d4go(issues, record) != 0 || d4deleted(issues)) return {};
  return ReadIssueFields(issues);
}

// Opens a handle of its own on the issue table, leaving the environment's
// error as it was; null when the table is missing or cannot be opened.
DATA4* OpenOwn(CODE4* code, const std::string& issueTable) {
  std::error_code ignored;
  if (!code || issueTable.empty() || !std::filesystem::exists(issueTable, ignored)) return nullptr;
  const int savedError = code->errorCode;
  const std::string savedText = code->errorText;
  DATA4* issues = d4open(code, issueTable.c_str());
  code->errorCode = savedError;
  code->errorText = savedText;
  return issues;
}

// The entries of the change from `before` to `after` (both by kxguid): the
// issues changed or added in kxguid order, then the ones gone. The pictures
// of `before` that go with entries are moved into the result.
std::pair<std::vector<Entry>, std::vector<IssueFields>> EntriesOf(
    std::map<std::string, IssueFields>& before, const std::map<std::string, IssueFields>& after,
    const std::string& action, const std::string& who, const std::string& now) {
  std::vector<Entry> entries;
  std::vector<IssueFields> befores;
  for (const auto& [guid, fields] : after) {
    auto it = before.find(guid);
    const IssueFields empty;
    const IssueFields& was = it == before.end() ? empty : it->second;
    std::vector<FieldChange> changes = FieldChanges(was, fields);
    if (changes.empty()) continue;
    Entry entry;
    entry.at = now;
    entry.user = who;
    entry.kxguid = guid;
    entry.number = Value(fields, "id");
    entry.action = it == before.end() ? kActionNew : action;
    if (it == before.end()) entry.note = action;
    entry.changes = std::move(changes);
    entries.push_back(std::move(entry));
    if (it != before.end()) befores.push_back(std::move(it->second));  // not looked at again
  }
  for (auto& [guid, fields] : before) {
    if (after.count(guid)) continue;
    Entry entry;
    entry.at = now;
    entry.user = who;
    entry.kxguid = guid;
    entry.number = Value(fields, "id");
    entry.action = kActionDelete;
    entry.note = action;
    entries.push_back(std::move(entry));
    befores.push_back(std::move(fields));
  }
  return {std::move(entries), std::move(befores)};
}

}  // namespace

std::string LoginUser() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "user";
}

TableRecorder::TableRecorder(CODE4* code, const std::string& issueTable)
    : code_(code), issues_(OpenOwn(code, issueTable)), owned_(issues_ != nullptr) {
  before_ = ReadAll(issues_);
}

TableRecorder::TableRecorder(DATA4* issues, NamedRecords)
    : code_(issues ? d4code(issues) : nullptr),
      issues_(issues ? OpenOwn(code_, d4file_name(issues)) : nullptr),
      owned_(issues_ != nullptr),
      named_(true) {
  if (issues_) d4tag_select(issues_, nullptr);
}

TableRecorder::TableRecorder(CODE4* code, const std::string& issueTable, NamedRecords)
    : code_(code), issues_(OpenOwn(code, issueTable)), owned_(issues_ != nullptr), named_(true) {
  if (issues_) d4tag_select(issues_, nullptr);
}

void TableRecorder::Before(long record) {
  if (!named_ || !issues_ || record <= 0 || records_.count(record)) return;
  IssueFields fields = ReadRecord(issues_, record);
  error4set(code_, 0);
  records_.emplace(record, std::move(fields));
}

void TableRecorder::Added(long record) {
  if (!named_ || !issues_ || record <= 0) return;
  records_.emplace(record, std::nullopt);
}

void TableRecorder::Written(DATA4* writer) {
  if (!named_ || !issues_ || !writer) return;
  IssueFields fields = ReadIssueFields(writer);
  const std::string guid = Value(fields, "kxguid");
  if (guid.empty()) return;
  // The record's first picture, when Before named it: an issue written
  // twice keeps the picture from before the first write, and one appended
  // here stays new.
  if (auto it = records_.find(d4recno(writer)); it != records_.end()) {
    if (it->second && !heldAfter_.count(guid)) heldBefore_.emplace(guid, std::move(*it->second));
    records_.erase(it);
  }
  heldAfter_[guid] = std::move(fields);
}

std::string TableRecorder::Flush(const std::string& action, const std::string& user) {
  if (heldAfter_.empty()) return {};
  if (at_.empty()) at_ = NowUtcText();
  auto [entries, befores] = EntriesOf(heldBefore_, heldAfter_, action, user.empty() ? LoginUser() : user, at_);
  heldBefore_.clear();
  heldAfter_.clear();
  return AppendEntries(issues_, std::move(entries), befores);
}

TableRecorder::TableRecorder(DATA4* issues) : code_(issues ? d4code(issues) : nullptr), issues_(issues) {
  before_ = ReadAll(issues_);
}

TableRecorder::~TableRecorder() {
  if (owned_ && issues_) d4close(issues_);
}

std::string TableRecorder::Finish(const std::string& action, const std::string& user, const std::string& carryFrom) {
  if (!issues_) return {};
  const std::string who = user.empty() ? LoginUser() : user;
  std::string failed = named_ ? FinishNamed(action, who) : std::string();
  if (!named_) {
    auto [entries, befores] = EntriesOf(before_, ReadAll(issues_), action, who, NowUtcText());
    failed = AppendEntries(issues_, std::move(entries), befores);
  }
  if (failed.empty() && !carryFrom.empty()) failed = CarryEntries(code_, carryFrom, issues_, who);
  return failed;
}

std::string TableRecorder::FinishNamed(const std::string& action, const std::string& who) {
  // What Written holds joins the records named, so that all of them are
  // appended in one kxguid order.
  std::map<std::string, IssueFields> before = std::move(heldBefore_);
  std::map<std::string, IssueFields> after = std::move(heldAfter_);
  heldBefore_.clear();
  heldAfter_.clear();
  {
    // The named records only, in record order, under one read lock.
    xbase::ReadBatch read(issues_);
    for (auto& [record, was] : records_) {
      if (was) {
        const std::string guid = Value(*was, "kxguid");
        if (!guid.empty()) before.emplace(guid, std::move(*was));
      }
      IssueFields now = ReadRecord(issues_, record);
      const std::string guid = Value(now, "kxguid");
      if (!guid.empty()) after[guid] = std::move(now);
    }
  }
  error4set(code_, 0);
  records_.clear();
  if (at_.empty()) at_ = NowUtcText();
  auto [entries, befores] = EntriesOf(before, after, action, who, at_);
  before.clear();
  after.clear();
  return AppendEntries(issues_, std::move(entries), befores);
}

std::string CarryEntries(CODE4* code, const std::string& fromIssueTable, DATA4* to, const std::string& user) {
  if (!code || !to) return {};
  std::vector<StoredEntry> theirs;
  std::string error;
  const std::string fromPath = HistoryPathFor(fromIssueTable);
  // Only entries that may be carried are read whole (history_carry.h);
  // hashes of entries carried here before are passed over.
  const auto held = [&](std::set<std::string>& hashes, std::string& why) {
    return ReadCarriedHashes(code, HistoryPathFor(d4file_name(to)), hashes, why);
  };
  if (!ReadEntriesToCarry(code, fromPath, held, theirs, error)) return error;
  if (theirs.empty()) return {};
  std::vector<Entry> carried;
  for (const StoredEntry& stored : theirs) {
    if (!stored.readable || stored.deleted) continue;
    const Entry& entry = stored.entry;
    // What reached that file from elsewhere (carried entries, a copy's or a
    // sync's own records of the issues it brought) is not its own story.
    if (!entry.origin.empty() || entry.action == kActionBaseline || entry.action == kActionBreak ||
        entry.action == "sync" || entry.note == "sync" || entry.note == "copy")
      continue;
    Entry copy = entry;
    copy.origin = fromPath;
    copy.originSeq = entry.seq;
    copy.originHash = stored.hash;
    if (copy.user.empty()) copy.user = user;
    carried.push_back(std::move(copy));
  }
  return AppendEntries(to, std::move(carried));
}

}  // namespace history
