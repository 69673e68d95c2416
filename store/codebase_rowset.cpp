#include "store/codebase_rowset.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/date_time.h"
#include "platform/ole_calendar.h"
#include "store/engine_error_scope.h"
#include "store/rowset_list.h"
#include "store/text_trim.h"
#include "xbase/code_page.h"
#include "xbase/error.h"
#include "xbase/expression.h"

namespace CodeBaseRowset {
namespace {

using VariantVariable::Variable;
using platform::VARTYPE;

// Option flags.
constexpr std::uint8_t kNewRecordPending = 1;
constexpr std::uint8_t kReopen = 2;
constexpr std::uint8_t kOptionA = 4;
constexpr std::uint8_t kOptionB = 8;

// OLE day 0 (1899-12-30) as a Julian day number.
constexpr std::int64_t kOleJulianBase = 2415019;

thread_local CODE4* t_currentEnvironment = nullptr;

bool EqualNoCase(std::string_view a, std::string_view b) {
  return !VirtualRowset::NoCaseLess{}(a, b) && !VirtualRowset::NoCaseLess{}(b, a);
}

using text::Trim;

// A text read from the table as a value, its blanks trimmed when asked. The
// text is moved into the value: a walk reads many long texts.
Variable TextValue(std::string text, bool trim) {
  if (trim) {
    const std::string_view trimmed = Trim(text);
    const auto leading = static_cast<std::size_t>(trimmed.data() - text.data());
    text.resize(leading + trimmed.size());
    text.erase(0, leading);
  }
  return Variable(std::move(text));
}

// "CCYYMMDD" of a stored date field -> a date value; blank or invalid -> empty.
Variable DateFromStored(std::string_view text) {
  text = Trim(text);
  if (text.size() != 8) return {};
  int y = 0, m = 0, d = 0;
  if (std::sscanf(std::string(text).c_str(), "%4d%2d%2d", &y, &m, &d) != 3) return {};
  const std::int64_t julian = platform::calendar::JulianFromYmd(y, m, d);
  if (julian == 0) return {};
  return Variable::Date(static_cast<double>(julian - kOleJulianBase));
}

// A date value -> "CCYYMMDD"; "" for no date.
std::string StoredFromDate(double ole) {
  if (!(ole > 0) || !std::isfinite(ole)) return {};
  int y = 0, m = 0, d = 0;
  platform::calendar::YmdFromJulian(static_cast<std::int64_t>(std::floor(ole)) + kOleJulianBase, y, m, d);
  return platform::calendar::FormatCcyymmdd(y, m, d);
}

// The value of a numeric field's trimmed text: a number when the text is one
// (integer, currency for up to four decimals, else double), else the text.
Variable NumberFromStored(std::string_view text) {
  if (text.empty()) return Variable(0);
  int decimals = -1;
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0) return Variable(text);
      decimals = 0;
    } else if (c == '-') {
      continue;
    } else if (c >= '0' && c <= '9') {
      if (decimals >= 0) ++decimals;
    } else {
      return Variable(text);
    }
  }
  const auto number = platform::ParseNumber(text);
  if (!number) return Variable(text);
  if (decimals < 0) {
    if (*number >= -2147483648.0 && *number <= 2147483647.0) {
      return Variable(platform::Variant::I4(static_cast<std::int32_t>(*number)));
    }
    if (std::fabs(*number) < 9e15) return Variable(static_cast<std::int64_t>(*number));
    return Variable(*number);
  }
  if (decimals <= 4) {
    if (auto cy = platform::CyFromDouble(*number)) return Variable(platform::Variant::Cy(*cy));
  }
  return Variable(*number);
}

