#include "history/entry_appender.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "history/history_record.h"
#include "history/history_table.h"
#include "xbase/codebase/codebase.h"
#include "xbase/codebase/commit_group.h"

namespace history {

namespace {

namespace fs = std::filesystem;

// The alias under which an environment keeps the history at `path` open
// between appends: opening it for every save would cost more than the entry.
std::string KeptAlias(const std::string& path) {
  char text[32];
  std::snprintf(text, sizeof text, "HISTORY%016zx", std::hash<std::string>{}(path));
  return text;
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

// The place in the chain that an entry's text names, read without parsing
// the whole text: entries end with `"seq":N,"user":"..."}`, and a quote
// inside a text is always escaped, so the last `,"seq":` is that member.
// Only for a text that matches its hash.
std::optional<long> SeqOfText(const std::string& text) {
  static constexpr std::string_view kSeq = ",\"seq\":";
  const auto at = text.rfind(kSeq);
  if (at == std::string::npos) return std::nullopt;
  const char* first = text.data() + at + kSeq.size();
  const char* last = text.data() + text.size();
  long seq = 0;
  const auto [end, error] = std::from_chars(first, last, seq);
  if (error != std::errc() || end == first || end == last || *end != ',') return std::nullopt;
  return seq;
}

}  // namespace

EntryAppender::EntryAppender(DATA4* issues)
    : issues_(issues), code_(d4code(issues)), path_(HistoryPathFor(d4file_name(issues))) {}

EntryAppender::~EntryAppender() {
  batch_.reset();
  if (locked_) d4unlock(table_);
}

std::string EntryAppender::Failed(const std::string& what) { return TakeError(code_, "the history " + path_ + " " + what); }

std::string EntryAppender::OpenTable(std::string& breakNote) {
  std::error_code exists;
  const std::string alias = KeptAlias(path_);
  if (DATA4* kept = d4data(code_, alias.c_str()); kept && fs::exists(path_, exists)) {
    table_ = kept;
    return {};
  } else if (kept) {
    d4close(kept);  // the file went away (moved aside, removed) since
  }
  if (fs::exists(path_, exists)) {
    table_ = d4open(code_, path_.c_str());
    if (!table_) {
      const std::string why = TakeError(code_, "cannot be opened");
      const std::string aside = SetAside(path_);
      if (aside.empty()) return "the history " + path_ + " " + why;
      breakNote = "the history could not be opened (" + why + "); it was kept as " + aside;
    }
  }
  if (!table_) {
    table_ = d4create(code_, path_.c_str(), HistorySchema(), {});
    if (!table_ && breakNote.empty() && fs::exists(path_, exists)) {
      // Another process created it meanwhile.
      error4set(code_, 0);
      table_ = d4open(code_, path_.c_str());
    }
    if (!table_) return Failed("could not be created");
  }
  d4alias_set(table_, alias.c_str());
  return {};
}

void EntryAppender::FindHead(std::string& breakNote) {
  xbase::ReadBatch read(table_);
  const long count = d4reccount(table_);
  started_ = count == 0;
  if (count == 0 || !breakNote.empty()) return;
  if (d4go(table_, count) != 0) {
    breakNote = TakeError(code_, "the chain broke: the last entry cannot be read");
    seq_ = count;
    return;
  }
  // Most often the head is whole: its text matches its hash, and names its
  // place. Only when it does not is it read as a whole, to say what is wrong.
  FIELD4* text = d4field(table_, "entry");
  FIELD4* hash = d4field(table_, "hash");
  if (text && hash && !d4deleted(table_)) {
    const std::string stored = f4memo_str(text);
    const std::string storedHash = f4trmstr(hash);
    if (const auto seq = SeqOfText(stored); seq && Sha256Hex(stored) == storedHash) {
      seq_ = *seq;
      prev_ = storedHash;
      return;
    }
  }
  const StoredEntry last = ReadStoredEntry(table_);
  breakNote = StoredEntryFault(last);
  if (last.readable) seq_ = last.entry.seq;
  if (breakNote.empty()) prev_ = last.hash;
  else breakNote = "the chain broke: the " + breakNote;
  if (seq_ <= 0) seq_ = count;
}

std::string EntryAppender::Begin(const Opening& opening) {
  std::string breakNote;
  if (std::string failed = OpenTable(breakNote); !failed.empty()) return failed;
  d4tag_select(table_, nullptr);
  if (d4lock_append(table_) != 0) return Failed("could not be locked");
  locked_ = true;
  fields_ = std::make_unique<HistoryFields>(table_);
  FindHead(breakNote);
  if (!breakNote.empty() || started_)
    if (std::string failed = WriteOpening(opening, breakNote); !failed.empty()) return failed;
  // Inside a commit group of the issue table (its change and these entries
  // reach the disk together), the entries join it.
  if (xbase::CommitGroup* group = xbase::CommitGroup::Of(issues_); group && group->Join(table_) != 0)
    return Failed("could not be written");
  batch_ = std::make_unique<xbase::WriteBatch>(table_);
  return {};
}

std::string EntryAppender::WriteOpening(const Opening& opening, const std::string& breakNote) {
  xbase::WriteBatch batch(table_);
  if (!breakNote.empty()) {
    Entry cut;
    cut.at = NowUtcText();
    cut.user = opening.user;
    cut.action = kActionBreak;
    cut.note = breakNote;
    if (std::string failed = AppendOne(cut); !failed.empty()) return failed;
  }
  if (started_) {
    // The history starts now: every issue as it is, and the issues about to
    // get entries as they were before their change. One read lock for the
    // whole walk: locked record by record, the picture of a large client
    // file would take millions of lock calls. Each entry is written as it
    // is made, so the picture needs memory for one issue at a time.
    const auto saved = d4save_state(issues_);
    d4tag_select(issues_, nullptr);
    std::string failed;
    {
      xbase::ReadBatch read(issues_);
      const long count = d4reccount(issues_);
      const long last = opening.lastRecord < 0 ? count : std::min(count, opening.lastRecord);
      for (long record = 1; record <= last && failed.empty(); ++record) {
        if (d4go(issues_, record) != 0 || d4deleted(issues_)) continue;
        IssueFields fields = ReadIssueFields(issues_);
        const auto guid = fields.find("kxguid");
        if (guid == fields.end() || guid->second.empty() || opening.fresh.count(guid->second)) continue;
        const auto it = opening.before.find(guid->second);
        Entry entry = BaselineEntry(it != opening.before.end() ? *it->second : fields, opening.user);
        failed = AppendOne(entry);
      }
    }
    d4restore_state(issues_, saved);
    error4set(code_, 0);
    if (!failed.empty()) return failed;
  }
  if (batch.Finish() < 0) return Failed("could not be written");
  return {};
}

std::string EntryAppender::AppendOne(Entry& entry) {
  entry.seq = ++seq_;
  entry.prev = prev_;
  const std::string text = EntryText(entry);
  std::string hash = Sha256Hex(text);
  if (d4append_start(table_) != 0 || !fields_->Fill(entry, text, hash) || d4append(table_) != 0)
    return Failed("could not be written");
  prev_ = std::move(hash);
  return {};
}

std::string EntryAppender::Append(Entry& entry) {
  if (!batch_) return "the history " + path_ + " is not open for appending";
  return AppendOne(entry);
}

std::string EntryAppender::Finish() {
  std::string failed;
  if (batch_ && batch_->Finish() < 0) failed = Failed("could not be written");
  batch_.reset();
  if (locked_) d4unlock(table_);
  locked_ = false;
  return failed;
}

}  // namespace history
