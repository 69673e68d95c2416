// The CodeBase-style calls: environment, tables, fields, tags, position and
// changes. Expressions and filtered iteration are in codebase_expr.cpp.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "xbase/codebase/codebase_internal.h"
#include "xbase/format/dbf_field.h"
#include "xbase/index/index_key.h"

using xbase::Error;
using xbase::Guarded;

namespace xbase {

// Stores the code and text in the environment, forcing any non-negative code to kErrData so that a
// reported error always reads as negative. The message goes to standard error only while errOff is
// 0. A null environment is ignored.
void ReportError(CODE4* c4, int code, const std::string& text) {
  if (!c4) return;
  c4->errorCode = code < 0 ? code : kErrData;
  c4->errorText = text;
  if (c4->errOff == 0) std::cerr << "xbase error " << c4->errorCode << ": " << text << '\n';
}

// An empty alias matches any handle, and any other alias must equal the handle's alias ignoring
// case. A mismatch gives nullopt before the table is asked.
std::optional<FieldInfo> HandleScope::FindField(std::string_view alias, std::string_view name) const {
  if (!alias.empty()) {
    if (alias.size() != d4_.alias.size()) return std::nullopt;
    for (std::size_t i = 0; i < alias.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(alias[i])) != std::toupper(static_cast<unsigned char>(d4_.alias[i]))) {
        return std::nullopt;
      }
    }
  }
  return d4_.cursor.GetTable().FindField({}, name);
}

}  // namespace xbase