bool LogicalFromValue(const Variable& value) {
  if (value.IsText()) {
    const char c = value.GetString()[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '*';
  }
  if (value.Type() == platform::VT_BOOL || value.IsNumeric()) return value.ToDouble() != 0.0;
  return false;
}

double DateFromValue(const Variable& value) {
  if (value.IsBlank()) return 0;
  if (value.IsText()) {
    const std::string_view text = Trim(value.GetString());
    if (auto parsed = platform::ParseDateTimeText(text)) return *parsed;
    const Variable stored = DateFromStored(text);  // "CCYYMMDD"
    return stored.IsEmpty() ? 0 : stored.ToDouble();
  }
  return value.ToDouble();
}

xbase::ValueType ExpressionTypeOf(VARTYPE type) {
  switch (type) {
    case platform::VT_DATE: return xbase::ValueType::Date;
    case platform::VT_BOOL: return xbase::ValueType::Logical;
    case platform::VT_I1: case platform::VT_UI1: case platform::VT_I2: case platform::VT_I4:
    case platform::VT_I8: case platform::VT_INT: case platform::VT_R4: case platform::VT_R8:
    case platform::VT_CY: case platform::VT_DECIMAL:
      return xbase::ValueType::Numeric;
    default: return xbase::ValueType::Character;
  }
}

}  // namespace

CODE4* CurrentEnvironment() { return t_currentEnvironment; }

ScopedCurrentEnvironment::ScopedCurrentEnvironment(CODE4* environment) : previous_(t_currentEnvironment) {
  t_currentEnvironment = environment;
}
ScopedCurrentEnvironment::~ScopedCurrentEnvironment() { t_currentEnvironment = previous_; }

// Restores this rowset's cursor on entry and saves it on exit; nests.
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

// --- Life ----------------------------------------------------------------------

Rowset::Rowset(const Context* context, std::string_view tableName, std::string_view tagName)
    : Rowset(context ? context->GetCodeBase() : CurrentEnvironment(), tableName, tagName) {}

Rowset::Rowset(CODE4* environment, std::string_view tableName, std::string_view tagName)
    : code_(environment), tableName_(tableName), tagName_(tagName),
      resolver_(std::make_unique<ExtraColumns>(*this)) {
  CRowsetList::Add(code_, this);
  try {
    Refresh();
  } catch (...) {
    Forget();
    throw;
  }
}

Rowset::~Rowset() { Forget(); }

void Rowset::Forget() {
  if (iterator_) x4release(iterator_.get());
  iterator_.reset();
  if (ownsTable_ && table_) {
    // Another rowset that found this table by its alias still uses it: it
    // takes the table over and closes it in turn.
    Rowset* heir = nullptr;
    for (Rowset* other : CRowsetList::Of(code_)) {
      if (other != this && other->table_ == table_) heir = other;
    }
    if (heir != nullptr) {
      heir->ownsTable_ = true;
    } else {
      // A failure to close is this call's own; an error raised earlier by
      // other code stays for that code to find.
      const EngineErrorScope closing(code_);
      d4close(table_);
    }
  }
  table_ = nullptr;
  ownsTable_ = false;
  CRowsetList::Remove(code_, this);
}

// --- Opening and the access bracket -------------------------------------------

void Rowset::OpenTable() {
  if (!code_ || tableName_.empty()) return;
  const bool isFile = tableName_.find_first_of("\\/:.") != std::string::npos;
  if (!isFile) {
    if (DATA4* open = d4data(code_, tableName_.c_str())) {
      table_ = open;
      ownsTable_ = false;
      return;
    }
  }
  DATA4* opened = d4open(code_, tableName_.c_str());
  if (!opened) {
    // A table that cannot be opened leaves the rowset without one.
    error4set(code_, 0);
    return;
  }
  table_ = opened;
  ownsTable_ = true;
}

