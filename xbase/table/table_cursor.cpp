/*
 * Keeps a current record number, a copy of that record's bytes, and flags for end of file,
 * beginning of file and a record being built for append. Reads go through Refresh, which compares
 * the version the cursor last saw with the table's and rereads the buffer, or moves to the end
 * when the record is gone. Moves count record numbers, or, with a tag selected, step through that
 * tag from a remembered index entry that is trusted only while the version and record number still
 * match. Writes change a copy of the buffer, write it to the table and only then replace the
 * buffer, so a write that throws leaves the cursor as it was. Between AppendStart and Append the
 * record lives only in the buffer, with memo texts kept in pending_.
 */
#include "xbase/table/table_cursor.h"

#include <cstdio>
#include <cstring>

#include "xbase/base/error.h"
#include "xbase/format/dbf_field.h"

namespace xbase {
namespace {

// True for fields stored as raw bytes, which a blank record must zero rather than fill with
// spaces; 'B' only in Visual tables, and memo-type fields only when they are 4 bytes wide.
bool IsBinaryType(const DbfHeader& h, const DbfField& f) {
  switch (f.type) {
    case 'I': case 'T': case 'Y': case '0': case 'Q': case 'W':
      return true;
    case 'B':
      return h.IsVisual();
    case 'M': case 'G': case 'P':
      return f.length == 4;
    default:
      return false;
  }
}

// Strips spaces only, not tabs: "  12 " gives "12", and an all-blank value gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// The buffer is sized from the header's record length, and Top places the new cursor by whatever
// tag is selected at this point.
TableCursor::TableCursor(std::shared_ptr<Table> table)
    : table_(std::move(table)), record_(table_->Header().recordLength, ' ') {
  Top();
}

// Byte 0, the deletion flag, is left alone. The varchar pass runs after the zeroing, because 'Q'
// is also zeroed as binary and must then be given its empty value.
void TableCursor::BlankInto(std::vector<char>& record) const {
  const DbfHeader& h = table_->Header();
  std::fill(record.begin() + 1, record.end(), ' ');
  for (const auto& f : h.fields) {
    if (IsBinaryType(h, f)) std::memset(record.data() + f.offset, 0, static_cast<std::size_t>(f.length));
  }
  // Varchar and varbinary fields hold an empty value (length 0), once _NullFlags is cleared.
  for (const auto& f : h.fields) {
    if (f.type == 'V' || f.type == 'Q') PutFieldBytes(f, record.data(), {});
  }
}

// Example: a cursor on record 10 after a pack that leaves 7 records finds the version changed,
// moves to record 8 and sets eof_.
void TableCursor::Refresh() const {
  if (appending_) return;  // a record being appended is only in the buffer
  Table::ReadScope scope(*table_);
  if (version_ == table_->Version()) return;
  version_ = table_->Version();
  if (eof_) {
    std::fill(record_.begin(), record_.end(), ' ');
    return;
  }
  if (recno_ < 1 || recno_ > table_->RecordCount()) {
    // The record went away (pack or zap): the handle now stands at the end.
    recno_ = table_->RecordCount() + 1;
    eof_ = true;
    std::fill(record_.begin(), record_.end(), ' ');
    return;
  }
  table_->ReadRecord(recno_, record_.data());
}

const char* TableCursor::Record() const {
  Refresh();
  return record_.data();
}

// The record is read before StandOn takes the version, so the buffer and version_ agree; StandOn
// clears entry_, and callers on a tag set it again afterwards.
void TableCursor::Load(std::uint32_t recno) {
  table_->ReadRecord(recno, record_.data());
  StandOn(recno);
}

void TableCursor::StandOn(std::uint32_t recno) {
  version_ = table_->Version();
  recno_ = recno;
  eof_ = bof_ = false;
  appending_ = false;
  pending_.clear();
  entry_.reset();
}

// Always blank, so an append that starts from here begins with empty values; bof_ is set only for
// an empty table.
void TableCursor::SetEof() {
  recno_ = table_->RecordCount() + 1;
  eof_ = true;
  bof_ = table_->RecordCount() == 0;
  appending_ = false;
  pending_.clear();
  entry_.reset();
  std::fill(record_.begin(), record_.end(), ' ');
  BlankInto(record_);
  version_ = table_->Version();
}

// A record being appended counts as current even though eof_ may have been set before.
void TableCursor::RequireRecord() const {
  if (eof_ && !appending_) throw Error(kErrUsage, "there is no current record (end of file)");
}

Value TableCursor::Field(int index) const {
  Table::ReadScope scope(*table_);
  Refresh();
  // pending_ is passed only while appending, so memo text not yet written is read from it.
  return table_->FieldValue(index, record_.data(), appending_ ? &pending_ : nullptr);
}

std::optional<std::string_view> TableCursor::CharacterBytes(int index) const {
  Table::ReadScope scope(*table_);
  Refresh();
  return table_->CharacterBytes(index, record_.data());
}

bool TableCursor::Deleted() const {
  Refresh();
  return record_[0] == '*';
}

std::optional<Value> TableCursor::FieldByName(std::string_view name) const {
  int index = table_->FieldIndex(name);
  if (index < 0) return std::nullopt;
  return Field(index);
}

// An out-of-range tag falls back to record order (-1); a new tag drops entry_, which belonged to
// the old one.
void TableCursor::SelectTag(int tag) {
  if (tag < -1 || tag >= static_cast<int>(table_->TagCount())) tag = -1;
  if (tag != tag_) entry_.reset();
  tag_ = tag;
}

std::string TableCursor::CurrentKey() const {
  if (tag_ < 0) return {};
  Table::ReadScope scope(*table_);
  return table_->KeyOf(static_cast<std::size_t>(tag_), *this);
}

// The rebuilt entry uses the record's key as it is now, which may differ from where the tag stored
// it before a change.
IndexEntry TableCursor::CurrentEntry() const {
  if (entry_ && entryVersion_ == table_->Version() && entry_->recno == recno_) return *entry_;
  return IndexEntry{CurrentKey(), recno_};
}

int TableCursor::Top() { return MoveToEnd(false); }

int TableCursor::Bottom() { return MoveToEnd(true); }

// An empty tag or table leaves both eof_ and bof_ set and returns kEof.
int TableCursor::MoveToEnd(bool last) {
  Table::ReadScope scope(*table_);
  if (tag_ >= 0) {
    const CdxTag& tag = *table_->Tag(static_cast<std::size_t>(tag_)).cdx;
    auto e = last ? tag.Last() : tag.First();
    if (!e) {
      SetEof();
      bof_ = true;
      return kEof;
    }
    Load(e->recno);
    entry_ = e;
    entryVersion_ = table_->Version();
    return kSuccess;
  }
  if (table_->RecordCount() == 0) {
    SetEof();
    bof_ = true;
    return kEof;
  }
  Load(last ? table_->RecordCount() : 1);
  return kSuccess;
}

// From the end, a backward skip counts Bottom as its first step: Skip(-1) lands on the last
// record, Skip(-3) takes two more steps back.
int TableCursor::Skip(long n) {
  Table::ReadScope scope(*table_);
  if (appending_) {
    // Moving away from a record that was never appended abandons it.
    SetEof();
  }
  Refresh();
  if (n == 0) return eof_ ? kEof : kSuccess;
  if (eof_) {
    if (n > 0) return kEof;
    int r = Bottom();
    if (r != kSuccess) return r;
    ++n;
    if (n == 0) return kSuccess;
  }
  if (tag_ < 0) {
    // Computed in long long so a large n cannot wrap: from record 5, n = -10 gives -5, which lands
    // on record 1 with kBof.
    long long target = static_cast<long long>(recno_) + n;
    if (target > static_cast<long long>(table_->RecordCount())) {
      SetEof();
      return kEof;
    }
    if (target < 1) {
      Load(1);
      bof_ = true;
      return kBof;
    }
    Load(static_cast<std::uint32_t>(target));
    return kSuccess;
  }
  const CdxTag& cdx = *table_->Tag(static_cast<std::size_t>(tag_)).cdx;
  // Step from the remembered tag position when it is still current (no copy
  // of the key on the common path), else from the record's key as it is now.
  std::optional<IndexEntry> cur;
  // from points into entry_ or cur; cur is always set after the loops, because n is never zero
  // here.
  if (!(entry_ && entryVersion_ == table_->Version() && entry_->recno == recno_)) entry_ = CurrentEntry();
  const IndexEntry* from = &*entry_;
  for (; n > 0; --n) {
    cur = cdx.Next(*from);
    if (!cur) {
      SetEof();
      return kEof;
    }
    from = &*cur;
  }
  for (; n < 0; ++n) {
    cur = cdx.Prev(*from);
    if (!cur) {
      // Stepping back past the first entry stands on the first one and reports kBof.
      int r = Top();
      bof_ = true;
      return r == kSuccess ? kBof : r;
    }
    from = &*cur;
  }
  Load(cur->recno);
  entry_ = std::move(cur);
  entryVersion_ = table_->Version();
  return kSuccess;
}

// An out-of-range number throws and leaves the cursor where it was.
int TableCursor::Go(std::uint32_t recno) {
  Table::ReadScope scope(*table_);
  if (recno < 1 || recno > table_->RecordCount()) {
    throw Error(kErrRead, "record " + std::to_string(recno) + " does not exist (the table has " +
                              std::to_string(table_->RecordCount()) + ")");
  }
  if (recno == recno_ && !eof_ && !appending_ && version_ == table_->Version()) {
    // Already there, and the buffer is what the file holds (the scope above
    // picked up other processes' changes): a grid asking for one row's cells
    // reads the record once.
    bof_ = false;
    return kSuccess;
  }
  Load(recno);
  return kSuccess;
}

int TableCursor::GoEof() {
  Table::ReadScope scope(*table_);
  SetEof();
  return kEof;
}

// Without an exact match the cursor stands on the entry Seek returned and reports kAfter; with
// none, it goes to the end.
int TableCursor::Seek(std::string_view key) {
  if (tag_ < 0) throw Error(kErrUsage, "no tag is selected to seek in");
  Table::ReadScope scope(*table_);
  const CdxTag& cdx = *table_->Tag(static_cast<std::size_t>(tag_)).cdx;
  bool found = false;
  auto e = cdx.Seek(key, found);
  if (!e) {
    SetEof();
    return kEof;
  }
  Load(e->recno);
  entry_ = std::move(e);
  entryVersion_ = table_->Version();
  return found ? kSuccess : kAfter;
}

// Memo text comes from pending_ while appending, otherwise from the memo file through the block in
// the record; every path converts through the table's code page.
std::string TableCursor::FieldText(int field) const {
  Table::ReadScope scope(*table_);
  Refresh();
  const DbfHeader& h = table_->Header();
  const DbfField& f = h.fields[static_cast<std::size_t>(field)];
  if (h.IsMemoField(f)) {
    if (appending_) {
      auto it = pending_.find(field);
      if (it != pending_.end()) return table_->Codes().ToUtf8(it->second);
    }
    return table_->Codes().ToUtf8(table_->ReadMemo(field, record_.data()));
  }
  return table_->Codes().ToUtf8(xbase::FieldText(f, record_.data(), h.IsVisual()));
}

std::uint32_t TableCursor::MemoLength(int field) const {
  Table::ReadScope scope(*table_);
  Refresh();
  if (appending_) {
    auto it = pending_.find(field);
    if (it != pending_.end()) return static_cast<std::uint32_t>(it->second.size());
  }
  return table_->MemoLength(field, record_.data());
}

// Turns text into the field's stored bytes, or throws kErrType. refuse always throws, so returning
// its result only satisfies the compiler.
std::string TableCursor::Encode(int field, std::string_view utf8) const {
  const DbfHeader& h = table_->Header();
  const DbfField& f = h.fields[static_cast<std::size_t>(field)];
  std::string_view trimmed = TrimBlanks(utf8);
  auto refuse = [&](const std::string& why) -> std::string {
    throw Error(kErrType, "\"" + std::string(utf8) + "\" " + why + " for field " + f.name);
  };
  switch (f.type) {
    case 'C': {
      std::string bytes = table_->Codes().FromUtf8(utf8, "field " + f.name);
      // resize pads with spaces and also cuts text longer than the field.
      bytes.resize(static_cast<std::size_t>(f.length), ' ');
      return bytes;
    }
    case 'V':
    case 'Q': {
      // Varchar text in the code page, varbinary bytes as given; the length
      // byte is laid out when stored (PutFieldBytes).
      std::string bytes = f.type == 'V' ? table_->Codes().FromUtf8(utf8, "field " + f.name) : std::string(utf8);
      if (bytes.size() > static_cast<std::size_t>(f.length)) return refuse("is longer than the field");
      return bytes;
    }
    case 'N':
    case 'F':
      // A blank value stores blanks; otherwise the number is laid out by FormatNumber with the
      // field's length and decimals.
      if (trimmed.empty()) return std::string(static_cast<std::size_t>(f.length), ' ');
      if (!LooksNumeric(trimmed)) return refuse("is not a number");
      return FormatNumber(ParseNumber(trimmed), f.length, f.decimals, f.name);
    case 'D': {
      if (trimmed.empty()) return std::string(8, ' ');
      if (trimmed.size() != 8 || ParseDate(trimmed) == 0) return refuse("is not a date (CCYYMMDD)");
      return std::string(trimmed);
    }
    case 'L':
      if (trimmed.empty()) return " ";
      // Only the first character counts: IsTrueByte decides true, and F, f, N or n mean false.
      if (IsTrueByte(trimmed[0])) return "T";
      if (trimmed[0] == 'F' || trimmed[0] == 'f' || trimmed[0] == 'N' || trimmed[0] == 'n') return "F";
      return refuse("is not a logical value");
    case 'I': case 'B': case 'Y':
      if (trimmed.empty()) return std::string(static_cast<std::size_t>(f.length), '\0');
      if (!LooksNumeric(trimmed)) return refuse("is not a number");
      break;
    default:
      throw Error(kErrType, "field " + f.name + " of type " + std::string(1, f.type) + " cannot be assigned");
  }
  // The binary numeric types.
  double v = ParseNumber(trimmed);
  std::string bytes(static_cast<std::size_t>(f.length), '\0');
  if (f.type == 'I') {
    // The cast truncates toward zero: 2.7 is stored as 2.
    if (v < -2147483648.0 || v > 2147483647.0) return refuse("does not fit");
    auto i = static_cast<std::int32_t>(v);
    std::memcpy(bytes.data(), &i, 4);
  } else if (f.type == 'B') {
    // Bytes are copied in host byte order.
    std::memcpy(bytes.data(), &v, 8);
  } else {
    // Currency is scaled by 10000 and rounded half away from zero: 1.23456 becomes 12345.6 + 0.5,
    // stored as 12346.
    auto c = static_cast<std::int64_t>(v * 10000.0 + (v < 0 ? -0.5 : 0.5));
    std::memcpy(bytes.data(), &c, 8);
  }
  return bytes;
}

// While appending, only the buffer changes; otherwise entry_ is dropped because the key may have
// changed.
void TableCursor::Store(int field, const std::string& bytes) {
  const DbfField& f = table_->Fields()[static_cast<std::size_t>(field)];
  if (appending_) {
    PutFieldBytes(f, record_.data(), bytes);
    return;
  }
  std::vector<char> copy = record_;
  PutFieldBytes(f, copy.data(), bytes);
  table_->WriteRecord(recno_, copy.data());
  record_ = std::move(copy);
  version_ = table_->Version();
  entry_.reset();
}

void TableCursor::Assign(int field, std::string_view utf8) {
  Refresh();
  RequireRecord();
  const DbfField& f = table_->Fields()[static_cast<std::size_t>(field)];
  // While appending, memo text waits in pending_ for Append; otherwise WriteMemoField works on a
  // copy, whose block pointer it may change.
  if (table_->IsMemo(field)) {
    if (!table_->HasMemoFile()) throw Error(kErrMemo, table_->Path() + " has no memo file");
    std::string bytes = table_->Codes().FromUtf8(utf8, "field " + f.name);
    if (appending_) {
      pending_[field] = std::move(bytes);
      return;
    }
    std::vector<char> copy = record_;
    table_->WriteMemoField(recno_, copy.data(), field, bytes);
    record_ = std::move(copy);
    version_ = table_->Version();
    entry_.reset();
    return;
  }
  Store(field, Encode(field, utf8));
}

void TableCursor::AssignNull(int field) {
  Refresh();
  RequireRecord();
  const DbfField& f = table_->Fields()[static_cast<std::size_t>(field)];
  std::vector<char> copy = record_;
  SetNullField(f, copy.data());
  // A pending memo text is dropped so that Append does not write it over the null.
  if (appending_) {
    record_ = std::move(copy);
    pending_.erase(field);
    return;
  }
  table_->WriteRecord(recno_, copy.data());
  record_ = std::move(copy);
  version_ = table_->Version();
  entry_.reset();
}

void TableCursor::AssignNumber(int field, double value) {
  Refresh();
  RequireRecord();
  const DbfField& f = table_->Fields()[static_cast<std::size_t>(field)];
  switch (f.type) {
    case 'N':
    case 'F':
      Store(field, FormatNumber(value, f.length, f.decimals, f.name));
      return;
    case 'L':
      Store(field, value != 0.0 ? "T" : "F");
      return;
    case 'D':
      // The number is taken as an integer date value for FormatDate; other types go through the
      // text path and Encode.
      Store(field, FormatDate(static_cast<std::int64_t>(value)));
      return;
    default: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.15g", value);
      Assign(field, buffer);
    }
  }
}

void TableCursor::SetDeleted(bool deleted) {
  Refresh();
  RequireRecord();
  char flag = deleted ? '*' : ' ';
  // No write when the flag already matches.
  if (record_[0] == flag) return;
  if (appending_) {
    record_[0] = flag;
    return;
  }
  std::vector<char> copy = record_;
  copy[0] = flag;
  table_->WriteRecord(recno_, copy.data());
  record_ = std::move(copy);
  version_ = table_->Version();
}

void TableCursor::Blank() {
  Refresh();
  if (appending_) {
    BlankInto(record_);
    pending_.clear();
    return;
  }
  RequireRecord();
  std::vector<char> copy = record_;
  BlankInto(copy);
  table_->WriteRecord(recno_, copy.data());
  record_ = std::move(copy);
  version_ = table_->Version();
  entry_.reset();
}

// From the end, the buffer starts blank; otherwise the current record's bytes serve as the
// template. recno_ 0 marks a record not yet written.
void TableCursor::AppendStart(bool useMemoEntries) {
  Refresh();
  if (eof_) BlankInto(record_);
  appending_ = true;
  recno_ = 0;
  eof_ = bof_ = false;
  pending_.clear();
  entry_.reset();
  record_[0] = ' ';
  // Block pointers are cleared so the new record does not share the template's memo blocks.
  if (!useMemoEntries) {
    const DbfHeader& h = table_->Header();
    for (const auto& f : h.fields) {
      if (h.IsMemoField(f)) SetMemoBlock(f, record_.data(), 0);
    }
  }
}

std::uint32_t TableCursor::Append() {
  // An implicit start keeps the current record's memo pointers.
  if (!appending_) AppendStart(true);
  std::vector<char> copy = record_;
  std::uint32_t recno = table_->Append(copy.data(), pending_);
  // Table::Append may have changed the copy, so the buffer takes it afterwards.
  record_ = std::move(copy);  // as written, with its memo pointers
  StandOn(recno);
  return recno;
}

TableCursor::State TableCursor::Save() const {
  State s;
  s.tag = tag_;
  s.recno = recno_;
  s.eof = eof_;
  s.bof = bof_;
  s.appending = appending_;
  // The bytes are kept only while appending; otherwise Restore reloads from the record number.
  if (appending_) {
    s.record = record_;
    s.memos = pending_;
  }
  return s;
}

void TableCursor::Restore(const State& s) {
  Table::ReadScope scope(*table_);
  SelectTag(s.tag);
  // A saved append is taken back only if the record length still matches the table's.
  if (s.appending && s.record.size() == record_.size()) {
    record_ = s.record;
    pending_ = s.memos;
    appending_ = true;
    recno_ = 0;
    eof_ = bof_ = false;
    entry_.reset();
    return;
  }
  if (s.eof || s.recno < 1 || s.recno > table_->RecordCount()) {
    SetEof();
  } else {
    Load(s.recno);
  }
  // Restored last, because Load and SetEof both set bof_ themselves.
  bof_ = s.bof;
}

}  // namespace xbase