namespace {

// Upper-cases byte by byte with std::toupper, leaving non-letters as they are.
std::string UpperCase(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Compares ignoring case; different lengths never match, so CUST and cust with a trailing space
// differ.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A table path as given, with ".dbf" added when the name has no extension,
// matched without regard to case.
std::string TablePath(const char* path) {
  if (!path || !*path) throw Error(xbase::kErrOpen, "no table name given");
  std::filesystem::path p(path);
  std::string name = path;
  // orders becomes orders.dbf, while orders.DBF or orders.old keep their extension.
  if (!p.has_extension()) name += ".dbf";
  // An empty result means no file matched in any case, which is reported as an open error.
  std::string found = xbase::FindFileIgnoringCase(name);
  if (found.empty()) throw Error(xbase::kErrOpen, "cannot open " + name + ": no such file");
  return found;
}

// The environment's table list owns the new DATA4; the raw pointer stays valid until d4close
// removes it or the environment is destroyed.
DATA4* Adopt(CODE4* c4, std::shared_ptr<xbase::Table> table) {
  auto d4 = std::make_unique<DATA4>(c4, std::move(table));
  DATA4* raw = d4.get();
  c4->impl->tables.push_back(std::move(d4));
  return raw;
}

xbase::TableCursor& Cursor(DATA4* d4) {
  // Each call pushes the environment's current lock timeout, with negatives clamped to 0, and its
  // durability to the table before the cursor is used, so a change to CODE4 takes effect on the
  // next call.
  d4->cursor.GetTable().SetLockTimeout(std::chrono::milliseconds(std::max(0, d4->code->lockTimeout)));
  d4->cursor.GetTable().SetDurability(d4->code->durability);
  return d4->cursor;
}

}  // namespace

// Builds one FIELD4 and one TAG4 per field and tag with zero-based indexes. These vectors are
// filled only here, so pointers handed out by d4field and d4tag stay valid for the handle's life.
// The cursor starts on the default tag at the top.
DATA4::DATA4(CODE4* c4, std::shared_ptr<xbase::Table> table)
    : code(c4), shared(table), cursor(table) {
  alias = table->DefaultAlias();
  fileName = std::filesystem::absolute(table->Path()).string();
  for (std::size_t i = 0; i < table->Fields().size(); ++i) fields.push_back(FIELD4{this, static_cast<int>(i)});
  for (std::size_t i = 0; i < table->TagCount(); ++i) tags.push_back(TAG4{this, static_cast<int>(i)});
  cursor.SelectTag(table->DefaultTag());
  cursor.Top();
}

CODE4::CODE4() : impl(std::make_unique<xbase::Environment>()) {}
CODE4::~CODE4() = default;

// Returns the previous code; setting 0 also clears the text, so a cleared error carries no stale
// message.
int error4set(CODE4* c4, int code) {
  if (!c4) return 0;
  int old = c4->errorCode;
  c4->errorCode = code;
  if (code == 0) c4->errorText.clear();
  return old;
}

void error4clear_text(CODE4* c4) {
  if (c4) c4->errorText.clear();
}

// --- Tables -------------------------------------------------------------------

DATA4* d4open(CODE4* c4, const char* path) {
  if (!c4) return nullptr;
  // The lock timeout for the open comes from the environment, clamped at 0 as in Cursor.
  return Guarded(c4, static_cast<DATA4*>(nullptr), [&] { return Adopt(c4, xbase::Table::Open(TablePath(path), std::chrono::milliseconds(std::max(0, c4->lockTimeout)))); });
}

DATA4* d4create(CODE4* c4, const char* path, const std::vector<xbase::FieldDef>& fields,
                const std::vector<xbase::TagDef>& tags) {
  if (!c4) return nullptr;
  return Guarded(c4, static_cast<DATA4*>(nullptr), [&] {
    if (!path || !*path) throw Error(xbase::kErrCreate, "no table name given");
    std::string name = path;
    // Only adds .dbf; unlike d4open there is no lookup ignoring case, since the file is yet to be
    // made.
    if (!std::filesystem::path(name).has_extension()) name += ".dbf";
    return Adopt(c4, xbase::Table::Create(name, fields, tags));
  });
}

// Erasing the owning pointer destroys the DATA4, so d4 and its FIELD4 and TAG4 pointers must not
// be used after a 0 return. Returns -1 when d4 is not in its environment's list.
int d4close(DATA4* d4) {
  if (!d4) return -1;
  auto& tables = d4->code->impl->tables;
  for (auto it = tables.begin(); it != tables.end(); ++it) {
    if (it->get() == d4) {
      tables.erase(it);
      return 0;
    }
  }
  return -1;
}

// Returns the first open table whose alias matches ignoring case, in the order the tables were
// opened.
DATA4* d4data(CODE4* c4, const char* alias) {
  if (!c4 || !alias) return nullptr;
  for (const auto& d4 : c4->impl->tables) {
    if (SameText(d4->alias, alias)) return d4.get();
  }
  return nullptr;
}

const char* d4alias(DATA4* d4) { return d4 ? d4->alias.c_str() : ""; }
void d4alias_set(DATA4* d4, const char* alias) {
  // Stored upper-case; lookups through SameText match any spelling.
  if (d4 && alias) d4->alias = UpperCase(alias);
}
const char* d4file_name(DATA4* d4) { return d4 ? d4->fileName.c_str() : ""; }
CODE4* d4code(DATA4* d4) { return d4 ? d4->code : nullptr; }
// Reports the table's code page number, or 0 for a null handle.
int d4code_page(DATA4* d4) { return d4 ? d4->cursor.GetTable().Codes().Number() : 0; }

// --- Fields -------------------------------------------------------------------

int d4num_fields(DATA4* d4) { return d4 ? static_cast<int>(d4->fields.size()) : 0; }

FIELD4* d4field(DATA4* d4, const char* name) {
  if (!d4 || !name) return nullptr;
  // FieldIndex is negative when no field has the name.
  int i = d4->cursor.GetTable().FieldIndex(name);
  return i < 0 ? nullptr : &d4->fields[static_cast<std::size_t>(i)];
}

FIELD4* d4field_j(DATA4* d4, int j) {
  // Field numbers are one-based: j = 1 gives fields[0], and 0 or a number past the last field
  // gives null.
  if (!d4 || j < 1 || j > static_cast<int>(d4->fields.size())) return nullptr;
  return &d4->fields[static_cast<std::size_t>(j - 1)];
}

namespace {
// Looks up the field's definition by the handle's zero-based index on each call.
const xbase::DbfField& Def(FIELD4* f4) {
  return f4->data->cursor.GetTable().Fields()[static_cast<std::size_t>(f4->index)];
}
}  // namespace

const char* f4name(FIELD4* f4) { return f4 ? Def(f4).name.c_str() : ""; }
char f4type(FIELD4* f4) { return f4 ? Def(f4).type : '\0'; }
int f4len(FIELD4* f4) { return f4 ? Def(f4).length : 0; }
int f4decimals(FIELD4* f4) { return f4 ? Def(f4).decimals : 0; }

std::string f4str(FIELD4* f4) {
  if (!f4) return {};
  return Guarded(f4->data->code, std::string(), [&] { return f4->data->cursor.FieldText(f4->index); });
}

std::string f4trmstr(FIELD4* f4) {
  std::string s = f4str(f4);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

double f4double(FIELD4* f4) {
  if (!f4) return 0.0;
  return Guarded(f4->data->code, 0.0, [&] {
    xbase::Value v = f4->data->cursor.Field(f4->index);
    switch (v.type) {
      case xbase::ValueType::Numeric: return v.number;
      // A date converts to its Julian day number and a logical to 1 or 0.
      case xbase::ValueType::Date: return static_cast<double>(v.julian);
      case xbase::ValueType::Logical: return v.logical ? 1.0 : 0.0;
      // Character and other text values go through ParseNumber.
      default: return xbase::ParseNumber(v.text);
    }
  });
}

long f4long(FIELD4* f4) {
  double v = f4double(f4);
  // NaN, infinities and values beyond about ±9.2e18 give 0 instead of an out-of-range conversion;
  // e.g. 1e19 returns 0 and 42.9 returns 42.
  if (!std::isfinite(v) || v > 9.2e18 || v < -9.2e18) return 0;
  return static_cast<long>(v);
}

int f4true(FIELD4* f4) {
  if (!f4) return 0;
  return Guarded(f4->data->code, 0, [&] {
    xbase::Value v = f4->data->cursor.Field(f4->index);
    if (v.type == xbase::ValueType::Logical) return v.logical ? 1 : 0;
    if (v.type == xbase::ValueType::Numeric) return v.number != 0.0 ? 1 : 0;
    // Other types are true when their first byte passes IsTrueByte; empty text is false.
    return !v.text.empty() && xbase::IsTrueByte(v.text[0]) ? 1 : 0;
  });
}

int f4null(FIELD4* f4) {
  if (!f4) return 0;
  // 1 only when the field is marked NULL.
  return Guarded(f4->data->code, 0, [&] { return f4->data->cursor.Field(f4->index).null ? 1 : 0; });
}

int f4assign(FIELD4* f4, std::string_view text) {
  if (!f4) return -1;
  return Guarded(f4->data->code, -1, [&] {
    f4->data->cursor.Assign(f4->index, text);
    return 0;
  });
}

int f4assign_double(FIELD4* f4, double value) {
  if (!f4) return -1;
  return Guarded(f4->data->code, -1, [&] {
    f4->data->cursor.AssignNumber(f4->index, value);
    return 0;
  });
}

int f4assign_long(FIELD4* f4, long value) { return f4assign_double(f4, static_cast<double>(value)); }

int f4assign_null(FIELD4* f4) {
  if (!f4) return -1;
  return Guarded(f4->data->code, -1, [&] {
    f4->data->cursor.AssignNull(f4->index);
    return 0;
  });
}

// Memo fields read and write through the same cursor calls as any other field.
std::string f4memo_str(FIELD4* f4) { return f4str(f4); }
int f4memo_assign(FIELD4* f4, std::string_view text) { return f4assign(f4, text); }

long f4memo_len(FIELD4* f4) {
  if (!f4) return 0;
  return Guarded(f4->data->code, 0L, [&] {
    // A non-memo field reports its defined width, e.g. 10 for a C field of length 10; a memo field
    // asks the cursor's MemoLength.
    if (!f4->data->cursor.GetTable().IsMemo(f4->index)) return static_cast<long>(Def(f4).length);
    return static_cast<long>(f4->data->cursor.MemoLength(f4->index));
  });
}

// --- Tags ---------------------------------------------------------------------

TAG4* d4tag(DATA4* d4, const char* name) {
  if (!d4 || !name) return nullptr;
  const auto& table = d4->cursor.GetTable();
  for (std::size_t i = 0; i < table.TagCount(); ++i) {
    // Tag names match ignoring case; tags[i] corresponds to the table's tag i, so the index
    // carries over.
    if (SameText(table.Tag(i).cdx->Info().name, name)) return &d4->tags[i];
  }
  return nullptr;
}

TAG4* d4tag_next(DATA4* d4, TAG4* tag) {
  if (!d4 || d4->tags.empty()) return nullptr;
  // A null tag starts the walk at the first tag and the last tag gives null, so for (t =
  // d4tag_next(d4, nullptr); t; t = d4tag_next(d4, t)) visits each tag once.
  if (!tag) return &d4->tags.front();
  std::size_t next = static_cast<std::size_t>(tag->index) + 1;
  return next < d4->tags.size() ? &d4->tags[next] : nullptr;
}

TAG4* d4tag_default(DATA4* d4) {
  if (!d4) return nullptr;
  int i = d4->cursor.GetTable().DefaultTag();
  // A negative DefaultTag means the table has no default tag.
  return i < 0 ? nullptr : &d4->tags[static_cast<std::size_t>(i)];
}

TAG4* d4tag_selected(DATA4* d4) {
  if (!d4) return nullptr;
  int i = d4->cursor.SelectedTag();
  return i < 0 ? nullptr : &d4->tags[static_cast<std::size_t>(i)];
}

void d4tag_select(DATA4* d4, TAG4* tag) {
  // A null tag, or one belonging to another DATA4, selects -1, leaving no tag selected.
  if (d4) d4->cursor.SelectTag(tag && tag->data == d4 ? tag->index : -1);
}

namespace {
const xbase::TagInfo& Info(TAG4* tag) {
  return tag->data->cursor.GetTable().Tag(static_cast<std::size_t>(tag->index)).cdx->Info();
}
}  // namespace

const char* t4alias(TAG4* tag) { return tag ? Info(tag).name.c_str() : ""; }
const char* t4expr(TAG4* tag) { return tag ? Info(tag).expression.c_str() : ""; }
const char* t4filter(TAG4* tag) { return tag ? Info(tag).filter.c_str() : ""; }
int t4unique(TAG4* tag) { return tag && Info(tag).unique ? 1 : 0; }
int t4descending(TAG4* tag) { return tag && Info(tag).descending ? 1 : 0; }

// --- Position -----------------------------------------------------------------

int d4top(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, static_cast<int>(xbase::kErrRead), [&] { return Cursor(d4).Top(); });
}

int d4bottom(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, static_cast<int>(xbase::kErrRead), [&] { return Cursor(d4).Bottom(); });
}