void Rowset::Refresh() {
  options_ &= static_cast<std::uint8_t>(~kReopen);
  if (iterator_) x4release(iterator_.get());
  iterator_.reset();
  if (!table_) OpenTable();
  if (!table_) return;

  if (!alias_.empty() && !d4data(code_, alias_.c_str())) d4alias_set(table_, alias_.c_str());
  if (tableName_.empty()) tableName_ = d4alias(table_);
  if (!tagName_.empty()) {
    if (TAG4* tag = FindTag(tagName_)) {
      tagName_ = t4alias(tag);
      d4tag_select(table_, tag);
    }
  }
  savedTag_ = d4tag_selected(table_);

  cachedCount_ = -1;
  position_ = -1;
  auto iterator = std::make_unique<X4FILTER>();
  // Option A travels to the filter initialiser as flag 1; option B lets the
  // walk visit deleted records.
  const int flags = ((options_ & kOptionA) ? 1 : 0) | ((options_ & kOptionB) ? x4includeDeleted : x4skipDeleted);
  const int result = x4init_info(iterator.get(), table_, filter_.c_str(), flags, resolver_.get());
  if (result < 0 || code_->errorCode < 0) {
    // A filter that does not parse: reported once; the rowset then shows no
    // records, so its cursor stands at the end.
    savedEof_ = true;
    savedRecord_ = -1;
    savedNewRecord_.reset();
    Check();
    return;
  }
  iterator_ = std::move(iterator);
}

bool Rowset::BeginAccess() {
  if (options_ & kReopen) Refresh();
  if (nesting_++ > 0 || !table_) return false;

  // Tag handles belong to the table handle and stay valid while it is open.
  if (d4tag_selected(table_) != savedTag_) d4tag_select(table_, savedTag_);
  if (savedEof_) {
    if (!d4eof(table_)) d4go_eof(table_);
  } else if (savedRecord_ == 0) {
    if (savedNewRecord_) {
      d4restore_state(table_, savedNewRecord_);
    } else {
      d4append_start(table_, 0);
      d4blank(table_);
    }
  } else if (savedRecord_ > 0 && (d4recno(table_) != savedRecord_ || d4eof(table_))) {
    d4go(table_, savedRecord_);
  }
  if (code_->errorCode < 0) {
    --nesting_;
    Check();
  }
  // Without a saved place (-1) the table's own position is taken over, which
  // only the full save at the end does.
  return savedEof_ || savedRecord_ >= 0;
}

void Rowset::EndReadAccess(bool cursorKept) {
  if (cursorKept) {
    --nesting_;
    return;
  }
  EndAccess();
}

void Rowset::EndAccess() {
  if (--nesting_ > 0 || !table_) return;
  savedTag_ = d4tag_selected(table_);
  savedEof_ = d4eof(table_) != 0;
  savedRecord_ = d4recno(table_);
  if (savedRecord_ != 0 && (options_ & kNewRecordPending)) {
    // Moving away from a new record abandons it, with its extra values.
    options_ &= static_cast<std::uint8_t>(~kNewRecordPending);
    if (extras_) extras_->TakeRow(0);
  }
  if (savedRecord_ == 0 && !(options_ & kNewRecordPending)) savedRecord_ = -1;  // not positioned
  if (savedRecord_ == 0) {
    savedNewRecord_ = d4save_state(table_);
  } else {
    savedNewRecord_.reset();
  }
}

void Rowset::ThrowEngineError() {
  const int code = code_->errorCode;
  std::string text = code_->errorText;
  error4set(code_, 0);
  throw CDBException(std::string(kExceptionPrefix) + text, code);
}

void Rowset::CheckMove(int result) {
  Check();
  if (result < 0 || (result != r4success && result != r4eof && result != r4bof && result != r4after &&
                     result != r4found)) {
    throw CDBException(std::string(kExceptionPrefix) + "the table could not be positioned (result " +
                           std::to_string(result) + ")",
                       result);
  }
}

TAG4* Rowset::FindTag(std::string_view nameOrExpression) const {
  if (!table_ || nameOrExpression.empty()) return nullptr;
  for (TAG4* tag = d4tag_next(table_, nullptr); tag; tag = d4tag_next(table_, tag)) {
    if (EqualNoCase(t4alias(tag), nameOrExpression) || EqualNoCase(t4expr(tag), nameOrExpression)) return tag;
  }
  return nullptr;
}

