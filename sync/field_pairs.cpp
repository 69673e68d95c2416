#include "sync/field_pairs.h"

namespace task_sync {

FieldPairs::FieldPairs(CodeBaseRowset::Rowset& a, CodeBaseRowset::Rowset& b,
                       std::span<const std::string_view> names) {
  DATA4* tableA = a.GetTable();
  DATA4* tableB = b.GetTable();
  const bool readable = tableA != nullptr && tableB != nullptr && tableA != tableB;
  codeA_ = a.GetCodeBase();
  codeB_ = b.GetCodeBase();
  pairs_.reserve(names.size());
  for (std::string_view name : names) {
    Pair pair;
    pair.name = name;
    if (readable) {
      const std::string cname(name);
      pair.a = d4field(tableA, cname.c_str());
      pair.b = d4field(tableB, cname.c_str());
      if (pair.a != nullptr && pair.b != nullptr && f4type(pair.a) == f4type(pair.b) &&
          f4decimals(pair.a) == f4decimals(pair.b)) {
        pair.type = f4type(pair.a);
      }
    }
    pairs_.push_back(pair);
  }
}

bool FieldPairs::Failed() const {
  return (codeA_ != nullptr && codeA_->errorCode < 0) || (codeB_ != nullptr && codeB_->errorCode < 0);
}

std::optional<std::pair<std::string, std::string>> FieldPairs::StoredTexts(std::size_t i) const {
  const Pair& pair = pairs_[i];
  if (pair.type == 0 || Failed()) return std::nullopt;
  // f4str gives a memo field's text and any other field's stored text.
  std::pair<std::string, std::string> texts(f4str(pair.a), f4str(pair.b));
  if (Failed()) return std::nullopt;
  return texts;
}

bool FieldPairs::SameStoredText(std::size_t i) const {
  const auto texts = StoredTexts(i);
  return texts && texts->first == texts->second;
}

}  // namespace task_sync