int d4skip(DATA4* d4, long n) {
  if (!d4) return -1;
  return Guarded(d4->code, static_cast<int>(xbase::kErrRead), [&] { return Cursor(d4).Skip(n); });
}

int d4go(DATA4* d4, long recno) {
  if (!d4) return -1;
  return Guarded(d4->code, static_cast<int>(xbase::kErrRead), [&] {
    // Numbers outside 1 to 0xFFFFFFFF are refused before the cast, so the uint32 conversion never
    // wraps.
    if (recno < 1 || recno > 0xFFFFFFFFL) throw Error(xbase::kErrRead, "record " + std::to_string(recno) + " does not exist");
    return Cursor(d4).Go(static_cast<std::uint32_t>(recno));
  });
}

int d4go_eof(DATA4* d4) {
  if (!d4) return -1;
  return Cursor(d4).GoEof();
}

int d4seek(DATA4* d4, const char* key) {
  if (!d4) return -1;
  return Guarded(d4->code, static_cast<int>(xbase::kErrUsage), [&] {
    auto& cursor = Cursor(d4);
    if (cursor.SelectedTag() < 0) throw Error(xbase::kErrUsage, "no tag is selected to seek in");
    const auto& info = cursor.GetTable().Tag(static_cast<std::size_t>(cursor.SelectedTag())).cdx->Info();
    // A character key is taken as UTF-8 and converted to the table's code page, which throws when
    // a character has no byte there. Other key types pass as given to EncodeSeekKey.
    std::string text = info.keyType == xbase::KeyType::Character
                           ? cursor.GetTable().Codes().FromUtf8(key ? key : "", "the seek key")
                           : std::string(key ? key : "");
    return cursor.Seek(xbase::EncodeSeekKey(text, info));
  });
}

