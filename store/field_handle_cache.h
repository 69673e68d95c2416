#pragma once
// The field handles of one table by the names callers read them by, so that a
// rowset looks each name up in the table once rather than on every read.
//
// Names are kept as spelled: "ID" and "id" are two entries for one field, each
// found by the table's own lookup (without regard to case) the first time. A
// name the table lacks is remembered as null, which the caller reads from its
// extra columns or as empty. A table handle's fields never change while it is
// open (packing and reindexing keep them), so entries stay valid until the
// cache is pointed at another table.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct DATA4;
struct FIELD4;

namespace CodeBaseRowset {

// A table field as the cache keeps it: its handle and its engine type ('C',
// 'N', 'M' ...), which every read needs.
struct CachedField {
  FIELD4* field = nullptr;  // null: the table has no such field
  char type = '\0';
};

class FieldHandleCache {
 public:
  // The field of `table` named `name` (any case); a null field when the table
  // (or `table` itself) has none. A different table than the last call's
  // clears what was kept.
  CachedField Find(DATA4* table, std::string_view name) {
    // Inline, the usual case only: the name the walk reads next.
    if (table == table_ && !entries_.empty()) {
      if (next_ >= entries_.size()) next_ = 0;  // the walk's next record starts again
      const Entry& entry = entries_[next_];
      if (entry.name.size() == name.size() && std::equal(name.begin(), name.end(), entry.name.begin())) {
        ++next_;
        return entry.field;
      }
    }
    return FindElsewhere(table, name);
  }

  // Forgets every entry.
  void Clear();

 private:
  struct Entry {
    std::string name;
    CachedField field;
  };
  // Any other name: from the map, else from the table (and then kept).
  CachedField FindElsewhere(DATA4* table, std::string_view name);

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  // Without a bound a caller inventing names would grow the cache for ever;
  // past it names are still found, only not kept.
  static constexpr std::size_t kMaxEntries = 512;

  DATA4* table_ = nullptr;
  std::vector<Entry> entries_;  // in order of first use
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> byName_;
  // The entry after the last one found: a walk reads the same names in the
  // same order on every record, so this is almost always the one asked for.
  std::size_t next_ = 0;
};

}  // namespace CodeBaseRowset
