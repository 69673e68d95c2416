#pragma once
// The 1024-byte header of one tag of a compound index (and of the file's tag
// directory, which is stored as a tag too).

#include <cstdint>
#include <optional>
#include <string>

#include "xbase/index/cdx_file.h"
#include "xbase/index/cdx_node.h"

namespace xbase::cdx {

// Index option bits of the header.
inline constexpr std::uint8_t kOptUnique = 0x01;
inline constexpr std::uint8_t kOptFor = 0x08;
inline constexpr std::uint8_t kOptCompact = 0x20;
inline constexpr std::uint8_t kOptCompound = 0x40;
inline constexpr std::uint8_t kOptDirectory = 0x80;

// Byte offsets inside a header that the tree code rewrites on its own.
inline constexpr std::uint32_t kHeaderRootOffset = 0;
inline constexpr std::uint32_t kHeaderFreeListOffset = 4;
// The FOR expression's position in the expression pool (2 bytes).
inline constexpr std::uint32_t kHeaderForPositionOffset = 504;

struct TagHeader {
  std::uint32_t root = kNoPage;
  std::uint32_t freeList = kNoPage;  // used in the file's first header only
  int keyLength = 0;
  std::uint8_t options = kOptCompact | kOptCompound;
  bool descending = false;
  std::string expression;
  std::string filter;
  // The key type as this engine records it; absent in files written by
  // other programs, which leave it to the key expression.
  std::optional<KeyType> keyType;
  // Read from a header that an earlier release of this engine wrote, with
  // the FOR expression's position 0 (overlapping the key expression), which
  // other programs take for damage. Such a header is rewritten when the
  // file is opened for writing.
  bool oldForPosition = false;
};

// Decodes a header. Returns an empty text on success, else what is wrong.
std::string DecodeTagHeader(const std::uint8_t* bytes, TagHeader& out);
// Encodes a header into 1024 bytes: the key expression at position 0 of the
// pool, the FOR expression right after it, a free list of none as 0. The expressions must fit the 512-byte
// expression pool (ExpressionsFit).
void EncodeTagHeader(const TagHeader& header, std::uint8_t* bytes);
bool ExpressionsFit(const std::string& expression, const std::string& filter);

}  // namespace xbase::cdx
