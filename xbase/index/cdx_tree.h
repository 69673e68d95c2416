#pragma once
// One tag of an open compound index: a B-tree of (key, record number)
// entries over the file's pages, with the decoded pages cached in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "xbase/index/cdx_file.h"
#include "xbase/index/cdx_header.h"
#include "xbase/index/cdx_node.h"
#include "xbase/index/cdx_pages.h"

namespace xbase::cdx {

class CdxTree final : public CdxTag {
 public:
  // A tag whose header, already read, lies at `headerOffset`.
  CdxTree(PageStore& store, std::uint32_t headerOffset, std::uint32_t root, TagInfo info);

  const TagInfo& Info() const override { return info_; }
  void Insert(std::string_view key, std::uint32_t recno) override;
  void Remove(std::string_view key, std::uint32_t recno) override;
  std::optional<IndexEntry> First() const override;
  std::optional<IndexEntry> Last() const override;
  std::optional<IndexEntry> Next(const IndexEntry& from) const override;
  std::optional<IndexEntry> Prev(const IndexEntry& from) const override;
  std::optional<IndexEntry> Seek(std::string_view key, bool& found) const override;
  std::uint64_t EntryCount() const override;
  void SetKeyType(KeyType type) override;
  void SetNullable(bool nullable) override { info_.nullable = nullable; }

  std::uint32_t HeaderOffset() const { return headerOffset_; }
  // Hands every entry to `each`, in no set order (a leaf's entries together,
  // the leaves in the order of their pages in the file), reading the pages
  // level by level in a few long reads rather than one read per page.
  // Throws Error(kErrIndex) when a page is damaged (cdx_scan.cpp).
  using EntryVisitor = std::function<void(std::string_view key, std::uint32_t recno)>;
  void ScanEntries(const EntryVisitor& each) const;
  // Every entry in stored (ascending) order. Throws Error(kErrIndex) on damage.
  std::vector<IndexEntry> StoredEntries() const;
  // Appends the problems of this tag's tree to `problems`, reading the pages
  // from the file afresh; `pagesSeen` collects the pages of all trees so that
  // a page used twice is found. Never throws.
  void Check(std::vector<std::string>& problems, std::unordered_set<std::uint32_t>& pagesSeen) const;

 private:
  struct Level {
    std::uint32_t page;
    std::size_t index;
  };
  using Path = std::vector<Level>;
  struct Hint {
    std::uint32_t page = kNoPage;
    std::size_t index = 0;
    std::uint64_t version = 0;
  };
  class ChangeGuard;
  struct CheckState;

  // Entry order within the tree.
  int Compare(std::string_view keyA, std::uint32_t recA, std::string_view keyB, std::uint32_t recB) const;

  // The decoded page, read on first use. Throws Error(kErrIndex) naming the
  // tag and page when the page is out of range or damaged.
  Node& NodeAt(std::uint32_t page) const;
  // Drops the decoded pages when there are more than a walk needs, so that a
  // long walk or a long run of changes keeps its memory bounded. Called only
  // at the start of an operation, when no page is referenced and none is dirty.
  void TrimCache() const;
  [[noreturn]] void Fail(std::uint32_t page, const std::string& what) const;

  // The path to the first stored entry for which `before` is false (the leaf
  // index may be past the leaf's end when there is none in that leaf).
  template <class Before>
  Path Descend(Before before) const;
  Path LowerBound(std::string_view key, std::uint32_t recno) const;
  // Moves a path whose leaf index is past the end onto the next entry;
  // false at the end of the tag.
  bool SettleForward(Path& path) const;
  // Moves a path back by one entry; false before the first.
  bool StepBack(Path& path) const;
  bool NextLeaf(Path& path) const;
  bool PrevLeaf(Path& path) const;
  std::optional<IndexEntry> EntryAt(const Path& path) const;
  // `entry` when it lies after `from` (direction 1) or before it (-1);
  // otherwise throws Error(kErrIndex) naming `page`.
  IndexEntry Checked(IndexEntry entry, const IndexEntry& from, int direction, std::uint32_t page) const;
  void Remember(const Path& path) const;

  std::optional<IndexEntry> StoredFirst() const;
  std::optional<IndexEntry> StoredLast() const;
  std::optional<IndexEntry> StoredNext(const IndexEntry& from) const;
  std::optional<IndexEntry> StoredPrev(const IndexEntry& from) const;

  // Changing the tree.
  void CheckKey(std::string_view key) const;
  void MarkDirty(std::uint32_t page);
  Node& NewNode(bool leaf, std::uint32_t& page);
  void FreeNode(std::uint32_t page);
  void Unlink(std::uint32_t page);
  bool SetParentEntry(Node& parent, std::size_t j, const Node& child);
  void FixAfterInsert(Path& path);
  // Splits an overfull page; the pages split off go in on its left, in
  // order. `appending` tells that the change added the tag's last entry.
  std::vector<std::uint32_t> Split(std::uint32_t page, bool appending);
  std::uint32_t SplitOff(std::uint32_t page, std::size_t count);
  void FixAfterRemove(Path& path);
  bool TryMerge(Node& parent, std::size_t j);
  void Commit();
  void Rollback();

  void CheckNode(std::uint32_t page, int depth, const std::string* expectKey, std::uint32_t expectRec,
                 bool isRoot, CheckState& state) const;

  PageStore& store_;
  std::uint32_t headerOffset_;
  std::uint32_t root_;
  std::uint32_t committedRoot_;
  TagInfo info_;
  KeyFormat format_;
  mutable std::unordered_map<std::uint32_t, std::unique_ptr<Node>> cache_;
  std::unordered_set<std::uint32_t> dirty_;
  bool rootMoved_ = false;
  mutable std::optional<std::uint64_t> count_;
  mutable Hint hint_;
  std::uint64_t version_ = 1;
};

}  // namespace xbase::cdx
