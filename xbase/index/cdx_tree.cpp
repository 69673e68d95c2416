/*
 * Keeps one tag's B-tree over a PageStore: finding and walking entries in either order, inserting
 * and removing them. Pages are decoded on demand into cache_ through NodeAt; a change edits cached
 * nodes in place and records each edited page in dirty_. Commit encodes those pages, stages them
 * with a moved root pointer and commits the store, and ChangeGuard rolls back a change left
 * uncommitted. Each interior entry holds the greatest (key, record number) of its child, so each
 * search is one binary-search descent from root_ to a leaf, recorded as a Path of chosen indexes.
 * version_ changes with every change, so hint_, which lets Next and Prev step inside the last
 * leaf, never applies to changed pages.
 */
#include "xbase/index/cdx_tree.h"

#include <algorithm>
#include <cstring>

namespace xbase::cdx {
namespace {

// No sound tree comes near this depth (every level at least doubles the
// pages below it); a longer descent means the child pointers loop.
constexpr std::size_t kMaxDepth = 64;

// Numeric and date keys are padded with zero bytes, all others with blanks; the pad must match the
// one the pages were encoded with, which is why SetKeyType drops the cache.
char PadOf(KeyType type) {
  return type == KeyType::Numeric || type == KeyType::Date ? '\0' : ' ';
}

std::string PageName(std::uint32_t page) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", page);
  return text;
}

// Byte order comparison in which a text that is a prefix of the other sorts first; memcmp is
// skipped when either is empty.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// Rolls a change back unless it was committed: the held-back writes are
// dropped and the cached pages re-read, so that a change that failed (a
// damaged page met half-way, a full disk) leaves file and memory as they were.
class CdxTree::ChangeGuard {
 public:
  // Bumping version_ on entry makes any hint_ taken before the change unusable during it.
  explicit ChangeGuard(CdxTree& tree) : tree_(tree) { ++tree_.version_; }
  ~ChangeGuard() {
    // Any exit without Commit, an exception or an Insert that returns early as a no-op, rolls
    // back, which also empties the cache and forgets the entry count.
    if (!done_) tree_.Rollback();
  }
  void Commit() {
    tree_.Commit();
    done_ = true;
  }

