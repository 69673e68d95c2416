#include "history/history_record.h"

#include "xbase/codebase/codebase.h"

namespace history {

namespace {

std::string Text(DATA4* table, const char* name) {
  FIELD4* field = d4field(table, name);
  return field ? f4trmstr(field) : std::string();
}

}  // namespace

const std::vector<xbase::FieldDef>& HistorySchema() {
  static const std::vector<xbase::FieldDef> kFields = {
      {"seq", 'N', 10, 0},    {"at", 'C', 20, 0},      {"user", 'C', 20, 0},  {"kxguid", 'C', 22, 0},
      {"number", 'C', 20, 0}, {"action", 'C', 10, 0},  {"origin", 'C', 60, 0}, {"entry", 'M', 10, 0},
      {"prev", 'C', 64, 0},   {"hash", 'C', 64, 0}};
  return kFields;
}

StoredEntry ReadStoredEntry(DATA4* table) {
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

std::string StoredEntryFault(const StoredEntry& stored) {
  if (stored.deleted) return "entry at record " + std::to_string(stored.record) + " is marked deleted";
  if (!stored.readable) return "entry at record " + std::to_string(stored.record) + " cannot be read";
  if (Sha256Hex(stored.text) != stored.hash)
    return "entry " + std::to_string(stored.entry.seq) + " does not match its hash";
  return {};
}

std::string TakeError(CODE4* code, const std::string& what) {
  std::string text = what + (code->errorText.empty() ? std::string() : ": " + code->errorText);
  error4set(code, 0);
  return text;
}

HistoryFields::HistoryFields(DATA4* table)
    : table_(table),
      seq_(d4field(table, "seq")),
      at_(d4field(table, "at")),
      user_(d4field(table, "user")),
      kxguid_(d4field(table, "kxguid")),
      number_(d4field(table, "number")),
      action_(d4field(table, "action")),
      origin_(d4field(table, "origin")),
      entry_(d4field(table, "entry")),
      prev_(d4field(table, "prev")),
      hash_(d4field(table, "hash")) {}

// A text the table's code page cannot hold is stored with '?' for what it
// cannot hold: these fields only repeat the entry's own text.
void HistoryFields::Assign(FIELD4* field, const std::string& text) {
  if (!field || text.empty()) return;  // the record starts blank
  if (f4assign(field, text) >= 0) return;
  error4set(d4code(table_), 0);
  std::string plain = text;
  for (char& c : plain)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  f4assign(field, plain);
  error4set(d4code(table_), 0);
}

bool HistoryFields::Fill(const Entry& entry, const std::string& text, const std::string& hash) {
  d4blank(table_);
  if (seq_) f4assign_long(seq_, entry.seq);
  Assign(at_, entry.at);
  Assign(user_, entry.user);
  Assign(kxguid_, entry.kxguid);
  Assign(number_, entry.number);
  Assign(action_, entry.action);
  Assign(origin_, entry.origin);
  Assign(prev_, entry.prev);
  Assign(hash_, hash);
  return entry_ && f4memo_assign(entry_, text) >= 0;
}

}  // namespace history
