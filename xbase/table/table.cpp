#include "xbase/table/table.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "xbase/base/error.h"
#include "xbase/expr/expr_text.h"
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

int Table::FindTag(std::string_view nameOrExpression) const {
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (EqualsIgnoringCase(tags_[i].cdx->Info().name, nameOrExpression)) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (EqualsIgnoringCase(tags_[i].cdx->Info().expression, nameOrExpression)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace xbase
