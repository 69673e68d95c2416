/*
 * Bulk-builds one tag's B-tree from sorted entries. Leaves are filled greedily. Each level is laid
 * out on consecutive pages from firstPage, with sibling links. Parents are then built over each
 * level until one node, the root, remains; it is written last.
 */
#include "xbase/index/cdx_build.h"

#include <algorithm>

namespace xbase::cdx {

BuiltTree BuildTree(const std::vector<IndexEntry>& sorted, const KeyFormat& format, std::uint32_t firstPage) {
  std::vector<Node> level;

  // Leaves: add entries while the page still fits. The size is kept up to
  // date entry by entry rather than recomputed for the whole page.
  Node leaf;
  std::size_t dataBytes = 0;
  std::uint32_t maxRec = 0;
  for (const IndexEntry& e : sorted) {
    std::string_view prev = leaf.Count() == 0 ? std::string_view() : leaf.Key(leaf.Count() - 1, format.keyLength);
    std::size_t packed = PackedKeyBytes(prev, e.key, format);
    std::uint32_t rec = std::max(maxRec, e.recno);
    // Entry width follows the leaf's largest record number, so each candidate is sized as if every
    // entry of the page used that width.
    std::size_t bytes = kLeafHeaderSize + (leaf.Count() + 1) * LeafEntryBytes(rec, format.keyLength) + dataBytes + packed;
    // Count() > 0 keeps at least one entry per leaf. After a split the key is measured again, with
    // no previous key to share a prefix with.
    if (leaf.Count() > 0 && bytes > kPageSize) {
      level.push_back(std::move(leaf));
      leaf = Node{};
      packed = PackedKeyBytes({}, e.key, format);
      rec = e.recno;
      dataBytes = 0;
    }
    leaf.keys += e.key;
    leaf.recnos.push_back(e.recno);
    dataBytes += packed;
    maxRec = rec;
  }
  // With no entries this still pushes one empty leaf, so the tree has a root.
  if (leaf.Count() > 0 || level.empty()) level.push_back(std::move(leaf));

  BuiltTree built;
  std::uint32_t next = firstPage;
  std::vector<std::uint32_t> offsets;
  auto place = [&](std::vector<Node>& nodes) {
    offsets.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) offsets.push_back(next + static_cast<std::uint32_t>(i) * kPageSize);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].left = i == 0 ? kNoPage : offsets[i - 1];
      nodes[i].right = i + 1 == nodes.size() ? kNoPage : offsets[i + 1];
    }
    // Only a level of one node bears the root mark.
    const bool isRoot = nodes.size() == 1;
    const std::size_t at = built.pages.size();
    built.pages.resize(at + nodes.size() * kPageSize);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EncodeNode(nodes[i], isRoot, format, built.pages.data() + at + i * kPageSize);
    }
    next += static_cast<std::uint32_t>(nodes.size()) * kPageSize;
  };

  const std::size_t capacity = InteriorCapacity(format.keyLength);
  const std::size_t kl = static_cast<std::size_t>(format.keyLength);
  for (;;) {
    place(level);
    if (level.size() == 1) break;
    std::vector<Node> upper;
    // Parents take each child's last key and record number. For example, 5 leaves with capacity 2
    // give 3 parents, then 2, then the root.
    for (std::size_t i = 0; i < level.size(); i += capacity) {
      Node parent;
      parent.leaf = false;
      for (std::size_t k = i; k < std::min(level.size(), i + capacity); ++k) {
        const Node& child = level[k];
        parent.keys.append(child.keys, (child.Count() - 1) * kl, kl);
        parent.recnos.push_back(child.recnos.back());
        parent.children.push_back(offsets[k]);
      }
      upper.push_back(std::move(parent));
    }
    level = std::move(upper);
  }
  built.root = offsets[0];
  return built;
}

}  // namespace xbase::cdx