int d4seek_double(DATA4* d4, double key) {
  if (!d4) return -1;
  return Guarded(d4->code, static_cast<int>(xbase::kErrUsage), [&] {
    auto& cursor = Cursor(d4);
    if (cursor.SelectedTag() < 0) throw Error(xbase::kErrUsage, "no tag is selected to seek in");
    const auto& info = cursor.GetTable().Tag(static_cast<std::size_t>(cursor.SelectedTag())).cdx->Info();
    // On a date tag the double is a Julian day number, truncated by the cast: 2451545.7 seeks
    // 2451545.
    xbase::Value v = info.keyType == xbase::KeyType::Date ? xbase::Value::Date(static_cast<std::int64_t>(key))
                                                          : xbase::Value::Num(key);
    return cursor.Seek(xbase::EncodeKey(v, info));
  });
}

int d4eof(DATA4* d4) { return d4 && Cursor(d4).Eof() ? 1 : 0; }
int d4bof(DATA4* d4) { return d4 && Cursor(d4).Bof() ? 1 : 0; }
long d4recno(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1L, [&] {
    auto& cursor = Cursor(d4);
    cursor.Record();  // notices a record that a pack took away
    return static_cast<long>(cursor.RecNo());
  });
}
long d4reccount(DATA4* d4) {
  if (!d4) return 0;
  return Guarded(d4->code, -1L, [&] {
    xbase::Table& table = Cursor(d4).GetTable();
    xbase::Table::ReadScope scope(table);  // the count another process committed
    return static_cast<long>(table.RecordCount());
  });
}