 private:
  CdxTree& tree_;
  bool done_ = false;
};

CdxTree::CdxTree(PageStore& store, std::uint32_t headerOffset, std::uint32_t root, TagInfo info)
    : store_(store), headerOffset_(headerOffset), root_(root), committedRoot_(root), info_(std::move(info)) {
  format_.keyLength = info_.keyLength;
  format_.pad = PadOf(info_.keyType);
}

void CdxTree::SetKeyType(KeyType type) {
  if (type == info_.keyType) return;
  info_.keyType = type;
  format_.pad = PadOf(type);
  cache_.clear();  // pages decoded with the other pad byte
  ++version_;
}

// An empty tag name stands for the tag directory. Always throws Error(kErrIndex) naming file, tag
// and page in hexadecimal.
[[noreturn]] void CdxTree::Fail(std::uint32_t page, const std::string& what) const {
  std::string tag = info_.name.empty() ? std::string("tag directory") : "tag " + info_.name;
  throw Error(kErrIndex, "index " + store_.Path() + ", " + tag + ", page " + PageName(page) + ": " + what);
}

// Entries order by their keyLength key bytes, then by record number, so equal keys are kept in
// record order; both keys must hold at least keyLength bytes.
int CdxTree::Compare(std::string_view keyA, std::uint32_t recA, std::string_view keyB, std::uint32_t recB) const {
  int c = std::memcmp(keyA.data(), keyB.data(), static_cast<std::size_t>(format_.keyLength));
  if (c != 0) return c < 0 ? -1 : 1;
  return recA < recB ? -1 : (recA > recB ? 1 : 0);
}

// A cached node may carry edits not yet written and is returned without reading the file. A page
// read from the store sees the change's held-back writes. Nodes are held by unique_ptr, so the
// returned reference stays valid until the page is erased or the cache cleared.
Node& CdxTree::NodeAt(std::uint32_t page) const {
  auto it = cache_.find(page);
  if (it != cache_.end()) return *it->second;
  if (!store_.ValidPage(page)) Fail(page, "page offset is out of range or not on a page boundary");
  std::uint8_t bytes[kPageSize];
  try {
    store_.Read(page, bytes, kPageSize);
  } catch (const Error& e) {
    Fail(page, e.what());
  }
  auto node = std::make_unique<Node>();
  std::string problem = DecodeNode(bytes, format_, *node);
  if (!problem.empty()) Fail(page, problem);
  Node& ref = *node;
  cache_.emplace(page, std::move(node));
  return ref;
}

// ---- finding entries -------------------------------------------------------

template <class Before>
CdxTree::Path CdxTree::Descend(Before before) const {
  Path path;
  std::uint32_t page = root_;
  for (;;) {
    if (path.size() >= kMaxDepth) Fail(page, "child pages form a loop");
    const Node& node = NodeAt(page);
    std::size_t lo = 0, hi = node.Count();
    // `before` is true for entries strictly ahead of the target, so the search leaves lo at the
    // first entry for which it is false; in a leaf lo may equal Count, one past the last entry.
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (before(node.Key(mid, format_.keyLength), node.recnos[mid])) lo = mid + 1; else hi = mid;
    }
    if (node.leaf) {
      path.push_back({page, lo});
      return path;
    }
    if (node.Count() == 0) Fail(page, "interior page has no keys");
    // Each interior entry holds the greatest entry of its child, so the first
    // child whose greatest entry is not before the target holds the target.
    if (lo == node.Count()) lo = node.Count() - 1;
    // Past every entry, lo was clamped to the last child, so the descent ends one past the end of
    // the rightmost leaf. Example: children ending at C, F and K with target G give lo 2, the
    // child ending at K.
    path.push_back({page, lo});
    page = node.children[lo];
  }
}

CdxTree::Path CdxTree::LowerBound(std::string_view key, std::uint32_t recno) const {
  // The first entry at or after (key, recno), possibly as a position one past a leaf's end.
  return Descend([&](std::string_view k, std::uint32_t r) { return Compare(k, r, key, recno) < 0; });
}

// Climbs from the leaf's parent to the nearest level with an entry to the right, steps it, then
// follows first children down to index 0 of a leaf. When the leaf is the rightmost one the path is
// left untouched and false is returned.
bool CdxTree::NextLeaf(Path& path) const {
  for (std::size_t i = path.size() - 1; i-- > 0;) {
    const Node& node = NodeAt(path[i].page);
    if (path[i].index + 1 < node.Count()) {
      path.resize(i + 1);
      ++path[i].index;
      std::uint32_t page = node.children[path[i].index];
      for (;;) {
        if (path.size() >= kMaxDepth) Fail(page, "child pages form a loop");
        const Node& child = NodeAt(page);
        path.push_back({page, 0});
        if (child.leaf) return true;
        if (child.Count() == 0) Fail(page, "interior page has no keys");
        page = child.children[0];
      }
    }
  }
  return false;
}

// The mirror of NextLeaf, ending at index Count of the new leaf so that StepBack's decrement lands
// on its last entry.
bool CdxTree::PrevLeaf(Path& path) const {
  for (std::size_t i = path.size() - 1; i-- > 0;) {
    if (path[i].index > 0) {
      path.resize(i + 1);
      --path[i].index;
      std::uint32_t page = NodeAt(path[i].page).children[path[i].index];
      for (;;) {
        if (path.size() >= kMaxDepth) Fail(page, "child pages form a loop");
        const Node& child = NodeAt(page);
        if (child.leaf) {
          path.push_back({page, child.Count()});
          return true;
        }
        if (child.Count() == 0) Fail(page, "interior page has no keys");
        path.push_back({page, child.Count() - 1});
        page = child.children.back();
      }
    }
  }
  return false;
}

// Moves past leaves that are empty or exhausted; false when nothing lies at or after the position.
bool CdxTree::SettleForward(Path& path) const {
  while (path.back().index >= NodeAt(path.back().page).Count()) {
    if (!NextLeaf(path)) return false;
  }
  return true;
}

