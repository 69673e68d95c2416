#include "history/table_recorder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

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

}  // namespace

std::string LoginUser() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "user";
}

TableRecorder::TableRecorder(CODE4* code, const std::string& issueTable) : code_(code) {
  std::error_code ignored;
  if (!code || issueTable.empty() || !std::filesystem::exists(issueTable, ignored)) return;
  const int savedError = code->errorCode;
  const std::string savedText = code->errorText;
  issues_ = d4open(code, issueTable.c_str());
  owned_ = issues_ != nullptr;
  code->errorCode = savedError;
  code->errorText = savedText;
  before_ = ReadAll(issues_);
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
  const std::map<std::string, IssueFields> after = ReadAll(issues_);
  std::vector<Entry> entries;
  std::vector<IssueFields> befores;
  const std::string now = NowUtcText();
  for (const auto& [guid, fields] : after) {
    auto it = before_.find(guid);
    const IssueFields empty;
    const IssueFields& was = it == before_.end() ? empty : it->second;
    std::vector<FieldChange> changes = FieldChanges(was, fields);
    if (changes.empty()) continue;
    Entry entry;
    entry.at = now;
    entry.user = who;
    entry.kxguid = guid;
    entry.number = Value(fields, "id");
    entry.action = it == before_.end() ? kActionNew : action;
    if (it == before_.end()) entry.note = action;
    entry.changes = std::move(changes);
    entries.push_back(std::move(entry));
    if (it != before_.end()) befores.push_back(was);
  }
  for (const auto& [guid, fields] : before_) {
    if (after.count(guid)) continue;
    Entry entry;
    entry.at = now;
    entry.user = who;
    entry.kxguid = guid;
    entry.number = Value(fields, "id");
    entry.action = kActionDelete;
    entry.note = action;
    entries.push_back(std::move(entry));
    befores.push_back(fields);
  }
  std::string failed = AppendEntries(issues_, std::move(entries), befores);
  if (failed.empty() && !carryFrom.empty()) failed = CarryEntries(code_, carryFrom, issues_, who);
  return failed;
}

std::string CarryEntries(CODE4* code, const std::string& fromIssueTable, DATA4* to, const std::string& user) {
  if (!code || !to) return {};
  std::vector<StoredEntry> theirs;
  std::vector<StoredEntry> ours;
  std::string error;
  const std::string fromPath = HistoryPathFor(fromIssueTable);
  if (!ReadHistory(code, fromPath, theirs, error)) return error;
  if (theirs.empty()) return {};
  if (!ReadHistory(code, HistoryPathFor(d4file_name(to)), ours, error)) return error;
  std::set<std::string> held;  // hashes of entries carried here before
  for (const StoredEntry& stored : ours)
    if (stored.readable && !stored.entry.originHash.empty()) held.insert(stored.entry.originHash);
  std::vector<Entry> carried;
  for (const StoredEntry& stored : theirs) {
    if (!stored.readable || stored.deleted) continue;
    const Entry& entry = stored.entry;
    // What reached that file from elsewhere (carried entries, a copy's or a
    // sync's own records of the issues it brought) is not its own story.
    if (!entry.origin.empty() || entry.action == kActionBaseline || entry.action == kActionBreak ||
        entry.action == "sync" || entry.note == "sync" || entry.note == "copy" || held.count(stored.hash))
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
