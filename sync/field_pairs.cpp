#include "sync/field_pairs.h"

namespace task_sync {

FieldPairs::FieldPairs(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b,
                       std::span<const std::string_view> names)
    : a_(a), b_(b) {
  DATA4* tableA = a.GetTable();
  DATA4* tableB = b.GetTable();
  const bool readable = tableA != nullptr && tableB != nullptr;
  pairs_.reserve(names.size());
  for (std::string_view name : names) {
    Pair pair;
    pair.name = name;
    if (readable) {
      // Only the fields' types are looked up here; their texts are read
      // through the rowsets, each on its own record.
      const std::string cname(name);
      FIELD4* fieldA = d4field(tableA, cname.c_str());
      FIELD4* fieldB = d4field(tableB, cname.c_str());
      if (fieldA != nullptr && fieldB != nullptr && f4type(fieldA) == f4type(fieldB) &&
          f4decimals(fieldA) == f4decimals(fieldB)) {
        pair.type = f4type(fieldA);
        pair.fieldA = fieldA;
        pair.fieldB = fieldB;
      }
    }
    pairs_.push_back(pair);
  }
}

std::optional<std::pair<std::string, std::string>> FieldPairs::StoredTexts(std::size_t i) const {
  const Pair& pair = pairs_[i];
  if (pair.type == 0) return std::nullopt;
  std::optional<std::string> textA = a_.GetStoredText(pair.name);
  std::optional<std::string> textB = b_.GetStoredText(pair.name);
  if (!textA || !textB) return std::nullopt;
  return std::pair<std::string, std::string>(std::move(*textA), std::move(*textB));
}

bool FieldPairs::AllSame() const {
  bool same = true;
  // Both table handles standing on their rowsets' current records.
  a_.WithRecord([&](DATA4*) {
    b_.WithRecord([&](DATA4*) {
      for (const Pair& pair : pairs_) {
        if (pair.type == 0) {
          same = false;
        } else if (pair.type == 'M') {
          // Lengths as stored: different ones are different texts.
          const long length = f4memo_len(pair.fieldA);
          same = length == f4memo_len(pair.fieldB) &&
                 (length == 0 || f4memo_str(pair.fieldA) == f4memo_str(pair.fieldB));
        } else {
          same = f4str(pair.fieldA) == f4str(pair.fieldB);
        }
        if (!same) return;
      }
    });
  });
  return same;
}

bool FieldPairs::SameStoredText(std::size_t i) const {
  const auto texts = StoredTexts(i);
  return texts && texts->first == texts->second;
}

}  // namespace task_sync