FIELD4* Rowset::Field(std::string_view name) { return fields_.Find(table_, name).field; }

MemoryRowset::Rowset& Rowset::Extras() {
  if (!extras_) extras_ = std::make_unique<MemoryRowset::Rowset>();
  return *extras_;
}

char Rowset::GetXBaseFieldType(std::string_view name) {
  FIELD4* field = Field(name);
  return field ? f4type(field) : '\0';
}

// --- Settings --------------------------------------------------------------------

void Rowset::SetIndex(std::string_view tagName) {
  if (EqualNoCase(tagName, tagName_)) return;
  tagName_ = tagName;
  options_ |= kReopen;
}

void Rowset::SetFilter(std::string_view expression) {
  if (expression == filter_) return;
  filter_ = expression;
  options_ |= kReopen;
}

bool Rowset::SetOptionA(bool on) {
  const bool was = (options_ & kOptionA) != 0;
  if (was != on) {
    options_ = static_cast<std::uint8_t>(on ? options_ | kOptionA : options_ & ~kOptionA);
    options_ |= kReopen;
  }
  return was;
}

bool Rowset::SetOptionB(bool on) {
  const bool was = (options_ & kOptionB) != 0;
  if (was != on) {
    options_ = static_cast<std::uint8_t>(on ? options_ | kOptionB : options_ & ~kOptionB);
    options_ |= kReopen;
  }
  return was;
}

void Rowset::SetObjectGUIDList(const CObjectGUIDList& list) {
  guidList_ = list;
  guidMode_ = true;
  guidNode_ = -1;
  cachedCount_ = -1;
  position_ = -1;
}

// --- Reading ----------------------------------------------------------------------

Variable Rowset::ReadField(FIELD4* field, char type, bool trim) {
  switch (type) {
    case 'D': return DateFromStored(f4str(field));
    case 'L': return Variable(f4true(field) ? 1 : 0);
    case 'N':
    case 'F': return NumberFromStored(Trim(f4str(field)));
    case 'M': return TextValue(f4memo_str(field), trim);
    default: return TextValue(f4str(field), trim);
  }
}

Variable Rowset::GetValue(std::string_view name, bool trim) {
  if (!table_) {
    return extras_ ? extras_->ValueIn(-1, name) : Variable::Empty();
  }
  ReadAccess access(*this);
  if (const CachedField field = fields_.Find(table_, name); field.field) {
    Variable value = ReadField(field.field, field.type, trim);
    Check();
    return value;
  }
  if (!extras_) return {};
  const Variable& value = extras_->ValueIn(d4recno(table_), name);
  if (trim && value.IsText()) return Variable(Trim(value.GetString()));
  return value;
}

Variable Rowset::GetValueAt(int column, bool trim) {
  if (!table_ || column < 1) return {};
  const int tableColumns = d4num_fields(table_);
  if (column <= tableColumns) {
    ReadAccess access(*this);
    FIELD4* field = d4field_j(table_, column);
    Variable value = ReadField(field, f4type(field), trim);
    Check();
    return value;
  }
  if (!extras_) return {};
  const auto& names = extras_->ColumnNames();
  const auto index = static_cast<std::size_t>(column - tableColumns - 1);
  if (index >= names.size()) return {};
  return GetValue(names[index], trim);
}

VirtualRowset::RowImage Rowset::GetValues(const VirtualRowset::RowImage& names) {
  VirtualRowset::RowImage out;
  ReadAccess access(*this);
  for (const auto& entry : names.ByName()) out.SetNamed(entry.first, GetValue(entry.first));
  return out;
}

