#pragma once
// The dBASE expression dialect over a table's fields: parse once, evaluate per
// record. Character values are handled as bytes in the table's code page;
// constants in the expression text (UTF-8) are converted at parse time.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ole_calendar.h"
#include "xbase/base/error.h"
#include "xbase/base/value.h"

namespace xbase {

// A field as the parser sees it.
struct FieldInfo {
  int index = 0;       // position in the record, from 0
  char type = 'C';     // xBase field type: C N F L D M I B T Y ...
  int length = 0;
  int decimals = 0;
};

// What the parser may name: the fields of a table (also as alias->field) and
// the conversion of constants into the table's code page.
class ExprScope {
 public:
  virtual ~ExprScope() = default;
  // `alias` is empty for an unqualified name. Names compare without regard to case.
  virtual std::optional<FieldInfo> FindField(std::string_view alias, std::string_view name) const = 0;
  // Converts a UTF-8 constant into the table's code page; throws Error(kErrCodePage).
  virtual std::string ToTableText(std::string_view utf8) const { return std::string(utf8); }
  // The code page of the table's text, by which UPPER() and LOWER() map letters.
  virtual int CodePageNumber() const { return 1252; }
};

// The record an expression is evaluated on.
class ExprRecord {
 public:
  virtual ~ExprRecord() = default;
  // The value of the field with FieldInfo::index `index` (memo fields give their text).
  virtual Value Field(int index) const = 0;
  // The stored bytes of a character field (not a memo, not null), as Field
  // would give them, without a copy; valid until the record is read again.
  // Nullopt when the record cannot give them so.
  virtual std::optional<std::string_view> CharacterBytes(int) const { return std::nullopt; }
  virtual std::uint32_t RecNo() const = 0;
  virtual bool Deleted() const = 0;
  // A field by name, for host functions that read fields they were not given
  // (ISSUETYPE reads `type` and `exinfo`); nullopt when the table has none.
  virtual std::optional<Value> FieldByName(std::string_view name) const = 0;
};

// Names that are not fields (a rowset's extra columns): the type when the
// expression is parsed, the value when it is evaluated.
class NameResolver {
 public:
  virtual ~NameResolver() = default;
  virtual std::optional<ValueType> TypeOf(std::string_view name) = 0;
  virtual Value ValueOf(std::string_view name) = 0;
};

// A function registered by the host (isassigned, ISSUETYPE, ADESC ...).
struct HostFunction {
  ValueType result = ValueType::Logical;
  int minArgs = 0;
  int maxArgs = 0;
  std::function<Value(std::span<const Value> args, const ExprRecord& record)> call;
  // The longest Character result (what an index key on the call needs);
  // 0 means 254.
  int length = 0;
};

// Host functions by name (compared without regard to case). Expressions look
// them up when they are parsed and keep their own copy; a host function
// whose name is also a built-in function's replaces the built-in one.
class FunctionRegistry {
 public:
  void Register(std::string_view name, HostFunction function);
  const HostFunction* Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, HostFunction> functions_;  // upper-case names
};

class Expression {
 public:
  // Parses `text`. Throws Error(kErrExpression) with a text that says what is
  // wrong and at which character position, or Error(kErrType) for operands of
  // the wrong type, or Error(kErrCodePage) for a constant the table cannot hold.
  // `names` must outlive the expression: it is asked for values at evaluation.
  static Expression Parse(std::string_view text, const ExprScope& scope,
                          const FunctionRegistry* functions = nullptr,
                          NameResolver* names = nullptr);

  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  ~Expression();

  ValueType Type() const;
  // Length of a character result (the longest it can be), or the width of a
  // numeric result; what an index key of this expression needs.
  int Length() const;
  const std::string& Source() const;

  // Evaluates on one record. Throws Error(kErrType) for a fault only visible at
  // run time (a host function, name or field answering the wrong type), or
  // Error(kErrExpression) for an argument out of range (SPACE(1e9)).
  Value Evaluate(const ExprRecord& record) const;

 private:
  struct Impl;
  explicit Expression(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Quotes `text` as an xBase string constant: '...' when the text holds no
// apostrophe, else "..." , else [...], else the control character 0x03 on
// both sides. Throws Error(kErrExpression) when the text holds all four
// delimiters. Every filter built from data goes through this.
std::string QuoteString(std::string_view text);

// Julian day number <-> calendar date; 0 for an invalid date.
using platform::calendar::JulianFromYmd;
using platform::calendar::YmdFromJulian;

}  // namespace xbase
