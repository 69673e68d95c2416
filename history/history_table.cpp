#include "history/history_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "history/entry_appender.h"
#include "xbase/codebase/codebase.h"

namespace history {

namespace {

namespace fs = std::filesystem;

// Closes the handle at the end of a scope.
struct Handle {
  DATA4* table = nullptr;
  ~Handle() {
    if (table) d4close(table);
  }
};

}  // namespace

std::string HistoryPathFor(const std::string& issueTablePath) {
  std::string path = issueTablePath;
  const std::string lower = [&] {
    std::string text = path;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }();
  if (lower.size() >= 6 && lower.compare(lower.size() - 6, 6, "ts.dbf") == 0) return path.substr(0, path.size() - 6) + "hi.dbf";
  return path + ".hi.dbf";
}

bool ReadHistory(CODE4* code, const std::string& path, std::vector<StoredEntry>& entries, std::string& error) {
  entries.clear();
  std::error_code exists;
  if (!fs::exists(path, exists)) return true;
  Handle history{d4open(code, path.c_str())};
  if (!history.table) {
    error = TakeError(code, "the history " + path + " cannot be opened");
    return false;
  }
  d4tag_select(history.table, nullptr);
  xbase::ReadBatch read(history.table);
  const long count = d4reccount(history.table);
  for (long record = 1; record <= count; ++record) {
    if (d4go(history.table, record) != 0) {
      error = TakeError(code, "the history " + path + " cannot be read at record " + std::to_string(record));
      return false;
    }
    entries.push_back(ReadStoredEntry(history.table));
  }
  error4set(code, 0);
  return true;
}

std::string CreateHistory(CODE4* code, const std::string& issueTablePath) {
  const std::string path = HistoryPathFor(issueTablePath);
  std::error_code exists;
  if (fs::exists(path, exists)) return {};
  Handle history{d4create(code, path.c_str(), HistorySchema(), {})};
  if (!history.table) return TakeError(code, "the history " + path + " could not be created");
  return {};
}

std::vector<Entry> IssueEntries(DATA4* issues, const std::string& kxguid) {
  std::vector<Entry> found;
  if (!issues || kxguid.empty()) return found;
  CODE4* code = d4code(issues);
  const int savedError = code->errorCode;
  const std::string savedText = code->errorText;
  std::vector<StoredEntry> entries;
  std::string error;
  ReadHistory(code, HistoryPathFor(d4file_name(issues)), entries, error);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->readable && !it->deleted && it->entry.kxguid == kxguid) found.push_back(std::move(it->entry));
  code->errorCode = savedError;
  code->errorText = savedText;
  return found;
}

std::string AppendEntries(DATA4* issues, std::vector<Entry> entries, const std::vector<IssueFields>& befores) {
  if (!issues || entries.empty()) return {};
  CODE4* code = d4code(issues);
  const int savedError = code->errorCode;
  const std::string savedText = code->errorText;
  EntryAppender::Opening opening;
  opening.user = entries.front().user;
  for (const IssueFields& fields : befores) {
    auto it = fields.find("kxguid");
    if (it != fields.end()) opening.before[it->second] = &fields;
  }
  for (const Entry& entry : entries)
    if (entry.action == kActionNew && entry.origin.empty()) opening.fresh.insert(entry.kxguid);
  EntryAppender appender(issues);
  std::string failed = appender.Begin(opening);
  for (auto it = entries.begin(); it != entries.end() && failed.empty(); ++it) failed = appender.Append(*it);
  if (failed.empty()) failed = appender.Finish();
  if (!failed.empty()) return failed;
  code->errorCode = savedError;
  code->errorText = savedText;
  return {};
}

std::string AppendChange(DATA4* issues, const IssueSnapshot& before, Entry entry) {
  if (entry.changes.empty() && entry.action != kActionDelete) return {};
  std::vector<IssueFields> befores;
  if (!before.Empty()) befores.push_back(before.Fields());
  std::vector<Entry> entries;
  entries.push_back(std::move(entry));
  return AppendEntries(issues, std::move(entries), befores);
}

std::string RecordNewIssues(DATA4* issues, long firstRecord, const std::string& user, const std::string& note) {
  if (!issues) return {};
  CODE4* code = d4code(issues);
  const int savedError = code->errorCode;
  const std::string savedText = code->errorText;
  firstRecord = std::max(firstRecord, 1L);
  EntryAppender::Opening opening;
  opening.user = user;
  EntryAppender appender(issues);
  std::string failed = appender.Begin(opening);
  // A history that starts now holds them in its opening picture.
  if (failed.empty() && !appender.Started()) {
    const auto saved = d4save_state(issues);
    d4tag_select(issues, nullptr);
    {
      xbase::ReadBatch read(issues);
      const long count = d4reccount(issues);
      for (long record = firstRecord; record <= count && failed.empty(); ++record) {
        if (d4go(issues, record) != 0 || d4deleted(issues)) continue;
        IssueSnapshot none;
        Entry entry = none.ChangeTo(issues, kActionNew, user);
        entry.note = note;
        failed = appender.Append(entry);
      }
    }
    d4restore_state(issues, saved);
  }
  if (failed.empty()) failed = appender.Finish();
  if (!failed.empty()) return failed;
  code->errorCode = savedError;
  code->errorText = savedText;
  return {};
}

}  // namespace history
