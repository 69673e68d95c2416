#include "xbase/table/table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "xbase/base/error.h"
#include "xbase/expr/expr_text.h"
#include "xbase/format/dbf_field.h"
#include "xbase/index/index_key.h"
#include "xbase/table/commit_journal.h"
#include "xbase/table/table_def.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The process's open tables by full path: every handle on a file shares one.
std::map<std::string, std::weak_ptr<Table>>& Registry() {
  static std::map<std::string, std::weak_ptr<Table>> tables;
  return tables;
}

std::string RegistryKey(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
  return ec ? path : p.string();
}

// Whether the keys of a tag carry the null marker byte: its key expression
// is a nullable field (of a Visual FoxPro table) and its keys are one byte
// longer than the field's value needs.
bool KeysCarryNullMarker(const Table& table, const Expression& key, const TagInfo& info) {
  std::string name(expr::TrimLeft(expr::TrimRight(info.expression)));
  for (std::string_view sep : {"->", "."}) {
    const std::size_t at = name.rfind(sep);
    if (at != std::string::npos) name = name.substr(at + sep.size());
  }
  const int field = table.FieldIndex(name);
  if (field < 0 || table.Fields()[static_cast<std::size_t>(field)].nullBit < 0) return false;
  switch (KeyTypeOf(key.Type())) {
    case KeyType::Character: return info.keyLength == key.Length() + 1;
    case KeyType::Numeric: return info.keyLength == 9 || info.keyLength == 5;
    case KeyType::Date: return info.keyLength == 9;
    case KeyType::Logical: return info.keyLength == 2;
  }
  return false;
}

}  // namespace

std::pair<std::string, MemoFormat> FindMemoFile(const std::string& path, const std::string& fptPath,
                                                std::uint8_t version) {
  // dBase tables with memo fields: III 0x83, IV 0x8B, 0x8E and 0xCB.
  const bool dbase = version == 0x83 || version == 0x8B || version == 0x8E || version == 0xCB;
  const std::string fpt = FindFileIgnoringCase(fptPath);
  const std::string dbt = FindFileIgnoringCase(SiblingPath(path, "dbt"));
  const MemoFormat dbtFormat = version == 0x83 ? MemoFormat::DbaseIII : MemoFormat::DbaseIV;
  if (!dbt.empty() && (dbase || fpt.empty())) return {dbt, dbtFormat};
  return {fpt, MemoFormat::Fpt};
}

std::string FindFileIgnoringCase(const std::string& path) {
  if (FileExists(path)) return path;
  fs::path p(path);
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::string name = p.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualsIgnoringCase(it->path().filename().string(), name) && it->is_regular_file(ec)) {
      return (p.has_parent_path() ? folder / it->path().filename() : it->path().filename()).string();
    }
  }
  return {};
}

std::string SiblingPath(const std::string& path, std::string_view extension) {
  if (path.size() < 3) return path + std::string(extension);
  return path.substr(0, path.size() - 3) + std::string(extension);
}

std::optional<Value> RecordView::FieldByName(std::string_view name) const {
  int index = table_.FieldIndex(name);
  if (index < 0) return std::nullopt;
  return Field(index);
}

Table::Table(std::string path) : path_(std::move(path)) {
  std::string stem = fs::path(path_).stem().string();
  alias_ = Upper(stem);
}

Table::~Table() {
  try {
    batchDepth_ = 0;
    Settle();
    CheckpointAtClose();
  } catch (const Error&) {
    // Closing cannot report; EndBatch and every change outside a batch
    // already wrote or reported what they changed. What a failed write left
    // held goes nowhere: written after the file that failed (records without
    // their memo blocks) it would damage the table. The change mark stays
    // set, and the next open mends the rest.
    for (BlockFile* file : FilesInWriteOrder()) file->DropHeld();
  }
  auto& registry = Registry();
  auto it = registry.find(RegistryKey(path_));
  if (it != registry.end() && it->second.expired()) registry.erase(it);
}

std::string Table::MemoPath() const {
  bool upper = !path_.empty() && std::isupper(static_cast<unsigned char>(path_.back()));
  return SiblingPath(path_, upper ? "FPT" : "fpt");
}

std::string Table::IndexPath() const {
  bool upper = !path_.empty() && std::isupper(static_cast<unsigned char>(path_.back()));
  return SiblingPath(path_, upper ? "CDX" : "cdx");
}