VirtualRowset::RowImage Rowset::GetRecord() {
  VirtualRowset::RowImage out;
  if (!table_) return out;
  ReadAccess access(*this);
  const int count = d4num_fields(table_);
  for (int j = 1; j <= count; ++j) {
    FIELD4* field = d4field_j(table_, j);
    Variable value = ReadField(field, f4type(field), false);
    out.SetNamed(f4name(field), value);
    out.SetAt(j, std::move(value));
  }
  if (extras_) {
    const long record = d4recno(table_);
    int j = count;
    for (const auto& name : extras_->ColumnNames()) {
      const Variable& value = extras_->ValueIn(record, name);
      out.SetNamed(name, value);
      out.SetAt(++j, value);
    }
  }
  Check();
  return out;
}

VARTYPE Rowset::GetFieldType(std::string_view name) {
  if (FIELD4* field = Field(name)) {
    switch (f4type(field)) {
      case 'D': return platform::VT_DATE;
      case 'L': return platform::VT_BOOL;
      case 'N':
      case 'F': return f4decimals(field) > 0 ? platform::VT_R8 : platform::VT_INT;
      default: return platform::VT_BSTR;
    }
  }
  if (extras_ && extras_->HasField(name)) return extras_->GetFieldType(name);
  return platform::VT_NULL;
}

Variable Rowset::Evaluate(std::string_view expression) {
  if (!table_) return {};
  Access access(*this);
  EXPR4* parsed = expr4parse(table_, std::string(expression).c_str());
  if (!parsed) {
    error4set(code_, 0);
    return {};
  }
  Variable result;
  switch (expr4type(parsed)) {
    case 'L': result = Variable(expr4true(parsed) != 0); break;
    case 'N': {
      const double d = expr4double(parsed);
      if (d == std::floor(d) && std::fabs(d) <= 2147483647.0) {
        result = Variable(static_cast<int>(d));
      } else {
        result = Variable(d);
      }
      break;
    }
    case 'D': result = DateFromStored(expr4str(parsed)); break;
    default: result = Variable(expr4str(parsed)); break;
  }
  expr4free(parsed);
  Check();
  return result;
}

bool Rowset::HasField(std::string_view name) {
  return Field(name) != nullptr || (extras_ && extras_->HasField(name));
}

int Rowset::GetFieldLength(std::string_view name) {
  FIELD4* field = Field(name);
  return field ? f4len(field) : -1;
}

int Rowset::GetFieldCount() {
  return (table_ ? d4num_fields(table_) : 0) + (extras_ ? extras_->GetFieldCount() : 0);
}

// --- Writing ------------------------------------------------------------------------

void Rowset::WriteField(FIELD4* field, const Variable& value, bool large) {
  switch (f4type(field)) {
    case 'N':
    case 'F':
      if (f4decimals(field) == 0) {
        f4assign_long(field, static_cast<long>(value.ToInteger()));
      } else {
        f4assign_double(field, value.ToDouble());
      }
      break;
    case 'L': f4assign(field, LogicalFromValue(value) ? "T" : "F"); break;
    case 'D': f4assign(field, StoredFromDate(DateFromValue(value))); break;
    case 'M': {
      const char* text = value.GetString();
      f4memo_assign(field, text);
      Check();
      // A long memo text commits a pending new record, as the host's large
      // memo writes do.
      if (large && std::strlen(text) > 16384) Update();
      break;
    }
    default: f4assign(field, value.GetString()); break;
  }
  Check();
}

bool Rowset::SetValue(std::string_view name, const Variable& value, bool large) {
  FIELD4* field = Field(name);
  if (!field) {
    if (name.empty()) return false;
    const long record = table_ ? GetRecordNumber() : -1;
    return Extras().SetValueIn(record < 0 ? 0 : record, name, value);
  }
  Access access(*this);
  if (d4eof(table_) && !(options_ & kNewRecordPending)) return false;
  WriteField(field, value, large);
  cachedCount_ = -1;
  return true;
}

