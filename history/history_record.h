#pragma once
// The record layout of the history table: its fields, and one entry read
// from a record or written into one.

#include <string>
#include <vector>

#include "history/history_entry.h"
#include "xbase/table/table_def.h"

struct CODE4;
struct DATA4;
struct FIELD4;

namespace history {

// The history table's fields (docs/history.md).
const std::vector<xbase::FieldDef>& HistorySchema();

// An entry as read from the table: the entry (when its text could be read)
// and what the record itself says.
struct StoredEntry {
  long record = 0;
  bool deleted = false;
  bool readable = false;  // the text is an entry
  Entry entry;
  std::string text;       // the memo's text
  std::string hash;       // the `hash` field
};

// The record `table` stands on.
StoredEntry ReadStoredEntry(DATA4* table);

// Why the entry cannot be chained to ("" when it can).
std::string StoredEntryFault(const StoredEntry& stored);

// The error of `code` after `what`, and the error cleared.
std::string TakeError(CODE4* code, const std::string& what);

// The fields of the history table, looked up once for many records.
class HistoryFields {
 public:
  explicit HistoryFields(DATA4* table);
  // Fills the appended record (after d4append_start) with `entry`, whose
  // text is `text` and hash `hash`; false when the text cannot be stored.
  bool Fill(const Entry& entry, const std::string& text, const std::string& hash);

 private:
  void Assign(FIELD4* field, const std::string& text);
  DATA4* table_;
  FIELD4* seq_;
  FIELD4* at_;
  FIELD4* user_;
  FIELD4* kxguid_;
  FIELD4* number_;
  FIELD4* action_;
  FIELD4* origin_;
  FIELD4* entry_;
  FIELD4* prev_;
  FIELD4* hash_;
};

}  // namespace history