// Moves to the entry before the position, skipping empty leaves; false at the start of the tree.
bool CdxTree::StepBack(Path& path) const {
  while (path.back().index == 0) {
    if (!PrevLeaf(path)) return false;
  }
  --path.back().index;
  return true;
}

// Empty at a leaf's end; otherwise the position becomes the hint for the next step.
std::optional<IndexEntry> CdxTree::EntryAt(const Path& path) const {
  const Node& leaf = NodeAt(path.back().page);
  const std::size_t i = path.back().index;
  if (i >= leaf.Count()) return std::nullopt;
  Remember(path);
  return IndexEntry{std::string(leaf.Key(i, format_.keyLength)), leaf.recnos[i]};
}

// The version stamp ties the hint to the tree state it was taken in.
void CdxTree::Remember(const Path& path) const {
  hint_ = Hint{path.back().page, path.back().index, version_};
}

void CdxTree::TrimCache() const {
  // About 256 KB of decoded pages: a walk needs only the path from the root.
  // A write batch changes pages all over the tree (keys in random order), so
  // while one holds the file's writes more pages are kept (about 2 MB).
  constexpr std::size_t kMaxCachedPages = 512;
  constexpr std::size_t kMaxCachedPagesInBatch = 4096;
  const std::size_t limit = store_.File().Holding() ? kMaxCachedPagesInBatch : kMaxCachedPages;
  // The cache is cleared only with no dirty pages, since it holds a change's only copy of edited
  // nodes; operations call this first, before they hold references into the cache.
  if (cache_.size() > limit && dirty_.empty()) cache_.clear();
}

std::optional<IndexEntry> CdxTree::StoredFirst() const {
  TrimCache();
  // A predicate that never holds follows first children to index 0 of the leftmost leaf.
  Path path = Descend([](std::string_view, std::uint32_t) { return false; });
  if (!SettleForward(path)) return std::nullopt;
  return EntryAt(path);
}

std::optional<IndexEntry> CdxTree::StoredLast() const {
  TrimCache();
  // One that always holds ends one past the last entry of the rightmost leaf, and StepBack moves
  // onto it.
  Path path = Descend([](std::string_view, std::uint32_t) { return true; });
  if (!StepBack(path)) return std::nullopt;
  return EntryAt(path);
}

std::optional<IndexEntry> CdxTree::StoredNext(const IndexEntry& from) const {
  // A key of the wrong length matches no stored entry, so no step is taken.
  if (from.key.size() != static_cast<std::size_t>(format_.keyLength)) return std::nullopt;
  // Walking entry by entry: step within the page of the last entry handed out.
  if (hint_.version == version_) {
    auto it = cache_.find(hint_.page);
    // The hint serves only while the tree is unchanged since it was taken, the page is still a
    // cached leaf, its entry at the hint still equals `from`, and a next entry lies in the same
    // page; otherwise the walk descends afresh.
    if (it != cache_.end() && hint_.index + 1 < it->second->Count() && it->second->leaf &&
        it->second->recnos[hint_.index] == from.recno &&
        it->second->Key(hint_.index, format_.keyLength) == from.key) {
      ++hint_.index;
      const Node& leaf = *it->second;
      return Checked(IndexEntry{std::string(leaf.Key(hint_.index, format_.keyLength)), leaf.recnos[hint_.index]},
                     from, 1, hint_.page);
    }
  }
  TrimCache();
  // With `<= 0` the descent stops at the first entry strictly after `from`, so a step works even
  // when `from` itself is no longer stored.
  Path path = Descend([&](std::string_view k, std::uint32_t r) { return Compare(k, r, from.key, from.recno) <= 0; });
  if (!SettleForward(path)) return std::nullopt;
  return Checked(*EntryAt(path), from, 1, path.back().page);
}

