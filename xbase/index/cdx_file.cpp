/*
 * Opens, checks and creates compound index files. Open and Reload read the tag directory, itself a
 * tree whose keys are tag names and whose record numbers are tag header offsets. They then decode
 * each tag header and make one tree per tag over a shared page store. Create validates the tags,
 * builds every tree into one image in memory, writes it and opens the result, so it passes the
 * same checks as any file read. Check walks all trees with one set of seen pages, then the free
 * list.
 */
#include "xbase/index/cdx_file.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_set>

#include "xbase/base/file_io.h"
#include "xbase/index/cdx_build.h"
#include "xbase/index/cdx_header.h"
#include "xbase/index/cdx_pages.h"
#include "xbase/index/cdx_tree.h"

namespace xbase {
namespace {

using cdx::kHeaderSize;
using cdx::kNoPage;
using cdx::kPageSize;

// The tag directory: keys are tag names, record numbers the offsets of the
// tag headers.
constexpr int kTagNameLength = 10;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Strips blanks and zero bytes from both ends; tag names in the directory are padded to their key
// length.
std::string Trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

bool SameText(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// The byte that fills out short keys: zero for numeric and date keys, a blank otherwise.
char PadOf(KeyType type) { return type == KeyType::Numeric || type == KeyType::Date ? '\0' : ' '; }

// The directory is read as an unnamed character tag; the empty name is what makes Check messages
// say "tag directory".
TagInfo DirectoryInfo(int keyLength) {
  TagInfo info;
  info.keyLength = keyLength;
  info.keyType = KeyType::Character;
  return info;
}

class CdxFileImpl final : public CdxFile {
 public:
  explicit CdxFileImpl(const std::string& path);

  std::size_t TagCount() const override { return tags_.size(); }
  CdxTag& Tag(std::size_t i) override {
    if (i >= tags_.size()) throw Error(kErrTagName, "index " + store_->Path() + " has no tag number " + std::to_string(i));
    return *tags_[i];
  }
  CdxTag* FindTag(std::string_view nameOrExpression) override;
  std::vector<std::string> Check() const override;
  BlockFile& File() override { return store_->File(); }
  void Reload() override;

 private:
  void Load();
  [[noreturn]] void Fail(const std::string& what) const {
    throw Error(kErrIndex, "index " + store_->Path() + ": " + what);
  }

  // A header in the overlapping form of an earlier release gets the FOR
  // position that other programs expect with the next change of the file.
  void MendOldHeader(std::uint32_t at, const cdx::TagHeader& header) {
    // Only headers decoded in the overlapping form are rewritten. Their FOR position becomes the
    // byte after the key expression's terminating zero, where EncodeTagHeader places it.
    if (!header.oldForPosition) return;
    std::uint8_t bytes[2];
    cdx::PutLE16(bytes, static_cast<std::uint16_t>(header.expression.size() + 1));
    store_->MendWithNextChange(at + cdx::kHeaderForPositionOffset, bytes, 2);
  }

  // The trees are built over *store_. Members are destroyed in reverse order of declaration, so
  // the trees go before the store.
  std::unique_ptr<cdx::PageStore> store_;
  std::unique_ptr<cdx::CdxTree> directory_;
  std::vector<std::unique_ptr<cdx::CdxTree>> tags_;
};

CdxFileImpl::CdxFileImpl(const std::string& path) {
  store_ = std::make_unique<cdx::PageStore>(BlockFile::Open(path));
  Load();
}

// The trees are dropped before store_ is replaced because they were built over it. The open file
// is kept and its size refreshed, and a new store starts with no pages read.
void CdxFileImpl::Reload() {
  tags_.clear();
  directory_.reset();
  std::unique_ptr<BlockFile> file = store_->TakeFile();
  file->RefreshSize();
  store_ = std::make_unique<cdx::PageStore>(std::move(file));
  Load();
}

void CdxFileImpl::Load() {
  if (store_->End() < kHeaderSize) Fail("the file is too short to be an index");
  store_->ReserveHeader(0);

  std::vector<std::uint8_t> bytes(kHeaderSize);
  store_->Read(0, bytes.data(), kHeaderSize);
  cdx::TagHeader header;
  std::string problem = cdx::DecodeTagHeader(bytes.data(), header);
  if (!problem.empty()) Fail("tag directory header: " + problem);
  MendOldHeader(0, header);
  directory_ = std::make_unique<cdx::CdxTree>(*store_, 0, header.root, DirectoryInfo(header.keyLength));

  std::vector<IndexEntry> listed = directory_->StoredEntries();
  std::set<std::uint32_t> offsets;
  // Every offset is validated and reserved before any tag header is read. It must lie on a page
  // boundary, past the directory header and wholly inside the file, and no other tag may share it.
  for (const IndexEntry& e : listed) {
    const std::string name = Upper(Trimmed(e.key));
    const std::uint32_t at = e.recno;
    if (at % kPageSize != 0 || at < kHeaderSize || std::uint64_t(at) + kHeaderSize > store_->End()) {
      Fail("tag " + name + ": header offset " + std::to_string(at) + " is out of range");
    }
    if (!offsets.insert(at).second) Fail("tag " + name + ": header shared with another tag");
    store_->ReserveHeader(at);
  }
  for (const IndexEntry& e : listed) {
    const std::string name = Upper(Trimmed(e.key));
    store_->Read(e.recno, bytes.data(), kHeaderSize);
    problem = cdx::DecodeTagHeader(bytes.data(), header);
    if (!problem.empty()) Fail("tag " + name + ": " + problem);
    MendOldHeader(e.recno, header);
    TagInfo info;
    info.name = name;
    info.expression = header.expression;
    info.filter = header.filter;
    info.descending = header.descending;
    info.unique = (header.options & cdx::kOptUnique) != 0;
    info.keyLength = header.keyLength;
    // Files without this engine's key-type note read as Character until the table calls
    // SetKeyType.
    info.keyType = header.keyType.value_or(KeyType::Character);
    tags_.push_back(std::make_unique<cdx::CdxTree>(*store_, e.recno, header.root, std::move(info)));
  }
}

CdxTag* CdxFileImpl::FindTag(std::string_view nameOrExpression) {
  // Names are matched over all tags before any expression is, so a tag named CUST wins over an
  // earlier tag whose expression is CUST. Comparison ignores case.
  const std::string want = Trimmed(nameOrExpression);
  for (auto& tag : tags_) {
    if (SameText(tag->Info().name, want)) return tag.get();
  }
  for (auto& tag : tags_) {
    if (SameText(Trimmed(tag->Info().expression), want)) return tag.get();
  }
  return nullptr;
}

std::vector<std::string> CdxFileImpl::Check() const {
  std::vector<std::string> problems;
  std::unordered_set<std::uint32_t> seen;
  // One seen set serves the directory and every tag, so a page shared by two trees is reported.
  directory_->Check(problems, seen);
  for (const auto& tag : tags_) tag->Check(problems, seen);

  // The free list: pages on it bear the free mark and belong to no tree.
  std::unordered_set<std::uint32_t> freePages;
  // Each free page holds the next one's offset at bytes 4 to 7. The walk stops at kNoPage, at a
  // page without the free mark, at a repeated page or at a failed read.
  for (std::uint32_t page = store_->FreeHead(); page != kNoPage;) {
    if (!store_->LooksFree(page)) {
      problems.push_back("index " + store_->Path() + ": free list points at page " + std::to_string(page) +
                         ", which is not a free page");
      break;
    }
    if (!freePages.insert(page).second) {
      problems.push_back("index " + store_->Path() + ": free list loops at page " + std::to_string(page));
      break;
    }
    if (seen.count(page)) {
      problems.push_back("index " + store_->Path() + ": page " + std::to_string(page) + " is both free and in use");
    }
    std::uint8_t head[8];
    try {
      store_->Read(page, head, 8);
    } catch (const Error& e) {
      problems.push_back(e.what());
      break;
    }
    page = cdx::GetLE32(head + 4);
  }
  return problems;
}

// Throws kErrUsage before anything is written. Type rules apply to the value length, so a nullable
// numeric tag with keyLength 9 passes as 8.
void ValidateTags(const std::string& path, const std::vector<TagInfo>& tags,
                  const std::vector<std::vector<IndexEntry>>& entries) {
  auto fail = [&](const std::string& what) { throw Error(kErrUsage, "cannot create index " + path + ": " + what); };
  if (entries.size() != tags.size()) fail("the entries do not match the tags");
  std::set<std::string> names;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const TagInfo& t = tags[i];
    const std::string name = Upper(t.name);
    // Trimmed also removes zero bytes, so a name with a blank or zero byte at either end is
    // refused.
    if (name.empty() || name.size() > kTagNameLength || Trimmed(name) != name) {
      fail("tag name \"" + t.name + "\" must have 1 to 10 characters and no blanks at either end");
    }
    if (!names.insert(name).second) fail("tag name " + name + " is used twice");
    const int valueLength = t.ValueKeyLength();
    const bool badNumber = (t.keyType == KeyType::Numeric && valueLength != 8 && valueLength != 4) ||
                           (t.keyType == KeyType::Date && valueLength != 8);
    if (valueLength < 1 || t.keyLength > cdx::kMaxKeyLength || badNumber ||
        (t.keyType == KeyType::Logical && valueLength != 1)) {
      fail("tag " + name + ": key length " + std::to_string(t.keyLength) + " does not suit its key type");
    }
    if (!cdx::ExpressionsFit(t.expression, t.filter)) fail("tag " + name + ": the expressions are too long");
    for (const IndexEntry& e : entries[i]) {
      if (e.key.size() != static_cast<std::size_t>(t.keyLength)) {
        fail("tag " + name + ": a key of " + std::to_string(e.key.size()) + " bytes where the tag's keys have " +
             std::to_string(t.keyLength));
      }
    }
  }
}

// Sorted entries without repeated pairs; a unique tag keeps the lowest
// record number of each key.
std::vector<IndexEntry> SortedEntries(std::vector<IndexEntry> list, bool unique) {
  std::sort(list.begin(), list.end(), [](const IndexEntry& a, const IndexEntry& b) {
    int c = a.key.compare(b.key);  // std::string compares bytes as unsigned char
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
  // The unary + turns each lambda into a plain function pointer, so both branches have one type.
  // std::unique keeps the first of each run, which after the sort has the lowest record number:
  // ('A',7),('A',3) leave ('A',3) in a unique tag and both otherwise.
  bool (*same)(const IndexEntry&, const IndexEntry&) =
      unique ? +[](const IndexEntry& a, const IndexEntry& b) { return a.key == b.key; }
             : +[](const IndexEntry& a, const IndexEntry& b) { return a == b; };
  list.erase(std::unique(list.begin(), list.end(), same), list.end());
  return list;
}

}  // namespace

std::unique_ptr<CdxFile> CdxFile::Open(const std::string& path) { return std::make_unique<CdxFileImpl>(path); }

std::unique_ptr<CdxFile> CdxFile::Create(const std::string& path, const std::vector<TagInfo>& tags,
                                         const std::vector<std::vector<IndexEntry>>& entries) {
  ValidateTags(path, tags, entries);

  // Tags in directory order (by name).
  std::vector<std::size_t> order(tags.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The sort by upper-case name fixes where each header lies: the n-th tag in this order has its
  // header at (1 + n) * kHeaderSize.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return Upper(tags[a].name) < Upper(tags[b].name); });

  // Layout: the directory header, the tag headers, each tag's pages, then
  // the directory's pages.
  std::vector<std::uint8_t> image(kHeaderSize * (1 + tags.size()));
  std::vector<IndexEntry> directory;
  for (std::size_t n = 0; n < order.size(); ++n) {
    const TagInfo& t = tags[order[n]];
    const std::uint32_t headerAt = kHeaderSize * static_cast<std::uint32_t>(1 + n);
    cdx::KeyFormat format{t.keyLength, PadOf(t.keyType)};
    // firstPage is the image's current size, so page offsets in the tree are file offsets.
    cdx::BuiltTree built = cdx::BuildTree(SortedEntries(entries[order[n]], t.unique), format,
                                          static_cast<std::uint32_t>(image.size()));
    cdx::TagHeader header;
    header.root = built.root;
    header.freeList = kNoPage;
    header.keyLength = t.keyLength;
    header.options = cdx::kOptCompact | cdx::kOptCompound | (t.unique ? cdx::kOptUnique : 0) |
                     (t.filter.empty() ? 0 : cdx::kOptFor);
    header.descending = t.descending;
    header.expression = t.expression;
    header.filter = t.filter;
    header.keyType = t.keyType;
    cdx::EncodeTagHeader(header, image.data() + headerAt);
    image.insert(image.end(), built.pages.begin(), built.pages.end());

    std::string name = Upper(t.name);
    // Directory keys are names padded with blanks to the ten-byte key length.
    name.resize(kTagNameLength, ' ');
    directory.push_back({name, headerAt});
  }
  // BuildTree needs ascending keys, so the padded names are sorted again byte for byte, as the
  // tree orders them.
  std::sort(directory.begin(), directory.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  cdx::BuiltTree built = cdx::BuildTree(directory, cdx::KeyFormat{kTagNameLength, ' '},
                                        static_cast<std::uint32_t>(image.size()));
  cdx::TagHeader header;
  header.root = built.root;
  header.freeList = kNoPage;
  header.keyLength = kTagNameLength;
  header.options = cdx::kOptCompact | cdx::kOptCompound | cdx::kOptDirectory;
  cdx::EncodeTagHeader(header, image.data());
  image.insert(image.end(), built.pages.begin(), built.pages.end());
  // Pages are addressed by 32-bit offsets, so an image longer than kNoPage is refused before the
  // file is created.
  if (image.size() > kNoPage) throw Error(kErrCreate, "cannot create index " + path + ": it would pass 4 GB");

  {
    // The block closes the file before Open reads it back, so the returned index is loaded and
    // validated like any opened file.
    auto file = BlockFile::Create(path);
    file->Write(0, image.data(), image.size());
  }
  return Open(path);
}

}  // namespace xbase
