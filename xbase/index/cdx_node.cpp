/*
 * Converts pages of a compound index B-tree between their 512-byte disk form and a decoded Node,
 * and sizes leaves before they are written. An interior page holds, after a 12-byte header, fixed
 * entries of key bytes followed by a big-endian record number and child page offset. A leaf page
 * holds a 24-byte header, then packed entries growing forward, and the remaining key bytes stacked
 * backward from the page's end. Each packed entry carries a record number and counts of bytes
 * shared with the previous key and of trailing pad bytes. LeafBytes, PackedKeyBytes and EncodeNode
 * apply the same TrailCount, SharedCount and BitsOf rules, so a node that Fits is one EncodeNode
 * can pack.
 */
#include "xbase/index/cdx_node.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xbase::cdx {
namespace {

// Page attributes.
constexpr std::uint16_t kAttrInterior = 0;
constexpr std::uint16_t kAttrRoot = 1;
constexpr std::uint16_t kAttrLeaf = 2;

// Number of significant bits of v: 10 gives 4, 255 gives 8, 0 gives 0.
int BitsFor(std::uint32_t v) {
  int n = 0;
  while (v != 0) { ++n; v >>= 1; }
  return n;
}

// Bit widths of a leaf's packed entry: record number in the low bits, then
// the duplicate count, then the trailing count.
struct LeafBits {
  int rec = 0;
  int dup = 0;
  int trail = 0;
  int bytes = 0;
};

// Example: key length 10 gives 4 bits each for the shared and trailing counts, and a greatest
// record number of 1000 needs 10 bits. The 18 bits round up to 3 bytes, and the record field
// widens to 24 - 8 = 16 bits; the cap at 32 keeps it within a uint32 record number.
LeafBits BitsOf(std::uint32_t maxRecno, int keyLength) {
  LeafBits b;
  b.dup = b.trail = BitsFor(static_cast<std::uint32_t>(keyLength));
  // A page whose record numbers are all 0 still gets a one-bit field, which DecodeNode requires.
  b.rec = std::max(1, BitsFor(maxRecno));
  b.bytes = (b.rec + b.dup + b.trail + 7) / 8;
  // The record number takes the bits left over in the last byte, so that a
  // page can take higher record numbers without a wider entry.
  b.rec = std::min(32, b.bytes * 8 - b.dup - b.trail);
  return b;
}

// The two counts below run for every entry of a page each time it is sized
// or written, so they compare eight bytes at a time.
static_assert(std::endian::native == std::endian::little, "byte order of the word compares");
// memcpy reads the eight bytes with no alignment requirement on p.
std::uint64_t Load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::size_t TrailCount(std::string_view key, char pad) {
  // The pad byte repeated in all eight bytes, so the XOR is zero exactly where the key holds pad.
  // Example: pad blank, last eight key bytes "AB" then six blanks: only the two low bytes of diff
  // are nonzero, countl_zero gives 48 and the count is 6. Keys shorter than eight bytes go
  // straight to the byte loop.
  const std::uint64_t pads = 0x0101010101010101ull * static_cast<unsigned char>(pad);
  std::size_t n = 0;
  while (key.size() - n >= 8) {
    const std::uint64_t diff = Load64(key.data() + key.size() - n - 8) ^ pads;
    // Bytes nearer the end of the key are the high bytes of the word.
    if (diff != 0) return n + static_cast<std::size_t>(std::countl_zero(diff) / 8);
    n += 8;
  }
  while (n < key.size() && key[key.size() - 1 - n] == pad) ++n;
  return n;
}

// Counts leading bytes equal in a and b up to the shorter length. The first differing byte is the
// lowest nonzero byte of the XOR, so countr_zero / 8 is its index: "ABCDEFGH" against "ABXDEFGH"
// gives 2.
std::size_t SharedCount(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  const std::size_t m = std::min(a.size(), b.size());
  while (m - n >= 8) {
    const std::uint64_t diff = Load64(a.data() + n) ^ Load64(b.data() + n);
    if (diff != 0) return n + static_cast<std::size_t>(std::countr_zero(diff) / 8);
    n += 8;
  }
  while (n < m && a[n] == b[n]) ++n;
  return n;
}

// Shifting a 64-bit value by 64 is undefined, hence the separate all-ones case.
std::uint64_t Mask(int bits) { return bits >= 64 ? ~0ull : ((1ull << bits) - 1); }

std::string Describe(const char* what, long long value) {
  return std::string(what) + " " + std::to_string(value);
}

}  // namespace