std::optional<IndexEntry> CdxTree::StoredPrev(const IndexEntry& from) const {
  if (from.key.size() != static_cast<std::size_t>(format_.keyLength)) return std::nullopt;
  if (hint_.version == version_) {
    auto it = cache_.find(hint_.page);
    if (it != cache_.end() && hint_.index > 0 && hint_.index < it->second->Count() && it->second->leaf &&
        it->second->recnos[hint_.index] == from.recno &&
        it->second->Key(hint_.index, format_.keyLength) == from.key) {
      --hint_.index;
      const Node& leaf = *it->second;
      return Checked(IndexEntry{std::string(leaf.Key(hint_.index, format_.keyLength)), leaf.recnos[hint_.index]},
                     from, -1, hint_.page);
    }
  }
  TrimCache();
  // LowerBound followed by StepBack yields the last entry strictly before `from`.
  Path path = LowerBound(from.key, from.recno);
  if (!StepBack(path)) return std::nullopt;
  return Checked(*EntryAt(path), from, -1, path.back().page);
}

// direction is 1 or -1; a product of zero or less means the step did not strictly advance.
IndexEntry CdxTree::Checked(IndexEntry entry, const IndexEntry& from, int direction, std::uint32_t page) const {
  // A step that does not move in its direction means damaged pages (keys out
  // of order, a child pointer back up the tree); stopping here keeps walks
  // from running in circles.
  if (Compare(entry.key, entry.recno, from.key, from.recno) * direction <= 0) {
    Fail(page, "keys out of order");
  }
  return entry;
}

// A descending tag's pages are stored in ascending order, so its first entry is the stored last
// and each step runs the stored walk backwards.
std::optional<IndexEntry> CdxTree::First() const { return info_.descending ? StoredLast() : StoredFirst(); }
std::optional<IndexEntry> CdxTree::Last() const { return info_.descending ? StoredFirst() : StoredLast(); }
std::optional<IndexEntry> CdxTree::Next(const IndexEntry& from) const {
  return info_.descending ? StoredPrev(from) : StoredNext(from);
}
std::optional<IndexEntry> CdxTree::Prev(const IndexEntry& from) const {
  return info_.descending ? StoredNext(from) : StoredPrev(from);
}

// A prefix search: only the first min(key size, keyLength) bytes are compared. Example: keyLength
// 10 and key "SM" in ascending order give the first entry starting with "SM", or the entry after
// where one would be, with found false. In descending order `<= 0` ends past every entry whose
// prefix does not sort after "SM", and StepBack lands on the last of them.
std::optional<IndexEntry> CdxTree::Seek(std::string_view key, bool& found) const {
  found = false;
  TrimCache();
  const std::string_view want = key.substr(0, std::min(key.size(), static_cast<std::size_t>(format_.keyLength)));
  auto prefix = [&](std::string_view k) { return CompareBytes(k.substr(0, want.size()), want); };
  std::optional<IndexEntry> entry;
  if (!info_.descending) {
    Path path = Descend([&](std::string_view k, std::uint32_t) { return prefix(k) < 0; });
    if (SettleForward(path)) entry = EntryAt(path);
  } else {
    // In descending order the first entry not before `key` is the last
    // stored entry whose key does not sort after it.
    Path path = Descend([&](std::string_view k, std::uint32_t) { return prefix(k) <= 0; });
    if (StepBack(path)) entry = EntryAt(path);
  }
  // An entry is returned even when found is false: the one where the key would be.
  found = entry && prefix(entry->key) == 0;
  return entry;
}

std::uint64_t CdxTree::EntryCount() const {
  // Computed by one walk over all leaves and kept; Insert and Remove adjust it after a commit, and
  // Rollback forgets it.
  if (!count_) {
    Path path = Descend([](std::string_view, std::uint32_t) { return false; });
    std::uint64_t n = 0;
    do {
      n += NodeAt(path.back().page).Count();
    } while (NextLeaf(path));
    count_ = n;
  }
  return *count_;
}

// Entries in stored order, whatever the tag's direction.
std::vector<IndexEntry> CdxTree::StoredEntries() const {
  std::vector<IndexEntry> all;
  Path path = Descend([](std::string_view, std::uint32_t) { return false; });
  do {
    const Node& leaf = NodeAt(path.back().page);
    for (std::size_t i = 0; i < leaf.Count(); ++i) {
      all.push_back({std::string(leaf.Key(i, format_.keyLength)), leaf.recnos[i]});
    }
  } while (NextLeaf(path));
  return all;
}