std::shared_ptr<Table> Table::Open(const std::string& path, std::chrono::milliseconds lockTimeout) {
  std::string key = RegistryKey(path);
  auto& registry = Registry();
  auto it = registry.find(key);
  if (it != registry.end()) {
    if (auto open = it->second.lock()) return open;
  }
  std::shared_ptr<Table> table(new Table(path));
  table->lockTimeout_ = lockTimeout;
  // Commits of a system start that is over may be in the journal only: they
  // are written again before anything is read (table_commit.cpp).
  ReplayJournalOfEarlierStart(path, lockTimeout);
  // Another program may extend the file just after it counted its new
  // record in the header: a count past the file's end is read again a few
  // times, with the locks let go in between, before the table is taken for
  // damaged.
  for (int attempt = 1;; ++attempt) try {
    // Read the headers while no other process is changing them: under the
    // index lock, shared (the table's header lock without an index), taken
    // through a file of its own that is closed again afterwards.
    std::string index = FindFileIgnoringCase(table->IndexPath());
    // The header lock too, first (the order writers take them in): another
    // program appends under it alone, and its count and record must be read
    // together.
    std::unique_ptr<BlockFile> header;
    if (!index.empty()) {
      header = BlockFile::Open(path, false);
      header->Lock(lock_bytes::kHeader, 1, LockMode::Shared, table->lockTimeout_);
    }
    auto guard = BlockFile::Open(index.empty() ? path : index, false);
    guard->Lock(lock_bytes::kIndex, 1, LockMode::Shared, table->lockTimeout_);
    table->OpenFiles();
    break;
  } catch (const Error& e) {
    constexpr int kCountRereads = 20;
    const bool countPastEnd = e.code() == kErrData && std::string_view(e.what()).find("larger than the file holds") !=
                                                          std::string_view::npos;
    if (!countPastEnd || attempt >= kCountRereads) throw;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // A writer cut short left its mark: mend what it left before anyone reads.
  // (A table read leniently is never changed, not even to mend.)
  if (table->dbf_->Writable() && table->dbf_->ChangeMark() && !table->ReadOnly()) {
    WriteScope mend(*table, WriteKind::Whole);
  }
  registry[key] = table;
  return table;
}

void Table::OpenFiles() {
  dbf_ = DbfFile::Open(path_);
  std::string codePageWarning;
  codePage_ = CodePage::ForReading(dbf_->Header().languageByte, codePageWarning);
  memo_.reset();
  memoMissing_ = false;
  if (dbf_->Header().HasMemo()) {
    auto [memoPath, format] = FindMemoFile(path_, MemoPath(), dbf_->Header().version);
    // Without its memo file the table is read, its memo fields as NULL.
    memoMissing_ = memoPath.empty();
    if (!memoMissing_) memo_ = MemoFile::Open(memoPath, dbf_->Writable(), format);
  }
  NoteOpenWarnings(codePageWarning);
  std::string indexPath = FindFileIgnoringCase(IndexPath());
  if (!indexPath.empty()) {
    cdx_ = CdxFile::Open(indexPath);
    CompileTags();
  }
}

void Table::CompileTags() {
  tags_.clear();
  unusableTags_.clear();
  if (!cdx_) return;
  for (std::size_t i = 0; i < cdx_->TagCount(); ++i) {
    CdxTag& tag = cdx_->Tag(i);
    const TagInfo& info = tag.Info();
    try {
      TableTag t{&tag, Expression::Parse(info.expression, *this), std::nullopt};
      if (!info.filter.empty()) t.filter = Expression::Parse(info.filter, *this);
      tag.SetKeyType(KeyTypeOf(t.key.Type()));  // files of other programs do not note it
      tag.SetNullable(KeysCarryNullMarker(*this, t.key, info));
      tags_.push_back(std::move(t));
    } catch (const Error& e) {
      // A tag this engine cannot evaluate (a function or a field it does not
      // know) is left out; the table is read without it, but not written,
      // since the tag could not be kept up to date.
      unusableTags_.push_back({info.name, info.expression, e.what()});
    }
  }
}

// The tags' definitions checked against the fields: names, expressions,
// key types and lengths. Throws Error naming the tag.
std::vector<TagInfo> TagInfosFor(const DbfHeader& header, const std::vector<TagDef>& tagDefs) {
  std::vector<TagInfo> infos;
  {
    DbfHeader copy = header;
    // A scope over the new fields for compiling the expressions.
    struct Scope : ExprScope {
      const DbfHeader& h;
      explicit Scope(const DbfHeader& header) : h(header) {}
      std::optional<FieldInfo> FindField(std::string_view, std::string_view name) const override {
        for (std::size_t i = 0; i < h.fields.size(); ++i) {
          if (EqualsIgnoringCase(h.fields[i].name, name)) {
            const auto& f = h.fields[i];
            return FieldInfo{static_cast<int>(i), f.type, f.length, f.decimals};
          }
        }
        return std::nullopt;
      }
      std::string ToTableText(std::string_view utf8) const override { return CodePage(1252).FromUtf8(utf8, "expression"); }
    } scope(copy);
    std::set<std::string> names;
    for (const auto& def : tagDefs) {
      TagInfo info;
      info.name = Upper(def.name);
      if (info.name.empty() || info.name.size() > 10 || !names.insert(info.name).second) {
        throw Error(kErrTagName, "\"" + def.name + "\" is not a valid tag name (1 to 10 characters, once)");
      }
      info.expression = def.expression;
      info.filter = def.filter;
      info.unique = def.unique;
      info.descending = def.descending;
      try {
        Expression key = Expression::Parse(def.expression, scope);
        if (!def.filter.empty()) {
          Expression filter = Expression::Parse(def.filter, scope);
          if (filter.Type() != ValueType::Logical) throw Error(kErrExpression, "the FOR expression is not logical");
        }
        info.keyType = KeyTypeOf(key.Type());
        switch (info.keyType) {
          case KeyType::Character: info.keyLength = key.Length(); break;
          case KeyType::Logical: info.keyLength = 1; break;
          default: info.keyLength = 8; break;
        }
        if (info.keyLength < 1 || info.keyLength > 240) {
          throw Error(kErrExpression, "the key would be " + std::to_string(info.keyLength) + " bytes long (1 to 240)");
        }
      } catch (const Error& e) {
        throw Error(e.code(), "tag " + info.name + ": " + e.what());
      }
      infos.push_back(std::move(info));
    }
  }

  return infos;
}

std::shared_ptr<Table> Table::Create(const std::string& path, const std::vector<FieldDef>& fields,
                                     const std::vector<TagDef>& tagDefs) {
  std::vector<FieldDefLike> defs;
  for (const auto& f : fields) defs.push_back({f.name, f.type, f.length, f.decimals});
  DbfHeader header = MakeDbfHeader(defs, CodePage(1252).LanguageByte());
  std::shared_ptr<Table> table(new Table(path));
  if (!FindFileIgnoringCase(path).empty()) throw Error(kErrCreate, "cannot create " + path + ": the file exists");
  if (header.HasMemo() && !FindFileIgnoringCase(table->MemoPath()).empty()) {
    throw Error(kErrCreate, "cannot create " + table->MemoPath() + ": the file exists");
  }
  if (!tagDefs.empty() && !FindFileIgnoringCase(table->IndexPath()).empty()) {
    throw Error(kErrCreate, "cannot create " + table->IndexPath() + ": the file exists");
  }

  // Check the tags against the fields before anything is written.
  std::vector<TagInfo> infos = TagInfosFor(header, tagDefs);

  DbfFile::Create(path, header);
  if (header.HasMemo()) MemoFile::Create(table->MemoPath());
  if (!infos.empty()) {
    CdxFile::Create(table->IndexPath(), infos, std::vector<std::vector<IndexEntry>>(infos.size()));
  }
  return Open(path);
}

int Table::FieldIndex(std::string_view name) const {
  const auto& fields = Fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (EqualsIgnoringCase(fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<FieldInfo> Table::FindField(std::string_view alias, std::string_view name) const {
  if (!alias.empty() && !EqualsIgnoringCase(alias, alias_)) return std::nullopt;
  int i = FieldIndex(name);
  if (i < 0) return std::nullopt;
  const auto& f = Fields()[static_cast<std::size_t>(i)];
  return FieldInfo{i, f.type, f.length, f.decimals};
}

std::string Table::ToTableText(std::string_view utf8) const { return codePage_.FromUtf8(utf8, "the expression"); }

std::string Table::ReadMemo(int field, const char* record) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (memoMissing_) return {};
  std::uint32_t block = MemoBlockOf(f, record);
  if (block == 0) return {};
  if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
  return memo_->Read(block);
}

std::uint32_t Table::MemoLength(int field, const char* record) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (memoMissing_) return 0;
  std::uint32_t block = MemoBlockOf(f, record);
  if (block == 0) return 0;
  if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
  return memo_->Length(block);
}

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

std::optional<std::string_view> Table::CharacterBytes(int field, const char* record) const {
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  if (f.type != 'C' || Header().IsMemoField(f) || IsNullField(f, record)) return std::nullopt;
  return FieldValueBytes(f, record);
}

bool Table::InTag(std::size_t tag, const ExprRecord& record) const {
  const auto& t = tags_[tag];
  if (!t.filter) return true;
  Value v = t.filter->Evaluate(record);
  return v.type == ValueType::Logical && v.logical;
}

std::string Table::KeyOf(std::size_t tag, const ExprRecord& record) const {
  const auto& t = tags_[tag];
  const TagInfo& info = t.cdx->Info();
  return EncodeKey(t.key.Evaluate(record), info);
}

int Table::FindTag(std::string_view nameOrExpression) const {
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (EqualsIgnoringCase(tags_[i].cdx->Info().name, nameOrExpression)) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (EqualsIgnoringCase(tags_[i].cdx->Info().expression, nameOrExpression)) return static_cast<int>(i);
  }
  return -1;
}

void Table::RemoveFromTag(std::size_t tag, const std::string& key, std::uint32_t recno) {
  CdxTag& cdx = *tags_[tag].cdx;
  if (!cdx.Info().unique) {
    cdx.Remove(key, recno);
    return;
  }
  // A unique tag lists one record per key. When that record leaves, the
  // first other record with the key takes its place.
  bool found = false;
  auto entry = cdx.Seek(key, found);
  if (!found || !entry || entry->key != key || entry->recno != recno) return;
  cdx.Remove(key, recno);
  std::vector<char> buffer(Header().recordLength);
  for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
    if (r == recno) continue;
    dbf_->ReadRecord(r, buffer.data());
    RecordView view(*this, buffer.data(), r);
    if (InTag(tag, view) && KeyOf(tag, view) == key) {
      cdx.Insert(key, r);
      return;
    }
  }
}

