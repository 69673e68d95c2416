#include "history/history_table.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <filesystem>
#include <set>
#include <system_error>

#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

namespace history {

namespace {

namespace fs = std::filesystem;

const std::vector<xbase::FieldDef>& Schema() {
  static const std::vector<xbase::FieldDef> kFields = {
      {"seq", 'N', 10, 0},    {"at", 'C', 20, 0},      {"user", 'C', 20, 0},  {"kxguid", 'C', 22, 0},
      {"number", 'C', 20, 0}, {"action", 'C', 10, 0},  {"origin", 'C', 60, 0}, {"entry", 'M', 10, 0},
      {"prev", 'C', 64, 0},   {"hash", 'C', 64, 0}};
  return kFields;
}

std::string Text(DATA4* table, const char* name) {
  FIELD4* field = d4field(table, name);
  return field ? f4trmstr(field) : std::string();
}

// A text the table's code page cannot hold is stored with '?' for what it
// cannot hold: these fields only repeat the entry's own text.
void Assign(DATA4* table, const char* name, const std::string& text) {
  FIELD4* field = d4field(table, name);
  if (!field) return;
  if (f4assign(field, text) >= 0) return;
  error4set(d4code(table), 0);
  std::string plain = text;
  for (char& c : plain)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  f4assign(field, plain);
  error4set(d4code(table), 0);
}

// Closes the handle at the end of a scope.
struct Handle {
  DATA4* table = nullptr;
  bool keep = false;  // left open in the environment for the next entries
  ~Handle() {
    if (table && !keep) d4close(table);
  }
};

// The alias under which an environment keeps the history at `path` open
// between appends: opening it for every save would cost more than the entry.
std::string KeptAlias(const std::string& path) {
  char text[32];
  std::snprintf(text, sizeof text, "HISTORY%016zx", std::hash<std::string>{}(path));
  return text;
}

std::string TakeError(CODE4* code, const std::string& what) {
  std::string text = what + (code->errorText.empty() ? std::string() : ": " + code->errorText);
  error4set(code, 0);
  return text;
}

StoredEntry ReadRecord(DATA4* table) {
  StoredEntry stored;
  stored.record = d4recno(table);
  stored.deleted = d4deleted(table) != 0;
  FIELD4* field = d4field(table, "entry");
  stored.text = field ? f4memo_str(field) : std::string();
  stored.hash = Text(table, "hash");
  if (auto entry = ParseEntryText(stored.text)) {
    stored.readable = true;
    stored.entry = std::move(*entry);
  }
  return stored;
}

// Why the last entry cannot be chained to ("" when it can).
std::string LastEntryFault(const StoredEntry& last) {
  if (last.deleted) return "entry at record " + std::to_string(last.record) + " is marked deleted";
  if (!last.readable) return "entry at record " + std::to_string(last.record) + " cannot be read";
  if (Sha256Hex(last.text) != last.hash)
    return "entry " + std::to_string(last.entry.seq) + " does not match its hash";
  return {};
}

// Keeps a history that cannot be opened under a new name; its name, or "".
std::string SetAside(const std::string& path) {
  const fs::path dbf(path);
  const std::string stamp = [] {
    std::string text = NowUtcText();
    std::string digits;
    for (char c : text)
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    return digits;
  }();
  std::error_code error;
  for (int n = 0; n < 100; ++n) {
    const std::string stem = dbf.stem().string() + "-damaged-" + stamp + (n ? "-" + std::to_string(n) : "");
    const fs::path aside = dbf.parent_path() / (stem + ".dbf");
    if (fs::exists(aside, error)) continue;
    fs::rename(dbf, aside, error);
    if (error) return {};
    for (const char* ext : {".fpt", ".FPT", ".cdx", ".CDX"}) {
      fs::path other = dbf;
      other.replace_extension(ext);
      if (fs::exists(other, error)) fs::rename(other, dbf.parent_path() / (stem + ext), error);
    }
    return aside.filename().string();
  }
  return {};
}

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
    entries.push_back(ReadRecord(history.table));
  }
  error4set(code, 0);
  return true;
}