bool Rowset::SetRecord(const VirtualRowset::RowImage& row) {
  if (!table_) return false;
  Access access(*this);
  for (const auto& [name, value] : row.ByName()) SetValue(name, value);
  const int count = d4num_fields(table_);
  for (const auto& [column, value] : row.ByNumber()) {
    if (column < 1 || column > count) continue;
    const char* name = f4name(d4field_j(table_, column));
    if (!row.Has(name)) SetValue(name, value);
  }
  return true;
}

int Rowset::AddColumn(std::string_view name, const Variable& value) {
  if (!table_ || name.empty() || HasField(name)) return 0;
  MemoryRowset::Rowset& extras = Extras();
  extras.DefineColumn(name, value.Type());
  Access access(*this);
  // Walk every record under the filter without losing this rowset's place.
  const auto state = d4save_state(table_);
  if (options_ & kNewRecordPending) extras.SetValueIn(0, name, value);
  if (iterator_) {
    for (int rc = x4top(iterator_.get()); rc == r4success && !d4eof(table_); rc = x4skip(iterator_.get(), 1)) {
      extras.SetValueIn(d4recno(table_), name, value);
    }
  }
  d4restore_state(table_, state);
  Check();
  return 1;
}

int Rowset::DefineColumn(std::string_view name, VARTYPE type) {
  if (Field(name)) return 0;
  return Extras().DefineColumn(name, type);
}

bool Rowset::AddNew() {
  if (!table_) {
    throw CDBException(std::string(kExceptionPrefix) + "no table is open to add a record to");
  }
  Access access(*this);
  const int rc = d4append_start(table_, 0);
  CheckMove(rc);
  d4blank(table_);
  Check();
  options_ |= kNewRecordPending;
  if (extras_) extras_->TakeRow(0);
  position_ = -1;
  return true;
}

bool Rowset::Update() {
  if (!(options_ & kNewRecordPending) || !table_) return true;
  Access access(*this);
  VirtualRowset::RowImage pendingExtras = extras_ ? extras_->TakeRow(0) : VirtualRowset::RowImage();
  const int rc = d4append(table_);
  if (rc < 0 || code_->errorCode < 0) {
    // The record stays pending with its extra columns; the caller may fix it.
    if (extras_) extras_->PutRow(0, std::move(pendingExtras));
    CheckMove(rc < 0 ? rc : r4success);
  }
  options_ &= static_cast<std::uint8_t>(~kNewRecordPending);
  cachedCount_ = -1;
  if (!pendingExtras.IsEmpty()) extras_->PutRow(d4recno(table_), std::move(pendingExtras));
  return true;
}

bool Rowset::Delete() {
  if (!table_) return false;
  Access access(*this);
  if (d4eof(table_)) return false;
  d4delete(table_);
  Check();
  if (extras_) extras_->TakeRow(d4recno(table_));
  cachedCount_ = -1;
  return true;
}

bool Rowset::DeleteAll() {
  if (!table_) return false;
  Access access(*this);
  if (!iterator_) return true;
  for (int rc = x4top(iterator_.get()); rc == r4success && !d4eof(table_); rc = x4skip(iterator_.get(), 1)) {
    d4delete(table_);
    Check();
    if (extras_) extras_->TakeRow(d4recno(table_));
  }
  Check();
  cachedCount_ = -1;
  position_ = -1;
  return true;
}

bool Rowset::Pack() {
  if (!table_) return false;
  Access access(*this);
  // Packing renumbers the records: carry the extra columns to the new numbers.
  if (extras_) {
    const long count = d4reccount(table_);
    long next = 0;
    std::vector<std::pair<long, VirtualRowset::RowImage>> moved;
    for (long record = 1; record <= count; ++record) {
      if (d4go(table_, record) != r4success) break;
      VirtualRowset::RowImage row = extras_->TakeRow(record);
      if (d4deleted(table_)) continue;
      ++next;
      if (!row.IsEmpty()) moved.emplace_back(next, std::move(row));
    }
    for (auto& [record, row] : moved) extras_->PutRow(record, std::move(row));
  }
  d4pack(table_);
  Check();
  d4memo_compress(table_);
  Check();
  d4top(table_);
  cachedCount_ = -1;
  position_ = -1;
  return true;
}