void Table::UpdateTags(std::uint32_t recno, const char* oldRecord, const char* newRecord) {
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    RecordView newView(*this, newRecord, recno);
    bool newIn = InTag(i, newView);
    std::string newKey = newIn ? KeyOf(i, newView) : std::string();
    bool oldIn = false;
    std::string oldKey;
    if (oldRecord) {
      RecordView oldView(*this, oldRecord, recno);
      oldIn = InTag(i, oldView);
      if (oldIn) oldKey = KeyOf(i, oldView);
    }
    if (oldIn && newIn && oldKey == newKey) continue;
    if (oldIn) RemoveFromTag(i, oldKey, recno);
    if (newIn) tags_[i].cdx->Insert(newKey, recno);
  }
}

void Table::RefuseWritesWithUnusableTags() const {
  RefuseWritesWhenReadOnly();
  if (unusableTags_.empty()) return;
  const UnusableTag& t = unusableTags_.front();
  throw Error(kErrIndex, path_ + " is open for reading only: its tag " + t.name + " (" + t.expression +
                             ") cannot be kept up to date: " + t.reason);
}

void Table::WriteRecord(std::uint32_t recno, const char* record) {
  RefuseWritesWithUnusableTags();
  std::vector<char> old(Header().recordLength);
  // Evaluate the new keys before anything is written, so that a key that
  // cannot be formed leaves the record and its tags as they were.
  if (!tags_.empty()) {
    RecordView view(*this, record, recno);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (InTag(i, view)) KeyOf(i, view);
    }
  }
  WriteScope scope(*this, WriteKind::Record, recno);
  dbf_->ReadRecord(recno, old.data());
  dbf_->WriteRecord(recno, record);
  ++version_;
  UpdateTags(recno, old.data(), record);
  Settle();
}

