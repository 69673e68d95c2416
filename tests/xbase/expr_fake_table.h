/*
 * Provides one in-memory table that acts both as the parse scope and as the record being
 * evaluated. FindField turns a name into an index, type, length and decimals; Field,
 * CharacterBytes, RecNo, Deleted and FieldByName answer for that index or name. Lookup ignores
 * case and accepts either no alias or the alias TS, so ts->status resolves and xx->status does
 * not. Tests change the record between evaluations through Set and the public recno, deleted and
 * givesBytes members. IssueTable builds the schema and values that most tests share.
 */
#pragma once
// A small in-memory table for expression tests: fields with their types and
// one record.

#include <optional>
#include <string>
#include <vector>

#include "xbase/expr/expr_text.h"
#include "xbase/expr/expression.h"

namespace expr_test {

// type is the xBase field letter (C, N, L, D, M) that FindField reports, and value is what Field
// returns for the field.
struct FakeField {
  std::string name;
  char type;
  int length;
  int decimals;
  xbase::Value value;
};

class FakeTable : public xbase::ExprScope, public xbase::ExprRecord {
 public:
  explicit FakeTable(std::vector<FakeField> fields) : fields_(std::move(fields)) {}

  std::optional<xbase::FieldInfo> FindField(std::string_view alias,
                                            std::string_view name) const override {
    if (!alias.empty() && xbase::expr::Upper(alias) != "TS") return std::nullopt;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      // A linear scan by position in which the first match wins. Its position becomes FieldInfo's
      // index, which Field and CharacterBytes later pass to at(), so an out-of-range index throws
      // std::out_of_range.
      if (xbase::expr::Upper(fields_[i].name) == xbase::expr::Upper(name)) {
        const auto& f = fields_[i];
        return xbase::FieldInfo{static_cast<int>(i), f.type, f.length, f.decimals};
      }
    }
    return std::nullopt;
  }

  xbase::Value Field(int index) const override { return fields_.at(static_cast<std::size_t>(index)).value; }
  std::optional<std::string_view> CharacterBytes(int index) const override {
    const FakeField& f = fields_.at(static_cast<std::size_t>(index));
    // Bytes are offered only for 'C' fields and only while givesBytes is set; memo and other
    // fields always go through Field's copy.
    if (!givesBytes || f.type != 'C') return std::nullopt;
    return std::string_view(f.value.text);
  }
  std::uint32_t RecNo() const override { return recno; }
  bool Deleted() const override { return deleted; }
  std::optional<xbase::Value> FieldByName(std::string_view name) const override {
    if (auto info = FindField({}, name)) return Field(info->index);
    return std::nullopt;
  }

  void Set(std::string_view name, xbase::Value v) {
    // The name must exist. Only the value changes, while the declared type and length stay, which
    // is how a test makes qty answer Character after parsing.
    fields_.at(static_cast<std::size_t>(FindField({}, name)->index)).value = std::move(v);
  }

  std::uint32_t recno = 42;
  bool deleted = false;
  bool givesBytes = true;  // character fields compare in place (CharacterBytes)

 private:
  std::vector<FakeField> fields_;
};

// A padded character value of a field of `width`.
inline xbase::Value Padded(std::string s, int width) {
  // resize pads with spaces or cuts to the width: Padded("AB-12", 10) gives AB-12 followed by five
  // blanks.
  s.resize(static_cast<std::size_t>(width), ' ');
  return xbase::Value::Char(std::move(s));
}

// The issue-like table most tests use.
inline FakeTable IssueTable() {
  using xbase::Value;
  return FakeTable({
      {"id", 'C', 10, 0, Padded("AB-12", 10)},
      {"status", 'C', 1, 0, Value::Char("N")},
      {"blank", 'C', 5, 0, Padded("", 5)},
      {"subject", 'C', 20, 0, Padded("Budget review", 20)},
      {"cleared", 'L', 1, 0, Value::Bool(false)},
      {"amount", 'N', 10, 2, Value::Num(1234.5)},
      {"qty", 'N', 4, 0, Value::Num(7)},
      {"starton", 'D', 8, 0, Value::Date(xbase::JulianFromYmd(2026, 1, 15))},
      {"nodate", 'D', 8, 0, Value::Date(0)},
      {"assignedto", 'C', 10, 0, Padded("jd", 10)},
      {"desc", 'M', 10, 0, Value::Char("Memo text")},
      {"dueon", 'C', 16, 0, Value::Char("2025-12-31 10:00")},
      {"field_2", 'C', 3, 0, Value::Char("x_2")},
  });
}

}  // namespace expr_test