// ---- changing the tree -----------------------------------------------------

void CdxTree::CheckKey(std::string_view key) const {
  if (key.size() != static_cast<std::size_t>(format_.keyLength)) {
    throw Error(kErrUsage, "index " + store_.Path() + ", tag " + info_.name + ": a key of " +
                               std::to_string(key.size()) + " bytes where the tag's keys have " +
                               std::to_string(format_.keyLength));
  }
}

void CdxTree::MarkDirty(std::uint32_t page) { dirty_.insert(page); }

// The page comes from the store (the free list head or a new page at the end); its node is cached
// and marked dirty so Commit writes it.
Node& CdxTree::NewNode(bool leaf, std::uint32_t& page) {
  page = store_.Allocate();
  auto node = std::make_unique<Node>();
  node->leaf = leaf;
  Node& ref = *node;
  cache_[page] = std::move(node);
  MarkDirty(page);
  return ref;
}

// Removing the page from dirty_ keeps Commit from encoding the node over the free mark that Free
// stages.
void CdxTree::FreeNode(std::uint32_t page) {
  cache_.erase(page);
  dirty_.erase(page);
  store_.Free(page);
}

// Takes the page out of its level's sibling chain; its own pointers are left as they are.
void CdxTree::Unlink(std::uint32_t page) {
  const Node& node = NodeAt(page);
  const std::uint32_t left = node.left, right = node.right;
  // A neighbour is only changed when it points back at this page, so that a
  // damaged sibling pointer never leads to writing over another page.
  if (left != kNoPage) {
    Node& l = NodeAt(left);
    if (l.right == page) { l.right = right; MarkDirty(left); }
  }
  if (right != kNoPage) {
    Node& r = NodeAt(right);
    if (r.left == page) { r.left = left; MarkDirty(right); }
  }
}

// Sets parent entry j to the child's greatest entry. Returns false when the child is empty or the
// entry already matches, so callers mark the parent dirty only on a real change.
bool CdxTree::SetParentEntry(Node& parent, std::size_t j, const Node& child) {
  if (child.Count() == 0) return false;
  const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
  std::string_view last = child.Key(child.Count() - 1, format_.keyLength);
  const std::uint32_t rec = child.recnos.back();
  if (parent.recnos[j] == rec && parent.Key(j, format_.keyLength) == last) return false;
  parent.keys.replace(j * kl, kl, last);
  parent.recnos[j] = rec;
  return true;
}

