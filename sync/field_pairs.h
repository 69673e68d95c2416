#pragma once
// The fields that synchronisation compares, looked up once in two open tables,
// so that a merge can compare their stored texts on both current records
// (read through each rowset, on its own record) instead of building values.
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
  // not comparable; so is every field when either rowset has no table. The
  // rowsets must outlive this object.
  FieldPairs(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b, std::span<const std::string_view> names);

  std::size_t size() const { return pairs_.size(); }
  std::string_view Name(std::size_t i) const { return pairs_[i].name; }

  // The stored texts of field `i` on the current records of `a` and `b` (memo
  // fields: their texts), blanks included. Nullopt when the field is not
  // comparable. An engine error raises CDBException.
  std::optional<std::pair<std::string, std::string>> StoredTexts(std::size_t i) const;

  // True when field `i` is comparable and both records store the same text:
  // the rowsets then hold the same value there.
  bool SameStoredText(std::size_t i) const;

  // The engine's field type of field `i` (the same on both sides), or 0 when
  // the field is not comparable.
  char Type(std::size_t i) const { return pairs_[i].type; }

  // True when every field is comparable and both current records store the
  // same text in each (SameStoredText of every field), read at the engine
  // level in one go: memo texts whose stored lengths differ are not read.
  bool AllSame() const;

 private:
  struct Pair {
    std::string_view name;
    char type = 0;  // 0: not comparable
    FIELD4* fieldA = nullptr;
    FIELD4* fieldB = nullptr;
  };
  CodeBaseRowset::Rowset& a_;
  CodeBaseRowset::Rowset& b_;
  std::vector<Pair> pairs_;
};

}  // namespace task_sync