void Table::WriteMemoField(std::uint32_t recno, char* record, int field, std::string_view text) {
  RefuseWritesWithUnusableTags();
  if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
  const auto& f = Fields()[static_cast<std::size_t>(field)];
  WriteScope scope(*this, WriteKind::Record, recno);
  // Read the pointer from the file, not from the caller's buffer: the blocks
  // to reuse are those the stored record owns.
  std::vector<char> stored(Header().recordLength);
  dbf_->ReadRecord(recno, stored.data());
  std::uint32_t oldBlock = 0;
  try {
    oldBlock = MemoBlockOf(f, stored.data());
  } catch (const Error&) {
    oldBlock = 0;  // an unreadable pointer is replaced, never followed
  }
  std::uint32_t block = memo_->Write(oldBlock, text);
  SetMemoBlock(f, record, block);
  ClearNullFlag(f, record);
  WriteRecord(recno, record);
}

std::uint32_t Table::Append(char* record, const PendingMemos& pending) {
  RefuseWritesWithUnusableTags();
  const auto& fields = Fields();
  // Keys first: a record whose key cannot be formed is not added.
  if (!tags_.empty()) {
    RecordView view(*this, record, RecordCount() + 1, &pending);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (InTag(i, view)) KeyOf(i, view);
    }
  }
  // Memos, then the record and its count, then the index (docs/xbase.md).
  WriteScope scope(*this, WriteKind::Append);
  // The new record is written under its own lock too, as other programs
  // write theirs.
  const std::uint32_t adding = RecordCount() + 1;
  AcquireRecordLock(adding);
  struct Unlock {
    Table& table;
    std::uint32_t recno;
    ~Unlock() { table.ReleaseRecordLock(recno); }
  } unlock{*this, adding};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!Header().IsMemoField(fields[i])) continue;
    int index = static_cast<int>(i);
    auto it = pending.find(index);
    std::string text = it != pending.end() ? it->second : ReadMemo(index, record);
    if (text.empty()) {
      SetMemoBlock(fields[i], record, 0);
      continue;
    }
    if (!memo_) throw Error(kErrMemo, path_ + " has no memo file");
    SetMemoBlock(fields[i], record, memo_->Write(0, text));
  }
  std::uint32_t recno = dbf_->AppendRecord(record);
  ++version_;
  ++appends_;
  UpdateTags(recno, nullptr, record);
  Settle();
  return recno;
}