void CdxTree::Insert(std::string_view key, std::uint32_t recno) {
  CheckKey(key);
  TrimCache();
  ChangeGuard guard(*this);
  // In a unique tag a key already present under any record makes the insert a no-op; Seek compares
  // the full key here because CheckKey made it exactly keyLength bytes.
  if (info_.unique) {
    bool found = false;
    Seek(key, found);
    if (found) return;
  }
  Path path = LowerBound(key, recno);
  Node& leaf = NodeAt(path.back().page);
  const std::size_t i = path.back().index;
  // The same key and record number are already stored; the insert does nothing.
  if (i < leaf.Count() && Compare(leaf.Key(i, format_.keyLength), leaf.recnos[i], key, recno) == 0) return;
  const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
  // Inserting at the lower-bound position keeps the leaf in (key, record) order.
  leaf.keys.insert(i * kl, key);
  leaf.recnos.insert(leaf.recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  MarkDirty(path.back().page);
  FixAfterInsert(path);
  guard.Commit();
  // The count moves only after the commit, so a failed insert leaves it as Rollback set it.
  if (count_) ++*count_;
}

// Moves the first `count` entries of page into a new page placed before it in the sibling chain
// and returns the new page; the old page keeps the rest, and so its greatest entry.
std::uint32_t CdxTree::SplitOff(std::uint32_t page, std::size_t count) {
  std::uint32_t newPage = kNoPage;
  Node& fresh = NewNode(NodeAt(page).leaf, newPage);
  Node& node = NodeAt(page);
  const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
  fresh.keys.assign(node.keys, 0, count * kl);
  fresh.recnos.assign(node.recnos.begin(), node.recnos.begin() + static_cast<std::ptrdiff_t>(count));
  node.keys.erase(0, count * kl);
  node.recnos.erase(node.recnos.begin(), node.recnos.begin() + static_cast<std::ptrdiff_t>(count));
  if (!node.leaf) {
    fresh.children.assign(node.children.begin(), node.children.begin() + static_cast<std::ptrdiff_t>(count));
    node.children.erase(node.children.begin(), node.children.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // The new page goes in on the left of the old one.
  fresh.left = node.left;
  fresh.right = page;
  // The left neighbour is relinked only when it points back at page, as in Unlink.
  if (node.left != kNoPage) {
    Node& l = NodeAt(node.left);
    if (l.right == page) { l.right = newPage; MarkDirty(node.left); }
  }
  node.left = newPage;
  MarkDirty(page);
  return newPage;
}

// Returns the new pages in left-to-right order, each holding entries that sort before those left
// on page.
std::vector<std::uint32_t> CdxTree::Split(std::uint32_t page, bool appending) {
  std::vector<std::uint32_t> made;
  Node& node = NodeAt(page);
  const std::size_t n = node.Count();
  // Entries added in ascending order (new records with growing keys) would
  // leave every page half full after a split in the middle; at the right
  // edge of the tree the old page keeps all but the newest entry instead.
  if (appending && node.right == kNoPage && n >= 2 &&
      (node.leaf ? LeafBytes(node, 0, n - 1, format_) <= kPageSize : n - 1 <= InteriorCapacity(format_.keyLength))) {
    // Example: a rightmost leaf of 40 entries whose first 39 fit moves those 39 to a new page and
    // keeps only the newest on the old one.
    made.push_back(SplitOff(page, n - 1));
    return made;
  }
  if (!node.leaf) {
    const std::size_t capacity = InteriorCapacity(format_.keyLength);
    while (!Fits(NodeAt(page), format_)) {
      // Cuts off half the entries, at most a page's capacity and at least one, until the rest
      // fits: capacity 27 and 28 entries give a cut of 14.
      made.push_back(SplitOff(page, std::max<std::size_t>(1, std::min(capacity, NodeAt(page).Count() / 2))));
    }
    return made;
  }
  // Prefer two halves near the middle; compression makes the byte sizes of
  // the halves depend on where the cut falls.
  for (std::size_t d = 0; d < n; ++d) {
    // Cut points are tried outward from the middle: for n = 10, 5 first, then 4 and 6, then 3 and
    // 7; cuts at 0 or n are skipped.
    for (std::size_t s : {n / 2 - std::min(d, n / 2), n / 2 + d}) {
      if (s == 0 || s >= n) continue;
      if (LeafBytes(node, 0, s, format_) <= kPageSize && LeafBytes(node, s, n, format_) <= kPageSize) {
        made.push_back(SplitOff(page, s));
        return made;
      }
    }
  }
  // Long keys that compress badly may need more than two pages: cut off the
  // longest run from the left that fits until the rest fits.
  while (!Fits(NodeAt(page), format_)) {
    const Node& rest = NodeAt(page);
    // s grows while the first s + 1 entries fit, and stays below Count so the page keeps at least
    // one entry.
    std::size_t s = 1;
    while (s + 1 < rest.Count() && LeafBytes(rest, 0, s + 1, format_) <= kPageSize) ++s;
    made.push_back(SplitOff(page, s));
  }
  return made;
}

void CdxTree::FixAfterInsert(Path& path) {
  const Node& leaf = NodeAt(path.back().page);
  // The insert counts as an append when the new entry is the last of the rightmost leaf; that
  // choice applies to splits at every level.
  const bool appending = leaf.right == kNoPage && path.back().index + 1 == leaf.Count();
  // Levels are fixed from the leaf up, so a parent that took entries from a split is checked when
  // the loop reaches it.
  for (std::size_t level = path.size(); level-- > 0;) {
    const std::uint32_t page = path[level].page;
    if (!Fits(NodeAt(page), format_)) {
      if (level == 0) {
        // The root is full: a new root above it, with the old root as its
        // only child for now, takes the pages split off.
        std::uint32_t newRoot = kNoPage;
        Node& top = NewNode(false, newRoot);
        const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
        const Node& old = NodeAt(page);
        // The new root's single entry copies the old root's greatest entry, which stays greatest
        // after the split because the old page keeps the right part.
        top.keys.assign(old.Key(old.Count() - 1, format_.keyLength).data(), kl);
        top.recnos.push_back(old.recnos.back());
        top.children.push_back(page);
        root_ = newRoot;
        rootMoved_ = true;
        MarkDirty(page);
        path.insert(path.begin(), Level{newRoot, 0});
        // The old root is now at level 1, so path[level - 1] below is the new root.
        ++level;
      }
      std::vector<std::uint32_t> made = Split(page, appending);
      Node& parent = NodeAt(path[level - 1].page);
      std::size_t j = path[level - 1].index;
      const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
      for (std::uint32_t p : made) {
        const Node& part = NodeAt(p);
        // Each new page goes in before the original child's entry, and j moves past it. Example:
        // the child at entry 2 splits off one page: that page takes entry 2, the child moves to
        // entry 3, and the path records 3.
        parent.keys.insert(j * kl, part.Key(part.Count() - 1, format_.keyLength));
        parent.recnos.insert(parent.recnos.begin() + static_cast<std::ptrdiff_t>(j), part.recnos.back());
        parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(j), p);
        ++j;
      }
      path[level - 1].index = j;
      MarkDirty(path[level - 1].page);
    }
    // The child's greatest entry may have changed (an entry added at its end), so the parent's key
    // for it is refreshed at every level, split or not.
    if (level > 0 && SetParentEntry(NodeAt(path[level - 1].page), path[level - 1].index, NodeAt(page))) {
      MarkDirty(path[level - 1].page);
    }
  }
}

void CdxTree::Remove(std::string_view key, std::uint32_t recno) {
  CheckKey(key);
  TrimCache();
  ChangeGuard guard(*this);
  Path path = LowerBound(key, recno);
  // LowerBound ends one past a leaf's end when the entry is the first of the next leaf, hence the
  // settle before comparing.
  bool there = SettleForward(path);
  if (there) {
    const Node& leaf = NodeAt(path.back().page);
    there = Compare(leaf.Key(path.back().index, format_.keyLength), leaf.recnos[path.back().index], key, recno) == 0;
  }
  // A missing entry throws inside the guard, so the change rolls back.
  if (!there) {
    throw Error(kErrIndex, "index " + store_.Path() + ", tag " + info_.name + ": no entry for record " +
                               std::to_string(recno) + " under the given key");
  }
  Node& leaf = NodeAt(path.back().page);
  const std::size_t i = path.back().index;
  const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
  leaf.keys.erase(i * kl, kl);
  leaf.recnos.erase(leaf.recnos.begin() + static_cast<std::ptrdiff_t>(i));
  MarkDirty(path.back().page);
  FixAfterRemove(path);
  guard.Commit();
  if (count_) --*count_;
}

bool CdxTree::TryMerge(Node& parent, std::size_t j) {
  const std::uint32_t page = parent.children[j];
  const Node& node = NodeAt(page);
  // Small means under a third of a page: fewer than 170 packed bytes for a leaf, under a third of
  // the interior capacity otherwise. A parent's last child is never merged, having no right
  // neighbour under that parent.
  const bool small = node.leaf ? LeafBytes(node, 0, node.Count(), format_) < kPageSize / 3
                               : node.Count() < InteriorCapacity(format_.keyLength) / 3;
  if (!small || j + 1 >= parent.Count()) return false;
  // Merge into the right neighbour under the same parent, whose greatest
  // entry (and so the parent's key for it) stays as it is.
  const std::uint32_t rightPage = parent.children[j + 1];
  Node& right = NodeAt(rightPage);
  if (right.leaf != node.leaf) return false;
  // The merge is built in a copy, so nothing changes when the result does not fit.
  Node merged = right;
  merged.keys.insert(0, node.keys);
  merged.recnos.insert(merged.recnos.begin(), node.recnos.begin(), node.recnos.end());
  if (!node.leaf) merged.children.insert(merged.children.begin(), node.children.begin(), node.children.end());
  if (!Fits(merged, format_)) return false;
  Unlink(page);
  // Unlink may have just set right.left to the merged page's left neighbour; the copy takes that
  // value before replacing right.
  merged.left = right.left;
  right = std::move(merged);
  MarkDirty(rightPage);
  FreeNode(page);
  const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
  // The merged page's entry goes; the right neighbour's entry, now at j, still holds the greatest
  // entry.
  parent.keys.erase(j * kl, kl);
  parent.recnos.erase(parent.recnos.begin() + static_cast<std::ptrdiff_t>(j));
  parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(j));
  return true;
}

void CdxTree::FixAfterRemove(Path& path) {
  const std::size_t kl = static_cast<std::size_t>(format_.keyLength);
  // Runs from the leaf up to the root's children. An emptied page is freed and its parent entry
  // removed, which may empty the parent in turn at the next level.
  for (std::size_t level = path.size() - 1; level > 0; --level) {
    const std::uint32_t page = path[level].page;
    const std::uint32_t parentPage = path[level - 1].page;
    Node& parent = NodeAt(parentPage);
    const std::size_t j = path[level - 1].index;
    if (NodeAt(page).Count() == 0) {
      Unlink(page);
      FreeNode(page);
      parent.keys.erase(j * kl, kl);
      parent.recnos.erase(parent.recnos.begin() + static_cast<std::ptrdiff_t>(j));
      parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(j));
      MarkDirty(parentPage);
      continue;
    }
    // Removing a page's last entry changes its greatest, so the parent's key is refreshed before a
    // merge is tried.
    if (SetParentEntry(parent, j, NodeAt(page))) MarkDirty(parentPage);
    if (TryMerge(parent, j)) MarkDirty(parentPage);
  }
  // A root left with one child hands the root over to it; a root left with
  // none becomes an empty leaf.
  for (;;) {
    Node& root = NodeAt(root_);
    if (root.leaf) break;
    if (root.Count() == 0) {
      // Node{} is an empty leaf with no siblings, and the root page is rewritten as that.
      root = Node{};
      MarkDirty(root_);
      break;
    }
    if (root.Count() > 1) break;
    // The loop repeats, since the single child may itself be an interior page with one child.
    const std::uint32_t child = root.children[0];
    FreeNode(root_);
    root_ = child;
    rootMoved_ = true;
    Node& newRoot = NodeAt(child);
    // A root has no siblings in its level.
    newRoot.left = newRoot.right = kNoPage;
    MarkDirty(child);
  }
}

void CdxTree::Commit() {
  std::uint8_t bytes[kPageSize];
  for (std::uint32_t page : dirty_) {
    // page == root_ sets the root attribute, so a former root after a split or collapse is written
    // without it.
    EncodeNode(NodeAt(page), page == root_, format_, bytes);
    store_.Stage(page, bytes, kPageSize);
  }
  // The header's root pointer is staged only when the root moved; PageStore::Commit writes full
  // pages before such short fields.
  if (rootMoved_) {
    std::uint8_t root[4];
    PutLE32(root, root_);
    store_.Stage(headerOffset_ + kHeaderRootOffset, root, 4);
  }
  store_.Commit();
  dirty_.clear();
  rootMoved_ = false;
  committedRoot_ = root_;
  // Committed pages may differ from those a hint was taken on.
  ++version_;
}

void CdxTree::Rollback() {
  store_.Rollback();
  dirty_.clear();
  // The cache is emptied because its nodes hold the failed change's edits; pages are re-read on
  // next use.
  cache_.clear();
  rootMoved_ = false;
  root_ = committedRoot_;
  count_.reset();
  ++version_;
}

}  // namespace xbase::cdx
