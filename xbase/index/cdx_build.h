#pragma once
// Bulk loading of a tag: its pages built in one pass from sorted entries.

#include <cstdint>
#include <vector>

#include "xbase/index/cdx_file.h"
#include "xbase/index/cdx_node.h"

namespace xbase::cdx {

struct BuiltTree {
  std::uint32_t root = kNoPage;
  std::vector<std::uint8_t> pages;  // consecutive pages from the first page offset
};

// Builds the pages of a tree holding `sorted` (ascending by key, then record
// number, no pair twice), laid out from `firstPage` on: leaves filled left
// to right, then each interior level over the one below, up to one root.
BuiltTree BuildTree(const std::vector<IndexEntry>& sorted, const KeyFormat& format, std::uint32_t firstPage);

}  // namespace xbase::cdx