std::vector<BlockFile*> Table::FilesInWriteOrder() const {
  // Memos before the records that point at them, records before the index
  // entries that point at them.
  std::vector<BlockFile*> files;
  if (memo_) files.push_back(&memo_->File());
  if (dbf_) files.push_back(&dbf_->File());
  if (cdx_) files.push_back(&cdx_->File());
  return files;
}

void Table::BeginBatch() {
  if (batchDepth_++ > 0) return;
  for (BlockFile* file : FilesInWriteOrder()) HoldIfInBatch(*file);
}

void Table::HoldIfInBatch(BlockFile& file) {
  // A durable change holds its writes too, so that its commit can put them
  // out in the order that keeps a power cut mendable.
  const bool durableUnit = unitOpen_ && durability_ == Durability::Full;
  if ((batchDepth_ > 0 || durableUnit) && file.Writable()) file.HoldWrites();
}

void Table::EndBatch() {
  if (batchDepth_ == 0) throw Error(kErrUsage, "no write batch of " + path_ + " is under way");
  --batchDepth_;
  Settle();
}

void Table::WriteHeld() {
  if (unitOpen_ && durability_ == Durability::Full) {
    CommitHeld();
  } else {
    for (BlockFile* file : FilesInWriteOrder()) {
      if (!file->Holding()) continue;
      file->FlushWrites();
      HoldIfInBatch(*file);
    }
  }
  // A batch's locks are let go once what they guard is written.
  if (writeDepth_ == 0 && unitOpen_) EndUnit();
}

void Table::Settle() {
  std::size_t held = 0;
  bool holding = false;
  for (BlockFile* file : FilesInWriteOrder()) {
    held += file->HeldBytes();
    holding = holding || file->Holding();
  }
  if (batchDepth_ > 0 ? held > kBatchLimit : holding) WriteHeld();
}

