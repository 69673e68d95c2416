// Opening a rowset's table and the bracket around every engine call: the
// rowset's cursor put in place, and saved again, under the engine's locks.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/date_time.h"
#include "store/engine_error_scope.h"
#include "store/codebase_rowset_parts.h"
#include "store/rowset_list.h"

namespace CodeBaseRowset {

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

}  // namespace CodeBaseRowset
