#pragma once
// One entry of an issue's history and its stored form: a JSON text (ASCII,
// non-ASCII characters escaped) whose SHA-256 is the entry's hash. The text
// names the hash of the entry before it, which makes the entries a chain.

#include <optional>
#include <string>
#include <vector>

namespace history {

// One changed field. Memo texts are given as plain text; where a side held
// rich text, its RTF is kept beside it.
struct FieldChange {
  std::string field;
  std::string before;
  std::string after;
  std::string beforeRtf;
  std::string afterRtf;
  // The stored values, as the table holds them.
  const std::string& StoredBefore() const { return beforeRtf.empty() ? before : beforeRtf; }
  const std::string& StoredAfter() const { return afterRtf.empty() ? after : afterRtf; }
};

struct Entry {
  long seq = 0;            // position in the chain, from 1
  std::string at;          // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::string user;
  std::string kxguid;      // the identifier (empty for a break)
  std::string number;      // its reference number
  std::string action;      // new, edit, complete, reopen, clear, unclear, delete, ...
  std::string origin;      // for an entry carried from another file: that file
  std::string note;
  std::vector<FieldChange> changes;
  std::string prev;        // hash of the entry before (empty at a chain's start)
  // Where a carried entry came from: its sequence number and hash there.
  long originSeq = 0;
  std::string originHash;
};

// Actions with a meaning of their own in the replay.
inline constexpr const char* kActionNew = "new";
inline constexpr const char* kActionDelete = "delete";
inline constexpr const char* kActionRestore = "restore";  // a deleted issue brought back as it was
inline constexpr const char* kActionBaseline = "baseline";
inline constexpr const char* kActionBreak = "break";

// The stored text of an entry, and back (nullopt when the text is not one).
std::string EntryText(const Entry& entry);
std::optional<Entry> ParseEntryText(const std::string& text);

// Lower-case hex SHA-256 of a text.
std::string Sha256Hex(const std::string& text);

// The current time as an entry states it.
std::string NowUtcText();

}  // namespace history