std::size_t PackedKeyBytes(std::string_view prev, std::string_view key, const KeyFormat& format) {
  const std::size_t kl = static_cast<std::size_t>(format.keyLength);
  const std::size_t trail = TrailCount(key, format.pad);
  // The shared count is capped at the bytes before the trailing pad, so the two counts never cover
  // one byte twice. Example: key length 5, pad blank, prev "AB   " and key "AB   ": trail is 3,
  // shared is 5 capped to 2, so 0 bytes are stored. The first key of a page (empty prev) shares
  // nothing.
  const std::size_t dup = prev.empty() ? 0 : std::min(SharedCount(prev, key), kl - trail);
  return kl - dup - trail;
}

std::size_t LeafEntryBytes(std::uint32_t maxRecno, int keyLength) {
  return static_cast<std::size_t>(BitsOf(maxRecno, keyLength).bytes);
}

std::size_t InteriorCapacity(int keyLength) {
  // Each interior entry takes the key plus 8 bytes; key length 10 gives (512 - 12) / 18 = 27
  // entries.
  return (kPageSize - kInteriorHeaderSize) / (static_cast<std::size_t>(keyLength) + 8);
}

// An empty range costs the header alone. The entry width comes from the greatest record number
// within [begin, end) only. The range's first key is packed with no shared bytes, as it would be
// as the first entry of its own page, so each half of a split is sized as it will be written.
std::size_t LeafBytes(const Node& node, std::size_t begin, std::size_t end, const KeyFormat& format) {
  if (begin >= end) return kLeafHeaderSize;
  std::uint32_t maxRec = 0;
  std::size_t data = 0;
  std::string_view prev;
  for (std::size_t i = begin; i < end; ++i) {
    maxRec = std::max(maxRec, node.recnos[i]);
    std::string_view key = node.Key(i, format.keyLength);
    data += PackedKeyBytes(prev, key, format);
    prev = key;
  }
  LeafBits bits = BitsOf(maxRec, format.keyLength);
  return kLeafHeaderSize + (end - begin) * static_cast<std::size_t>(bits.bytes) + data;
}

bool Fits(const Node& node, const KeyFormat& format) {
  if (node.leaf) return LeafBytes(node, 0, node.Count(), format) <= kPageSize;
  return node.Count() <= InteriorCapacity(format.keyLength);
}

