// The structural check of one tag's tree.

#include <cstring>
#include <map>

#include "xbase/index/cdx_tree.h"

namespace xbase::cdx {

// Carries what the walk of one tree gathers: the shared problem list and set of pages seen, the
// depth of the first leaf met, the last leaf entry visited (for ordering across pages), and each
// depth's pages in visit order.
struct CdxTree::CheckState {
  std::vector<std::string>* problems = nullptr;
  std::unordered_set<std::uint32_t>* seen = nullptr;
  int leafDepth = -1;
  bool havePrevious = false;
  std::string previousKey;
  std::uint32_t previousRec = 0;
  // Pages of each level from left to right, with their sibling pointers.
  struct Place {
    std::uint32_t page, left, right;
  };
  std::map<int, std::vector<Place>> levels;
};

// Walks the tree depth-first from the root, then checks sibling links. Children are visited left
// to right, so each page's left and right must be its neighbours in levels, with kNoPage at the
// ends. pagesSeen is shared with the caller, so a page used by two trees is reported.
void CdxTree::Check(std::vector<std::string>& problems, std::unordered_set<std::uint32_t>& pagesSeen) const {
  CheckState state;
  state.problems = &problems;
  state.seen = &pagesSeen;
  CheckNode(root_, 0, nullptr, 0, true, state);
  const std::string where = "index " + store_.Path() + ", " +
                            (info_.name.empty() ? std::string("tag directory") : "tag " + info_.name);
  for (const auto& [depth, places] : state.levels) {
    for (std::size_t i = 0; i < places.size(); ++i) {
      const std::uint32_t wantLeft = i == 0 ? kNoPage : places[i - 1].page;
      const std::uint32_t wantRight = i + 1 == places.size() ? kNoPage : places[i + 1].page;
      if (places[i].left != wantLeft || places[i].right != wantRight) {
        char text[64];
        std::snprintf(text, sizeof text, "page 0x%X: sibling pointers are wrong", places[i].page);
        problems.push_back(where + ", " + text);
      }
    }
  }
}

void CdxTree::CheckNode(std::uint32_t page, int depth, const std::string* expectKey, std::uint32_t expectRec,
                        bool isRoot, CheckState& state) const {
  char name[24];
  std::snprintf(name, sizeof name, "page 0x%X: ", page);
  const std::string where = "index " + store_.Path() + ", " +
                            (info_.name.empty() ? std::string("tag directory") : "tag " + info_.name) + ", " + name;
  auto problem = [&](const std::string& what) { state.problems->push_back(where + what); };

  // The depth limit and the seen set keep a damaged tree with looping pointers from recursing
  // without end.
  if (depth > 64) return problem("the tree is too deep; child pointers loop");
  if (!store_.ValidPage(page)) return problem("page offset is out of range or not on a page boundary");
  if (!state.seen->insert(page).second) return problem("page is reached twice (a loop or a page shared by two parents)");
  std::uint8_t bytes[kPageSize];
  Node node;
  try {
    store_.Read(page, bytes, kPageSize);
  } catch (const std::exception& e) {
    return problem(e.what());
  }
  std::string bad = DecodeNode(bytes, format_, node);
  if (!bad.empty()) return problem(bad);
  // A wrong root mark is reported, but the page is still checked.
  if (node.rootFlag != isRoot) problem(isRoot ? "root page lacks the root mark" : "page bears the root mark but is not the root");
  state.levels[depth].push_back({page, node.left, node.right});

  const std::size_t n = node.Count();
  if (n == 0 && !isRoot) problem("page has no keys");
  if (!node.leaf && n == 0) return;
  // A child's last key and record number must equal the separator its parent holds for it.
  if (expectKey != nullptr && n > 0 &&
      (node.recnos.back() != expectRec || node.Key(n - 1, format_.keyLength) != *expectKey)) {
    problem("the parent's key differs from the page's last key");
  }
  // Only the first out-of-order pair of a page is reported.
  for (std::size_t i = 1; i < n; ++i) {
    if (Compare(node.Key(i - 1, format_.keyLength), node.recnos[i - 1], node.Key(i, format_.keyLength), node.recnos[i]) >= 0) {
      problem("keys out of order at entry " + std::to_string(i));
      break;
    }
  }

  if (node.leaf) {
    // All leaves must share the depth of the first leaf met.
    if (state.leafDepth < 0) state.leafDepth = depth;
    if (state.leafDepth != depth) problem("leaf at depth " + std::to_string(depth) + " where others are at depth " +
                                          std::to_string(state.leafDepth));
    for (std::size_t i = 0; i < n; ++i) {
      std::string_view key = node.Key(i, format_.keyLength);
      // Each entry is compared with the one before it in tag order; for the first entry of a page
      // that is the last entry of the previous leaf. A unique tag also must not repeat a key.
      if (state.havePrevious) {
        if (Compare(state.previousKey, state.previousRec, key, node.recnos[i]) >= 0) {
          problem("key at entry " + std::to_string(i) + " does not follow the previous page's keys");
        } else if (info_.unique && key == state.previousKey) {
          problem("key repeated in a unique tag at entry " + std::to_string(i));
        }
      }
      state.havePrevious = true;
      state.previousKey.assign(key);
      state.previousRec = node.recnos[i];
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The key is copied into a local string because the recursion passes a pointer to it for the
    // child's comparison.
    const std::string key(node.Key(i, format_.keyLength));
    CheckNode(node.children[i], depth + 1, &key, node.recnos[i], false, state);
  }
}

}  // namespace xbase::cdx