std::vector<std::vector<IndexEntry>> Table::BuildEntries() const {
  std::vector<std::vector<IndexEntry>> entries(tags_.size());
  std::vector<char> buffer(Header().recordLength);
  for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
    dbf_->ReadRecord(r, buffer.data());
    RecordView view(*this, buffer.data(), r);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (InTag(i, view)) entries[i].push_back({KeyOf(i, view), r});
    }
  }
  return entries;
}

void Table::Reindex() {
  RefuseWritesWithUnusableTags();
  WriteScope scope(*this, WriteKind::Whole);
  RebuildIndex();
  Settle();  // a durable commit reports its failure here, not in the scope's end
}

void Table::RebuildIndex() {
  ++version_;
  if (!cdx_) return;
  WriteHeld();
  // Build the new index beside the old one, so that a failure while building
  // leaves the old index as it was; then write it over the old file rather
  // than moving it into place: another xBase program keeps the old file open
  // and would go on writing into it, never looking for a new one. It reads
  // the index again when it finds the change counter moved.
  WriteIndexOver(CreateIndexAside(BuildEntries()));
}

void Table::WriteIndexOver(std::unique_ptr<CdxFile> fresh) {
  const std::string freshPath = fresh->File().Path();
  fresh->File().FlushWrites();
  std::vector<char> bytes(fresh->File().Size());
  fresh->File().Read(0, bytes.data(), bytes.size());
  fresh.reset();
  std::error_code ec;
  std::filesystem::remove(freshPath, ec);
  // Cut first, so that the file never holds pages of the old index past the
  // new one's end; a change cut short meanwhile leaves the change mark set,
  // and recovery builds the index again.
  BlockFile& file = cdx_->File();
  SyncMark();
  if (file.Size() > bytes.size()) file.Truncate(bytes.size());
  file.Write(0, bytes.data(), bytes.size());
  tags_.clear();
  cdx_->Reload();
  knownCounter_ = ReadCounter();
  CompileTags();
}

std::unique_ptr<CdxFile> Table::CreateIndexAside(const std::vector<std::vector<IndexEntry>>& entries) {
  std::vector<TagInfo> infos;
  for (const auto& t : tags_) infos.push_back(t.cdx->Info());
  // The new index takes over the locks and the change counter of the old
  // one, which the change moved on when it began.
  auto fresh = CdxFile::Create(cdx_->File().Path() + ".new", infos, entries);
  CarryLocks(fresh->File(), cdx_->File());
  std::uint8_t b[4];
  lock_bytes::EncodeCounter(ReadCounter(), b);
  fresh->File().WriteThrough(lock_bytes::kIndexCounter, b, 4);
  return fresh;
}

void Table::PutIndexInPlace(std::unique_ptr<CdxFile> fresh) {
  fresh->File().RenameTo(cdx_->File().Path());
  tags_.clear();
  // The old file stays open, and locked, until the change is complete:
  // other processes waiting on it then see that it was replaced.
  retired_.push_back(std::shared_ptr<CdxFile>(std::move(cdx_)));
  cdx_ = std::move(fresh);
  knownCounter_ = ReadCounter();
  HoldIfInBatch(cdx_->File());
  CompileTags();
}

