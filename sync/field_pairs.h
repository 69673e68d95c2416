#pragma once
// The fields that synchronisation compares, looked up once in two open tables,
// so that a merge can read them on both current records straight from the
// engine instead of through rowset values.
//
// Used to pass over fields that need no work: when a field has the same type
// on both sides and both records store the same text, the two rowset values
// are the same value, so comparing them would find them equal and write
// nothing. Text that differs says nothing certain (rowset values may still
// count as equal, two numbers written differently for instance); such fields
// are compared through the rowsets as before.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/codebase_rowset.h"

namespace task_sync {

class FieldPairs {
 public:
  // Looks up `names` in the tables of `a` and `b`. A field that either table
  // lacks, or that the two tables store with different types, is marked as
  // not comparable. Rowsets that share one table handle (they would read the
  // same record buffer), or without a table, make every field not comparable.
  // The rowsets must outlive this object.
  FieldPairs(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, std::span<const std::string_view> names);

  std::size_t size() const { return pairs_.size(); }
  std::string_view Name(std::size_t i) const { return pairs_[i].name; }

  // The stored texts of field `i` on the current records of `a` and `b` (memo
  // fields: their texts), as the engine gives them, blanks included. Nullopt
  // when the field is not comparable or the engine reported an error (left
  // set, so that the rowset that reads the field next raises it).
  std::optional<std::pair<std::string, std::string>> StoredTexts(std::size_t i) const;

  // True when field `i` is comparable and both records store the same text:
  // the rowsets then hold the same value there.
  bool SameStoredText(std::size_t i) const;

  // The engine's field type of field `i` (the same on both sides), or 0 when
  // the field is not comparable.
  char Type(std::size_t i) const { return pairs_[i].type; }

 private:
  struct Pair {
    std::string_view name;
    FIELD4* a = nullptr;
    FIELD4* b = nullptr;
    char type = 0;  // 0: not comparable
  };
  bool Failed() const;

  CODE4* codeA_ = nullptr;
  CODE4* codeB_ = nullptr;
  std::vector<Pair> pairs_;
};

}  // namespace task_sync