// --- Position ---------------------------------------------------------------------

bool Rowset::IsEOF() {
  if (!table_) return true;
  ReadAccess access(*this);
  return d4eof(table_) != 0;
}

bool Rowset::IsBOF() {
  if (!table_) return true;
  ReadAccess access(*this);
  return d4bof(table_) != 0;
}

bool Rowset::IsDeleted() {
  if (!table_) return false;
  ReadAccess access(*this);
  return !d4eof(table_) && d4deleted(table_) != 0;
}

long Rowset::GetRecordNumber() {
  if (!table_) return -1;
  ReadAccess access(*this);
  return d4recno(table_);
}

DATA4* Rowset::TableAtCursor() {
  if (!table_) return nullptr;
  ReadAccess access(*this);
  return table_;
}

std::optional<std::string> Rowset::GetStoredText(std::string_view name) {
  if (!table_) return std::nullopt;
  ReadAccess access(*this);
  const CachedField field = fields_.Find(table_, name);
  if (!field.field) return std::nullopt;
  std::string text = field.type == 'M' ? std::string(f4memo_str(field.field)) : std::string(f4str(field.field));
  Check();
  return text;
}

std::unique_ptr<VirtualRowset::Bookmark> Rowset::GetBookmark() {
  std::uint32_t record = VirtualRowset::kEndOfTable;
  if (table_) {
    ReadAccess access(*this);
    if (!d4eof(table_)) record = static_cast<std::uint32_t>(d4recno(table_));
  }
  return std::make_unique<Bookmark>(record);
}

bool Rowset::MoveToEOF() {
  if (!table_) return true;
  Access access(*this);
  d4go_eof(table_);
  Check();
  position_ = -1;
  return true;
}

bool Rowset::MoveFirst() {
  if (guidMode_) {
    guidNode_ = 0;
    return GoToListNode();
  }
  if (!table_) return true;
  Access access(*this);
  if (!iterator_) {
    d4go_eof(table_);
    return true;
  }
  CheckMove(x4top(iterator_.get()));
  position_ = d4eof(table_) ? -1 : 0;
  return true;
}

bool Rowset::MoveLast() {
  if (guidMode_) {
    guidNode_ = static_cast<long>(guidList_.size()) - 1;
    return GoToListNode();
  }
  if (!table_) return true;
  Access access(*this);
  if (!iterator_) {
    d4go_eof(table_);
    return true;
  }
  CheckMove(x4bottom(iterator_.get()));
  position_ = -1;
  return true;
}

bool Rowset::Move(long count, bool forward) {
  if (guidMode_) return MoveInList(forward ? count : -count);
  if (!table_) return true;
  Access access(*this);
  if (!iterator_) {
    d4go_eof(table_);
    return true;
  }
  const long steps = forward ? count : -count;
  const int rc = x4skip(iterator_.get(), steps);
  CheckMove(rc);
  if (rc == r4eof) {
    position_ = -1;
  } else if (rc == r4bof) {
    position_ = 0;
  } else if (position_ >= 0) {
    position_ += steps;
  }
  return true;
}

bool Rowset::SetAbsolutePosition(long n) {
  if (n < 0) return false;
  if (position_ >= 0 && !guidMode_) {
    Move(n - position_, true);
  } else {
    MoveFirst();
    if (n > 0) Move(n, true);
  }
  if (IsEOF()) return false;
  position_ = n;
  return true;
}

bool Rowset::MoveFrom(long offset, int origin) {
  if (origin == 1) MoveFirst();
  if (origin == 2) MoveLast();
  if (offset != 0) Move(offset, true);
  return true;
}