// --- Changes ------------------------------------------------------------------

int d4deleted(DATA4* d4) {
  if (!d4) return 0;
  return Guarded(d4->code, 0, [&] { return Cursor(d4).Deleted() ? 1 : 0; });
}

void d4delete(DATA4* d4) {
  if (d4) Guarded(d4->code, 0, [&] { Cursor(d4).SetDeleted(true); return 0; });
}

void d4recall(DATA4* d4) {
  if (d4) Guarded(d4->code, 0, [&] { Cursor(d4).SetDeleted(false); return 0; });
}

int d4append_start(DATA4* d4, int useMemoEntries) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).AppendStart(useMemoEntries != 0); return 0; });
}

int d4append(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).Append(); return 0; });
}

void d4blank(DATA4* d4) {
  if (d4) Guarded(d4->code, 0, [&] { Cursor(d4).Blank(); return 0; });
}

int d4flush(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().FlushBatch(); return 0; });
}

int d4batch_begin(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().BeginBatch(); return 0; });
}

int d4batch_end(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().EndBatch(); return 0; });
}

namespace xbase {

WriteBatch::WriteBatch(DATA4* d4) {
  if (!d4) return;
  code_ = d4->code;
  // table_ is set only when the batch began, so Finish and the destructor end only batches that
  // were begun.
  if (d4batch_begin(d4) == 0) table_ = d4->shared;
}

WriteBatch::~WriteBatch() {
  if (!table_) return;
  // Nobody is left to hear of a failure here: the environment's error stays
  // what it was (the error on its way out is the one to report).
  const int code = code_ ? code_->errorCode : 0;
  std::string text = code_ ? code_->errorText : std::string();
  Finish();
  if (code_) {
    code_->errorCode = code;
    code_->errorText = std::move(text);
  }
}

int WriteBatch::Finish() {
  if (!table_) return 0;
  // Taking table_ first makes a second Finish, or the destructor after Finish, return 0 without
  // ending the batch twice.
  auto table = std::move(table_);
  table_.reset();
  return Guarded(code_, -1, [&] { table->EndBatch(); return 0; });
}

ReadBatch::ReadBatch(DATA4* d4) {
  if (!d4) return;
  code_ = d4->code;
  // If the ReadScope cannot be made, scope_ stays null and Breathe does nothing.
  Guarded(d4->code, 0, [&] {
    Table& table = Cursor(d4).GetTable();
    scope_ = std::make_shared<Table::ReadScope>(table);
    table_ = d4->shared;
    chunkStart_ = std::chrono::steady_clock::now();
    return 0;
  });
}

ReadBatch::~ReadBatch() { scope_.reset(); }

int ReadBatch::Breathe() {
  if (!scope_) return 0;
  // The clock is read every few calls only: a record costs far less.
  if (++calls_ % 64 != 0) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - chunkStart_ < kChunk) return 0;
  // 1 when LetWritersIn reports true, 0 when it reports false, -1 when it fails.
  const int changed = Guarded(code_, -1, [&] { return table_->LetWritersIn() ? 1 : 0; });
  // Without its lock the batch ends, so that the calls lock one by one.
  if (changed < 0) scope_.reset();
  // The chunk restarts whether or not writers got in, so the next check waits a full kChunk.
  chunkStart_ = std::chrono::steady_clock::now();
  return changed;
}

