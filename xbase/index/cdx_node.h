#pragma once
// One page of a compound index B-tree, decoded: the layout of interior and
// compressed leaf pages on disk and the conversion between the two forms.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase::cdx {

inline constexpr std::uint32_t kPageSize = 512;
inline constexpr std::uint32_t kHeaderSize = 1024;  // a tag header takes two pages
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
inline constexpr int kMaxKeyLength = 240;
inline constexpr std::size_t kLeafHeaderSize = 24;
inline constexpr std::size_t kInteriorHeaderSize = 12;

// How keys of one tag are stored: their length and the byte that trailing
// compression strips (blank for character keys, zero for numbers and dates).
struct KeyFormat {
  int keyLength = 10;
  char pad = ' ';
};

// A decoded page. Entries are (key, record number) pairs in ascending order;
// an interior entry also holds the child page whose greatest entry it is.
struct Node {
  bool leaf = true;
  bool rootFlag = false;  // as read from the page; rewritten from the tree on encode
  std::uint32_t left = kNoPage;
  std::uint32_t right = kNoPage;
  std::string keys;                    // Count() * keyLength bytes
  std::vector<std::uint32_t> recnos;
  std::vector<std::uint32_t> children;  // interior pages only, one per entry

  std::size_t Count() const { return recnos.size(); }
  std::string_view Key(std::size_t i, int keyLength) const {
    return std::string_view(keys).substr(i * static_cast<std::size_t>(keyLength),
                                         static_cast<std::size_t>(keyLength));
  }
};

// Entries an interior page holds for a key length.
std::size_t InteriorCapacity(int keyLength);

// Bytes the entries [begin, end) of a leaf take when packed into a page,
// header included.
std::size_t LeafBytes(const Node& node, std::size_t begin, std::size_t end, const KeyFormat& format);

// Key bytes a leaf stores for `key` after `prev` (empty for the first key of
// a page): the key without the bytes it shares with `prev` and without its
// trailing pad bytes.
std::size_t PackedKeyBytes(std::string_view prev, std::string_view key, const KeyFormat& format);
// Bytes of one packed leaf entry (record number, shared and trailing counts)
// when the greatest record number of the page is `maxRecno`.
std::size_t LeafEntryBytes(std::uint32_t maxRecno, int keyLength);

// Whether the node fits in one page.
bool Fits(const Node& node, const KeyFormat& format);

// Decodes a page into `out`. Returns an empty text on success, else what is
// wrong with the page (the page is then unusable).
std::string DecodeNode(const std::uint8_t* page, const KeyFormat& format, Node& out);

// Encodes a node that Fits() into a 512-byte page.
void EncodeNode(const Node& node, bool isRoot, const KeyFormat& format, std::uint8_t* page);

// Little-endian helpers shared by the header code.
inline std::uint32_t GetLE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline std::uint16_t GetLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void PutLE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); p[2] = std::uint8_t(v >> 16); p[3] = std::uint8_t(v >> 24);
}
inline void PutLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8);
}

}  // namespace xbase::cdx