bool Rowset::SetBookmark(const VirtualRowset::Bookmark& bookmark, int then) {
  const std::uint32_t record = VirtualRowset::BookmarkRecordNumber(bookmark);
  if (record == 0) {
    AddNew();
  } else if (record >= VirtualRowset::kEndOfTable) {
    MoveToEOF();
  } else if (table_) {
    Access access(*this);
    CheckMove(d4go(table_, static_cast<long>(record)));
    position_ = -1;
  }
  if (then == 1) Move(1, true);
  if (then == -1 || then == -2) Move(1, false);
  return true;
}

bool Rowset::SeekKey(std::string_view key) {
  if (!table_) return false;
  Access access(*this);
  position_ = -1;
  if (!iterator_) return false;
  const int rc = x4seek(iterator_.get(), std::string(key).c_str());
  CheckMove(rc);
  return rc == r4success;
}

long Rowset::Seek(std::string_view key, std::string_view tagName, bool exact) {
  cachedCount_ = -1;
  position_ = -1;
  if (!table_) return -1;
  Access access(*this);
  TAG4* tag = FindTag(tagName);
  if (!tag) return -1;
  TAG4* previous = d4tag_selected(table_);
  d4tag_select(table_, tag);
  const std::string text(key);
  const int rc = (exact || !iterator_) ? d4seek(table_, text.c_str()) : x4seek(iterator_.get(), text.c_str());
  const long record = (rc == r4success) ? d4recno(table_) : -1;
  d4tag_select(table_, previous);
  CheckMove(rc);
  return record;
}

// --- Object-identifier list -------------------------------------------------------

bool Rowset::MoveInList(long steps) {
  guidNode_ += steps;
  return GoToListNode(steps < 0 ? -1 : 1);
}

bool Rowset::GoToListNode(int direction) {
  if (!table_) return true;
  Access access(*this);
  TAG4* tag = FindTag("KXGUID");
  // Identifiers the table does not hold are passed over in the direction of travel.
  while (tag && guidNode_ >= 0 && guidNode_ < static_cast<long>(guidList_.size())) {
    TAG4* previous = d4tag_selected(table_);
    d4tag_select(table_, tag);
    const std::string text = platform::GUIDtoBase64A(guidList_[static_cast<std::size_t>(guidNode_)]);
    const int rc = d4seek(table_, text.c_str());
    d4tag_select(table_, previous);
    Check();
    if (rc == r4success) {
      position_ = -1;
      return true;
    }
    guidNode_ += direction;
  }
  d4go_eof(table_);
  Check();
  position_ = -1;
  return true;
}

// --- Counting ------------------------------------------------------------------------

long Rowset::WalkCount() {
  if (!table_) return 0;
  Access access(*this);
  const auto state = d4save_state(table_);
  long count = 0;
  if (guidMode_) {
    // The identifiers of the list that the table holds.
    const long node = guidNode_;
    for (MoveFirst(); !d4eof(table_); MoveInList(1)) ++count;
    guidNode_ = node;
    d4restore_state(table_, state);
    Check();
    cachedCount_ = count;
    position_ = -1;
    return count;
  }
  if (!iterator_) return 0;
  int rc = x4top(iterator_.get());
  while (rc == r4success && !d4eof(table_)) {
    ++count;
    rc = x4skip(iterator_.get(), 1);
  }
  d4restore_state(table_, state);
  CheckMove(rc);
  cachedCount_ = count;
  position_ = -1;
  return count;
}

long Rowset::CountRecords() { return WalkCount(); }

long Rowset::GetRecordCount() {
  if (!table_) return 0;
  if (options_ & kReopen) {
    Access access(*this);  // refreshes, which forgets the cached count
  }
  if (cachedCount_ >= 0) return cachedCount_;
  return WalkCount();
}

}  // namespace CodeBaseRowset
