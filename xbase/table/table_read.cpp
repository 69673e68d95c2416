// Values of a table's records: fields, memos, and the tags' keys.

#include "xbase/table/table.h"

#include <string_view>

#include "xbase/base/error.h"
#include "xbase/format/dbf_field.h"
#include "xbase/index/index_key.h"

namespace xbase {

// An unknown name gives no value, since FieldIndex answers below zero for it; a known one gives
// exactly what Field gives for its index.
std::optional<Value> RecordView::FieldByName(std::string_view name) const {
  int index = table_.FieldIndex(name);
  if (index < 0) return std::nullopt;
  return Field(index);
}

// A pointer of block 0 means the record has no memo and reads as empty. memoMissing_ is tested
// before the pointer is decoded, so a table opened without its memo file reads every memo as
// empty. Only a nonzero pointer with no open memo file throws.
std::string Table::ReadMemo(int field, const char* record) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (memoMissing_) return {};
  std::uint32_t block = MemoBlockOf(f, record);
  if (block == 0) return {};
  if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
  return memo_->Read(block);
}

// Follows the same steps as ReadMemo: 0 for block 0 or a missing memo file, and an error only for
// a nonzero pointer without a memo file.
std::uint32_t Table::MemoLength(int field, const char* record) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (memoMissing_) return 0;
  std::uint32_t block = MemoBlockOf(f, record);
  if (block == 0) return 0;
  if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
  return memo_->Length(block);
}

// A memo field with its null flag set, or whose memo file is missing, becomes a null Char value.
// Text in `pending` for the field, not yet written, wins over the stored block. Every other field
// is decoded from the record's bytes.
Value Table::FieldValue(int field, const char* record, const PendingMemos* pending) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (Header().IsMemoField(f)) {
    if (IsNullField(f, record) || memoMissing_) {
      Value null = Value::Char({});
      null.null = true;
      return null;
    }
    if (pending) {
      auto it = pending->find(field);
      if (it != pending->end()) return Value::Char(it->second);
    }
    return Value::Char(ReadMemo(field, record));
  }
  return DecodeField(f, record);
}

// The raw bytes are given only for a non-null Character field that is not a memo; every other
// field gets nullopt.
std::optional<std::string_view> Table::CharacterBytes(int field, const char* record) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (f.type != 'C' || Header().IsMemoField(f) || IsNullField(f, record)) return std::nullopt;
  return FieldValueBytes(f, record);
}

// A tag with no filter takes every record. With a filter, only a Logical true counts: a result of
// any other type leaves the record out.
bool Table::InTag(std::size_t tag, const ExprRecord& record) const {
  const auto& t = tags_[tag];
  if (!t.filter) return true;
  Value v = t.filter->Evaluate(record);
  return v.type == ValueType::Logical && v.logical;
}

// The key expression is evaluated against the record and encoded to the byte form of this tag's
// info.
std::string Table::KeyOf(std::size_t tag, const ExprRecord& record) const {
  const auto& t = tags_[tag];
  const TagInfo& info = t.cdx->Info();
  return EncodeKey(t.key.Evaluate(record), info);
}

}  // namespace xbase