std::string DecodeNode(const std::uint8_t* page, const KeyFormat& format, Node& out) {
  const std::uint16_t attr = GetLE16(page);
  const std::size_t count = GetLE16(page + 2);
  const std::size_t kl = static_cast<std::size_t>(format.keyLength);
  // FoxPro itself sets a third bit on some pages (attribute 7); only the
  // root and leaf bits mean anything to a reader.
  if (attr > 7) return Describe("unknown page attribute", attr);
  // Cleared, not replaced: a caller decoding page after page into one node
  // keeps its buffers.
  out.keys.clear();
  out.recnos.clear();
  out.children.clear();
  // Bit 2 marks a leaf and bit 1 the root; any page without the leaf bit decodes as interior.
  out.leaf = (attr & kAttrLeaf) != 0;
  out.rootFlag = (attr & kAttrRoot) != 0;
  out.left = GetLE32(page + 4);
  out.right = GetLE32(page + 8);
  out.keys.reserve(count * kl);
  out.recnos.reserve(count);

  if (!out.leaf) {
    // The count is checked against the capacity before any entry is read, so a large count cannot
    // read past the page.
    if (count > InteriorCapacity(format.keyLength)) {
      return Describe("interior key count does not fit the page:", static_cast<long long>(count));
    }
    const std::uint8_t* p = page + kInteriorHeaderSize;
    out.children.reserve(count);
    for (std::size_t i = 0; i < count; ++i, p += kl + 8) {
      out.keys.append(reinterpret_cast<const char*>(p), kl);
      const std::uint8_t* n = p + kl;
      // Record number and child are big-endian on interior pages, unlike the little-endian header
      // fields.
      out.recnos.push_back((std::uint32_t(n[0]) << 24) | (std::uint32_t(n[1]) << 16) |
                           (std::uint32_t(n[2]) << 8) | n[3]);
      out.children.push_back((std::uint32_t(n[4]) << 24) | (std::uint32_t(n[5]) << 16) |
                             (std::uint32_t(n[6]) << 8) | n[7]);
    }
    return {};
  }

  // An empty leaf returns before its entry layout bytes are checked.
  if (count == 0) return {};
  LeafBits bits;
  // Only the bit widths at bytes 20 to 23 are read; the masks EncodeNode also writes at 14 to 19
  // are not consulted.
  bits.rec = page[20];
  bits.dup = page[21];
  bits.trail = page[22];
  bits.bytes = page[23];
  // These bounds keep every mask and shift below 64 bits and the three fields inside one entry, so
  // such a layout is rejected before any entry is decoded.
  if (bits.rec < 1 || bits.rec > 32 || bits.dup > 8 || bits.trail > 8 || bits.bytes < 1 || bits.bytes > 8 ||
      bits.rec + bits.dup + bits.trail > bits.bytes * 8) {
    return "leaf entry layout is invalid";
  }
  const std::size_t entriesEnd = kLeafHeaderSize + count * static_cast<std::size_t>(bits.bytes);
  if (entriesEnd > kPageSize) {
    return Describe("leaf key count does not fit the page:", static_cast<long long>(count));
  }
  // Key data is consumed from the page end backward, in the order EncodeNode stacked it.
  std::size_t dataPos = kPageSize;
  // Each key is built in its place: the bytes it shares with the previous
  // key copied from there, then its own bytes, then the pad.
  out.keys.resize(count * kl);
  out.recnos.resize(count);
  char* key = out.keys.data();
  const char* prev = key;
  // prev trails key by one key length inside out.keys, so shared bytes come from the key just
  // rebuilt; for entry 0 it is unused, as dup must be 0.
  for (std::size_t i = 0; i < count; ++i, prev = key, key += kl) {
    std::uint64_t v = 0;
    const std::uint8_t* e = page + kLeafHeaderSize + i * static_cast<std::size_t>(bits.bytes);
    // Entry bytes are little-endian. With 16 record bits and 4-bit counts, v holds the record
    // number in bits 0-15, the shared count in 16-19 and the trailing count in 20-23.
    for (int b = bits.bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    const std::uint32_t recno = static_cast<std::uint32_t>(v & Mask(bits.rec));
    const std::size_t dup = static_cast<std::size_t>((v >> bits.rec) & Mask(bits.dup));
    const std::size_t trail = static_cast<std::size_t>((v >> (bits.rec + bits.dup)) & Mask(bits.trail));
    if (dup + trail > kl) return Describe("leaf entry has more shared and trailing bytes than the key length at", static_cast<long long>(i));
    if (i == 0 && dup != 0) return "first leaf entry refers to a previous key";
    const std::size_t len = kl - dup - trail;
    // dataPos never drops below the end of the entry area, so a length this large cannot take
    // entry bytes as key data or reach before the page.
    if (dataPos < entriesEnd + len) return "leaf key data overlaps the entries";
    dataPos -= len;
    if (dup != 0) std::memmove(key, prev, dup);
    std::memcpy(key + dup, page + dataPos, len);
    std::memset(key + dup + len, format.pad, trail);
    out.recnos[i] = recno;
  }
  return {};
}

void EncodeNode(const Node& node, bool isRoot, const KeyFormat& format, std::uint8_t* page) {
  // Zeroing first leaves the free gap between entries and key data, and every unused header byte,
  // at zero.
  std::memset(page, 0, kPageSize);
  const std::size_t count = node.Count();
  const std::size_t kl = static_cast<std::size_t>(format.keyLength);
  // The root bit comes from isRoot, not node.rootFlag, so a page that stops or starts being the
  // root is marked as the tree now stands.
  std::uint16_t attr = (node.leaf ? kAttrLeaf : kAttrInterior) | (isRoot ? kAttrRoot : 0);
  PutLE16(page, attr);
  PutLE16(page + 2, static_cast<std::uint16_t>(count));
  PutLE32(page + 4, node.left);
  PutLE32(page + 8, node.right);

  if (!node.leaf) {
    std::uint8_t* p = page + kInteriorHeaderSize;
    for (std::size_t i = 0; i < count; ++i, p += kl + 8) {
      std::memcpy(p, node.keys.data() + i * kl, kl);
      std::uint8_t* n = p + kl;
      const std::uint32_t r = node.recnos[i], c = node.children[i];
      n[0] = std::uint8_t(r >> 24); n[1] = std::uint8_t(r >> 16); n[2] = std::uint8_t(r >> 8); n[3] = std::uint8_t(r);
      n[4] = std::uint8_t(c >> 24); n[5] = std::uint8_t(c >> 16); n[6] = std::uint8_t(c >> 8); n[7] = std::uint8_t(c);
    }
    return;
  }

  std::uint32_t maxRec = 0;
  for (std::uint32_t r : node.recnos) maxRec = std::max(maxRec, r);
  const LeafBits bits = BitsOf(maxRec, format.keyLength);
  // Masks at 14 to 19 and widths at 20 to 23 describe the same layout.
  PutLE32(page + 14, static_cast<std::uint32_t>(Mask(bits.rec)));
  page[18] = static_cast<std::uint8_t>(Mask(bits.dup));
  page[19] = static_cast<std::uint8_t>(Mask(bits.trail));
  page[20] = static_cast<std::uint8_t>(bits.rec);
  page[21] = static_cast<std::uint8_t>(bits.dup);
  page[22] = static_cast<std::uint8_t>(bits.trail);
  page[23] = static_cast<std::uint8_t>(bits.bytes);

  std::size_t dataPos = kPageSize;
  std::string_view prev;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view key = node.Key(i, format.keyLength);
    const std::size_t trail = TrailCount(key, format.pad);
    // The shared and trailing rule of PackedKeyBytes, so the bytes written match what LeafBytes
    // counted; dataPos stays inside the page only because the node Fits.
    const std::size_t dup = i == 0 ? 0 : std::min(SharedCount(prev, key), kl - trail);
    const std::size_t len = kl - dup - trail;
    dataPos -= len;
    std::memcpy(page + dataPos, key.data() + dup, len);
    const std::uint64_t v = std::uint64_t(node.recnos[i]) | (std::uint64_t(dup) << bits.rec) |
                            (std::uint64_t(trail) << (bits.rec + bits.dup));
    std::uint8_t* e = page + kLeafHeaderSize + i * static_cast<std::size_t>(bits.bytes);
    // Low byte first, the order DecodeNode reassembles.
    for (int b = 0; b < bits.bytes; ++b) e[b] = static_cast<std::uint8_t>(v >> (8 * b));
    prev = key;
  }
  const std::size_t used = kLeafHeaderSize + count * static_cast<std::size_t>(bits.bytes);
  // The free byte count at offset 12 is the gap between the last entry and the lowest key data.
  PutLE16(page + 12, static_cast<std::uint16_t>(dataPos - used));
}

}  // namespace xbase::cdx