void Table::Rewrite(bool pack) {
  if (memo_) memo_->RefuseWrites();
  WriteHeld();
  // Pack and memo compression put their files on the device whatever the
  // durability: the change mark first, then each new file complete before
  // it is moved into place, and the folder after each move, so that the
  // moves reach the device in the order recovery expects.
  {
    const Durability was = durability_;
    durability_ = Durability::Full;
    try {
      SyncMark();
    } catch (...) {
      durability_ = was;
      throw;
    }
    durability_ = was;
  }
  const DbfHeader header = Header();
  // Every new file is complete beside the old one before the first is moved
  // into place: the table, its memo file and (pack) the index of the kept
  // records under their new numbers. A failure before the table is moved
  // removes them and leaves the old files as they were.
  const std::string dbfNew = path_ + ".new";
  const std::string memoNew = memo_ ? memo_->Path() + ".new" : std::string();
  const std::string indexNew = cdx_ ? cdx_->File().Path() + ".new" : std::string();
  std::unique_ptr<DbfFile> out;
  std::unique_ptr<MemoFile> memo;
  std::unique_ptr<CdxFile> index;
  try {
    DbfHeader copy = header;
    copy.recordCount = 0;
    out = DbfFile::Create(dbfNew, copy);
    CarryLocks(out->File(), dbf_->File());
    // Its name on the disk before that of the new memo file: recovery takes
    // a new memo file without a new table for one whose table was moved.
    SyncFolderOf(dbfNew);
    if (memo_) {
      memo = MemoFile::Create(memoNew, memo_->BlockSize());
      CarryLocks(memo->File(), memo_->File());
    }
    {
      // Keep the header bytes the table had (reserved bytes, backlink, and
      // the change mark, which stays set until the change is complete).
      std::vector<char> original(header.headerLength);
      dbf_->File().Read(0, original.data(), original.size());
      out->File().Write(8, original.data() + 8, original.size() - 8);
    }
    std::vector<std::vector<IndexEntry>> entries(pack && cdx_ ? tags_.size() : 0);
    std::vector<char> buffer(header.recordLength);
    std::uint32_t kept = 0;
    for (std::uint32_t r = 1; r <= RecordCount(); ++r) {
      dbf_->ReadRecord(r, buffer.data());
      if (pack && buffer[0] == '*') continue;
      ++kept;
      if (!entries.empty()) {
        // Keys before the memo pointers change: they are read from the old memo file.
        RecordView view(*this, buffer.data(), kept);
        for (std::size_t i = 0; i < tags_.size(); ++i) {
          if (InTag(i, view)) entries[i].push_back({KeyOf(i, view), kept});
        }
      }
      for (std::size_t i = 0; i < header.fields.size(); ++i) {
        if (!header.IsMemoField(header.fields[i]) || !memo) continue;
        std::string text = ReadMemo(static_cast<int>(i), buffer.data());
        SetMemoBlock(header.fields[i], buffer.data(), memo->Write(0, text));
      }
      out->AppendRecord(buffer.data());
    }
    if (pack && cdx_) index = CreateIndexAside(entries);
    out->File().FlushWrites();
    SyncFiles({&out->File(), memo ? &memo->File() : nullptr, index ? &index->File() : nullptr});
    SyncFolderOf(dbfNew);  // their names too
    // The table first: once it is in place the change is made, and what is
    // left beside it (a new memo file, a new index) is moved in after it,
    // here or by recovery.
    out->File().RenameTo(path_);
    SyncFolderOf(path_);
  } catch (...) {
    std::error_code ec;
    if (out) fs::remove(dbfNew, ec);
    if (memo) fs::remove(memoNew, ec);
    if (index) fs::remove(indexNew, ec);
    throw;
  }
  retired_.push_back(std::shared_ptr<DbfFile>(std::move(dbf_)));
  dbf_ = std::move(out);
  HoldIfInBatch(dbf_->File());
  if (memo) {
    const std::string memoPath = memo_->Path();
    memo->File().RenameTo(memoPath);
    SyncFolderOf(memoPath);
    retired_.push_back(std::shared_ptr<MemoFile>(std::move(memo_)));
    memo_ = std::move(memo);
    HoldIfInBatch(memo_->File());
  }
  if (index) {
    const std::string indexPath = cdx_->File().Path();
    PutIndexInPlace(std::move(index));
    SyncFolderOf(indexPath);
  }
  ++version_;
}

void Table::Pack() {
  RefuseWritesWithUnusableTags();
  WriteScope scope(*this, WriteKind::Whole);
  Rewrite(true);
  Settle();
}

void Table::CompressMemo() {
  if (!memo_) return;
  RefuseWritesWhenReadOnly();
  WriteScope scope(*this, WriteKind::Whole);
  Rewrite(false);
  Settle();
}

void Table::Zap() {
  RefuseWritesWithUnusableTags();
  if (memo_) memo_->RefuseWrites();
  WriteScope scope(*this, WriteKind::Whole);
  WriteHeld();
  SyncMark();
  // The count of none on the device before the records are cut: the cut
  // and the end-of-file byte may reach it in any order.
  if (durability_ == Durability::Full) {
    const std::uint8_t none[4] = {0, 0, 0, 0};
    dbf_->File().WriteThrough(4, none, sizeof none);
    dbf_->File().Sync();
  }
  dbf_->SetRecordCount(0);
  // No record points into the memo file on the device before it is cut.
  if (memo_ && durability_ == Durability::Full) dbf_->File().Sync();
  if (memo_) memo_->Clear();
  RebuildIndex();
  Settle();
}

}  // namespace xbase