TableMark MarkOf(DATA4* d4) {
  if (!d4) return {};
  const Table& table = d4->cursor.GetTable();
  // The mark pairs the table's rewrite count with its record count at this moment.
  return {table.Rewrites(), table.RecordCount()};
}

std::shared_ptr<void>& DerivedValue(DATA4* d4, const std::string& name) { return d4->cursor.GetTable().Derived(name); }

}  // namespace xbase

int d4lock(DATA4* d4, long recno) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] {
    // Records outside 1 to 0x07FFFFFF are refused with kErrUsage before any lock is taken.
    if (recno < 1 || recno > 0x07FFFFFF) throw Error(xbase::kErrUsage, "record " + std::to_string(recno) + " cannot be locked");
    Cursor(d4).GetTable().LockRecord(static_cast<std::uint32_t>(recno));
    return 0;
  });
}

int d4lock_append(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().LockAppend(); return 0; });
}

int d4lock_file(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().LockFile(); return 0; });
}

int d4lock_all(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] {
    auto& table = Cursor(d4).GetTable();
    // The file lock is taken before the append lock.
    table.LockFile();
    table.LockAppend();
    return 0;
  });
}

int d4unlock(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().UnlockAll(); return 0; });
}

int d4pack(DATA4* d4) {
  if (!d4) return -1;
  // After the pack the cursor goes back to the top, since the record it stood on may have been
  // dropped.
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().Pack(); Cursor(d4).Top(); return 0; });
}

int d4memo_compress(DATA4* d4) {
  if (!d4) return -1;
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().CompressMemo(); return 0; });
}

int d4reindex(DATA4* d4) {
  if (!d4) return -1;
  // Reindex rebuilds the tags the cursor walks, so the cursor restarts at the top.
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().Reindex(); Cursor(d4).Top(); return 0; });
}

int d4zap(DATA4* d4) {
  if (!d4) return -1;
  // As after pack and reindex, the cursor restarts at the top.
  return Guarded(d4->code, -1, [&] { Cursor(d4).GetTable().Zap(); Cursor(d4).Top(); return 0; });
}

// --- State --------------------------------------------------------------------

std::shared_ptr<DATA4STATE> d4save_state(DATA4* d4) {
  if (!d4) return nullptr;
  auto state = std::make_shared<DATA4STATE>();
  // The state is wrapped in a shared DATA4STATE so that a caller can keep it while moving the
  // cursor and hand it back to d4restore_state.
  state->state = Cursor(d4).Save();
  return state;
}

int d4restore_state(DATA4* d4, const std::shared_ptr<DATA4STATE>& state) {
  if (!d4 || !state) return -1;
  // A null handle or state gives -1 without touching the cursor.
  return Guarded(d4->code, -1, [&] { Cursor(d4).Restore(state->state); return 0; });
}
