#pragma once
// The parts of the database rowset (codebase_rowset.h) shared by the files
// that implement it: its option flags, the conversions between stored field
// texts and values, and the brackets that put a rowset's cursor in place for
// an engine call (its lock scopes). Only those files include this.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/codebase_rowset.h"
#include "store/text_trim.h"
#include "xbase/base/code_page.h"
#include "xbase/base/error.h"
#include "xbase/expr/expression.h"

namespace CodeBaseRowset {

using VariantVariable::Variable;
using platform::VARTYPE;
using text::Trim;

// Option flags.
constexpr std::uint8_t kNewRecordPending = 1;
constexpr std::uint8_t kReopen = 2;
constexpr std::uint8_t kOptionA = 4;
constexpr std::uint8_t kOptionB = 8;

// OLE day 0 (1899-12-30) as a Julian day number.
constexpr std::int64_t kOleJulianBase = 2415019;

// --- Value conversion (codebase_rowset_values.cpp) ------------------------------

bool EqualNoCase(std::string_view a, std::string_view b);
// A text read from the table as a value, its blanks trimmed when asked. The
// text is moved into the value: a walk reads many long texts.
Variable TextValue(std::string text, bool trim);
// "CCYYMMDD" of a stored date field -> a date value; blank or invalid -> empty.
Variable DateFromStored(std::string_view text);
// A date value -> "CCYYMMDD"; "" for no date.
std::string StoredFromDate(double ole);
// The value of a numeric field's trimmed text: a number when the text is one
// (integer, currency for up to four decimals, else double), else the text.
Variable NumberFromStored(std::string_view text);
bool LogicalFromValue(const Variable& value);
double DateFromValue(const Variable& value);
xbase::ValueType ExpressionTypeOf(VARTYPE type);

// --- Lock scopes (codebase_rowset_access.cpp) -----------------------------------

class Rowset::Access {
 public:
  explicit Access(Rowset& rowset) : rowset_(rowset) { rowset_.BeginAccess(); }
  ~Access() { rowset_.EndAccess(); }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

 private:
  Rowset& rowset_;
};

// The bracket of an operation that only reads the current record. When the
// cursor was restored to a known place it is still there at the end, so it
// need not be saved again: a walk reading every field pays for one restore
// check per read and nothing more.
class Rowset::ReadAccess {
 public:
  explicit ReadAccess(Rowset& rowset) : rowset_(rowset), kept_(rowset_.BeginAccess()) {}
  ~ReadAccess() { rowset_.EndReadAccess(kept_); }
  ReadAccess(const ReadAccess&) = delete;
  ReadAccess& operator=(const ReadAccess&) = delete;

 private:
  Rowset& rowset_;
  bool kept_;
};

// Answers the filter for names that are extra columns.
class Rowset::ExtraColumns : public xbase::NameResolver {
 public:
  explicit ExtraColumns(Rowset& rowset) : rowset_(rowset) {}

  std::optional<xbase::ValueType> TypeOf(std::string_view name) override {
    if (!rowset_.extras_ || !rowset_.extras_->HasField(name)) return std::nullopt;
    return ExpressionTypeOf(rowset_.extras_->GetFieldType(name));
  }

  xbase::Value ValueOf(std::string_view name) override {
    const long record = rowset_.table_ ? d4recno(rowset_.table_) : -1;
    const Variable& value = rowset_.extras_ ? rowset_.extras_->ValueIn(record, name) : Variable::Empty();
    switch (TypeOf(name).value_or(xbase::ValueType::Character)) {
      case xbase::ValueType::Date: {
        const double ole = DateFromValue(value);
        return xbase::Value::Date(ole > 0 ? static_cast<std::int64_t>(std::floor(ole)) + kOleJulianBase : 0);
      }
      case xbase::ValueType::Logical: return xbase::Value::Bool(LogicalFromValue(value));
      case xbase::ValueType::Numeric: return xbase::Value::Num(value.ToDouble());
      case xbase::ValueType::Character: break;
    }
    // Expression text is in the table's code page.
    const char* text = value.GetString();
    if (xbase::IsAscii(text) || !rowset_.table_) return xbase::Value::Char(text);
    try {
      return xbase::Value::Char(xbase::CodePage(d4code_page(rowset_.table_)).FromUtf8(text, name));
    } catch (const xbase::Error&) {
      return xbase::Value::Char(text);
    }
  }

 private:
  Rowset& rowset_;
};

}  // namespace CodeBaseRowset
