// Reading every entry of a tag in one pass over the file: level by level,
// the pages of a level sorted by their place in the file and read in long
// runs, so that a tag of a hundred thousand keys costs a few reads.

#include <algorithm>
#include <unordered_set>

#include "xbase/index/cdx_tree.h"

namespace xbase::cdx {
namespace {

// A run of pages read at once grows no longer than this, and takes in a gap
// of unused bytes between two pages when the gap is shorter than kMaxGap.
// A tag built by appends has its pages spread among the other tags' pages a
// few kilobytes apart: copying a gap of up to 16 KB costs about what one
// more read does, and a wider gap copies the other tags as well (at 100,000
// records: 256 reads of 5 MB in all, against 61 reads of the whole 10 MB).
constexpr std::uint64_t kMaxRunBytes = std::uint64_t(1) << 20;
constexpr std::uint64_t kMaxGap = 16 * 1024;
// No sound tree comes near this depth (as in cdx_tree.cpp).
constexpr int kMaxLevels = 64;

}  // namespace

void CdxTree::ScanEntries(const EntryVisitor& each) const {
  std::vector<std::uint32_t> level{root_};
  std::unordered_set<std::uint32_t> seen{root_};
  std::vector<std::uint8_t> run;
  std::vector<std::uint32_t> next;
  Node decoded;  // one node for every page read, its buffers kept
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth >= kMaxLevels) Fail(level.front(), "child pages form a loop");
    std::sort(level.begin(), level.end());
    next.clear();
    // Runs of pages in file order: [begin, end) of `level`.
    for (std::size_t begin = 0; begin < level.size();) {
      if (!store_.ValidPage(level[begin])) {
        Fail(level[begin], "page offset is out of range or not on a page boundary");
      }
      std::size_t end = begin + 1;
      while (end < level.size() && store_.ValidPage(level[end]) &&
             level[end] - level[end - 1] <= kMaxGap + kPageSize &&
             std::uint64_t(level[end]) + kPageSize - level[begin] <= kMaxRunBytes) {
        ++end;
      }
      const std::uint32_t first = level[begin];
      const std::uint64_t bytes = std::uint64_t(level[end - 1]) + kPageSize - first;
      run.resize(bytes);
      try {
        store_.Read(first, run.data(), run.size());
      } catch (const Error& e) {
        Fail(first, e.what());
      }
      for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t page = level[i];
        // A page this process holds decoded may be newer than the file.
        const Node* node = nullptr;
        if (auto it = cache_.find(page); it != cache_.end()) {
          node = it->second.get();
        } else {
          const std::string problem = DecodeNode(run.data() + (page - first), format_, decoded);
          if (!problem.empty()) Fail(page, problem);
          node = &decoded;
        }
        if (node->leaf) {
          for (std::size_t k = 0; k < node->Count(); ++k) each(node->Key(k, format_.keyLength), node->recnos[k]);
          continue;
        }
        if (node->Count() == 0) Fail(page, "interior page has no keys");
        for (std::uint32_t child : node->children) {
          if (!seen.insert(child).second) Fail(child, "page is reached twice");
          next.push_back(child);
        }
      }
      begin = end;
    }
    level.swap(next);
  }
}

}  // namespace xbase::cdx