std::string CreateHistory(CODE4* code, const std::string& issueTablePath) {
  const std::string path = HistoryPathFor(issueTablePath);
  std::error_code exists;
  if (fs::exists(path, exists)) return {};
  Handle history{d4create(code, path.c_str(), Schema(), {})};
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
  const std::string path = HistoryPathFor(d4file_name(issues));
  std::vector<Entry> opening;  // written before `entries`
  std::string breakNote;
  Handle history;
  std::error_code exists;
  const std::string alias = KeptAlias(path);
  if (DATA4* kept = d4data(code, alias.c_str()); kept && fs::exists(path, exists)) {
    history.table = kept;
    history.keep = true;
  } else if (kept) {
    d4close(kept);  // the file went away (moved aside, removed) since
  }
  if (history.table) {
  } else if (fs::exists(path, exists)) {
    history.table = d4open(code, path.c_str());
    if (!history.table) {
      const std::string why = TakeError(code, "cannot be opened");
      const std::string aside = SetAside(path);
      if (aside.empty()) return "the history " + path + " " + why;
      breakNote = "the history could not be opened (" + why + "); it was kept as " + aside;
    }
  }
  if (!history.table) {
    history.table = d4create(code, path.c_str(), Schema(), {});
    if (!history.table && breakNote.empty() && fs::exists(path, exists)) {
      // Another process created it meanwhile.
      error4set(code, 0);
      history.table = d4open(code, path.c_str());
    }
    if (!history.table) return TakeError(code, "the history " + path + " could not be created");
  }
  if (!history.keep) {
    d4alias_set(history.table, alias.c_str());
    history.keep = true;
  }
  d4tag_select(history.table, nullptr);
  if (d4lock_append(history.table) != 0) return TakeError(code, "the history " + path + " could not be locked");
  struct Unlock {
    DATA4* table;
    ~Unlock() { d4unlock(table); }
  } unlock{history.table};

  long seq = 0;
  std::string prev;
  const long count = d4reccount(history.table);
  if (count > 0 && breakNote.empty()) {
    if (d4go(history.table, count) == 0) {
      const StoredEntry last = ReadRecord(history.table);
      breakNote = LastEntryFault(last);
      if (last.readable) seq = last.entry.seq;
      if (breakNote.empty()) prev = last.hash;
      else breakNote = "the chain broke: the " + breakNote;
    } else {
      breakNote = TakeError(code, "the chain broke: the last entry cannot be read");
    }
    if (seq <= 0) seq = count;
  }
  if (count == 0) {
    // The history starts now: every issue as it is, and the issues about to
    // get entries as they were before their change.
    std::map<std::string, const IssueFields*> before;
    for (const IssueFields& fields : befores) {
      auto it = fields.find("kxguid");
      if (it != fields.end()) before[it->second] = &fields;
    }
    std::set<std::string> fresh;
    for (const Entry& entry : entries)
      if (entry.action == kActionNew && entry.origin.empty()) fresh.insert(entry.kxguid);
    const auto saved = d4save_state(issues);
    d4tag_select(issues, nullptr);
    // One read lock for the whole walk: locked record by record, the
    // baseline of a large client file would take millions of lock calls.
    std::optional<xbase::ReadBatch> read(std::in_place, issues);
    const long issueCount = d4reccount(issues);
    for (long record = 1; record <= issueCount; ++record) {
      if (d4go(issues, record) != 0 || d4deleted(issues)) continue;
      IssueFields fields = ReadIssueFields(issues);
      const std::string guid = fields["kxguid"];
      if (guid.empty() || fresh.count(guid)) continue;
      auto it = before.find(guid);
      opening.push_back(BaselineEntry(it != before.end() ? *it->second : fields, entries.front().user));
    }
    read.reset();
    d4restore_state(issues, saved);
    error4set(code, 0);
  }
  if (!breakNote.empty()) {
    Entry cut;
    cut.at = NowUtcText();
    cut.user = entries.front().user;
    cut.action = kActionBreak;
    cut.note = breakNote;
    opening.insert(opening.begin(), std::move(cut));
  }
  opening.insert(opening.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));

  // Inside a commit group of the issue table (its change and this entry
  // reach the disk together), the entries join it.
  if (xbase::CommitGroup* group = xbase::CommitGroup::Of(issues); group && group->Join(history.table) != 0)
    return TakeError(code, "the history " + path + " could not be written");
  xbase::WriteBatch batch(history.table);
  for (Entry& entry : opening) {
    entry.seq = ++seq;
    entry.prev = prev;
    const std::string text = EntryText(entry);
    prev = Sha256Hex(text);
    if (d4append_start(history.table) != 0) return TakeError(code, "the history " + path + " could not be written");
    d4blank(history.table);
    FIELD4* seqField = d4field(history.table, "seq");
    if (seqField) f4assign_long(seqField, entry.seq);
    Assign(history.table, "at", entry.at);
    Assign(history.table, "user", entry.user);
    Assign(history.table, "kxguid", entry.kxguid);
    Assign(history.table, "number", entry.number);
    Assign(history.table, "action", entry.action);
    Assign(history.table, "origin", entry.origin);
    Assign(history.table, "prev", entry.prev);
    Assign(history.table, "hash", prev);
    FIELD4* text_field = d4field(history.table, "entry");
    if (!text_field || f4memo_assign(text_field, text) < 0 || d4append(history.table) != 0)
      return TakeError(code, "the history " + path + " could not be written");
  }
  if (batch.Finish() < 0) return TakeError(code, "the history " + path + " could not be written");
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

}  // namespace history
