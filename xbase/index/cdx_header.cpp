#include "xbase/index/cdx_header.h"

#include <cstring>

namespace xbase::cdx {
namespace {

constexpr std::size_t kSignatureOffset = 15;
constexpr std::size_t kOptionsOffset = 14;
constexpr std::size_t kKeyLengthOffset = 12;
constexpr std::size_t kOrderOffset = 502;
constexpr std::size_t kForPositionOffset = kHeaderForPositionOffset;
constexpr std::size_t kForLengthOffset = 506;
constexpr std::size_t kKeyPositionOffset = 508;
constexpr std::size_t kKeyLengthPoolOffset = 510;
constexpr std::size_t kPoolStart = 512;
constexpr std::size_t kPoolSize = 512;
// Three bytes in the reserved part of the header where this engine notes the
// key type, so that trailing compression can be undone without evaluating
// the key expression: 'P', 'K', then 'C', 'N', 'D' or 'L'.
constexpr std::size_t kKeyTypeOffset = 464;

std::optional<KeyType> KeyTypeFromLetter(std::uint8_t c) {
  switch (c) {
    case 'C': return KeyType::Character;
    case 'N': return KeyType::Numeric;
    case 'D': return KeyType::Date;
    case 'L': return KeyType::Logical;
    default: return std::nullopt;
  }
}

std::string PoolText(const std::uint8_t* p, std::size_t n) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

}  // namespace

bool ExpressionsFit(const std::string& expression, const std::string& filter) {
  return expression.size() + 1 + filter.size() + 1 <= kPoolSize &&
         expression.find('\0') == std::string::npos && filter.find('\0') == std::string::npos;
}

std::string DecodeTagHeader(const std::uint8_t* bytes, TagHeader& out) {
  out = TagHeader{};
  out.root = GetLE32(bytes + kHeaderRootOffset);
  out.freeList = GetLE32(bytes + kHeaderFreeListOffset);
  if (out.freeList == 0) out.freeList = kNoPage;  // both mean "no free page"
  out.keyLength = GetLE16(bytes + kKeyLengthOffset);
  out.options = bytes[kOptionsOffset];
  out.descending = GetLE16(bytes + kOrderOffset) != 0;
  if (out.keyLength < 1 || out.keyLength > kMaxKeyLength) {
    return "key length " + std::to_string(out.keyLength) + " is out of range";
  }
  // The pool holds the key expression and, after its terminating zero, the
  // FOR expression; each has a position and a length (the zero included).
  // Writers that leave the lengths 0 are read up to the zero; a FOR position
  // of 0 beside a key at 0 is the overlapping form an earlier release of
  // this engine wrote, read as "right after the key expression".
  const std::size_t keyPos = GetLE16(bytes + kKeyPositionOffset);
  const std::size_t keyLen = GetLE16(bytes + kKeyLengthPoolOffset);
  std::size_t forPos = GetLE16(bytes + kForPositionOffset);
  const std::size_t forLen = GetLE16(bytes + kForLengthOffset);
  if (keyPos >= kPoolSize || keyLen > kPoolSize - keyPos) return "the key expression lies outside the header";
  out.expression = PoolText(bytes + kPoolStart + keyPos, keyLen == 0 ? kPoolSize - keyPos : keyLen);
  const std::size_t afterKey = keyPos + out.expression.size() + 1;
  if (forPos == keyPos && forLen > 0) {
    out.oldForPosition = true;
    forPos = afterKey;
  }
  if (forLen > 1 || (forLen == 0 && (out.options & kOptFor) != 0)) {
    if (forLen == 0 && forPos == 0) forPos = afterKey;
    if (forPos >= kPoolSize || forLen > kPoolSize - forPos) return "the FOR expression lies outside the header";
    out.filter = PoolText(bytes + kPoolStart + forPos, forLen == 0 ? kPoolSize - forPos : forLen);
  }
  if (bytes[kKeyTypeOffset] == 'P' && bytes[kKeyTypeOffset + 1] == 'K') {
    out.keyType = KeyTypeFromLetter(bytes[kKeyTypeOffset + 2]);
  }
  if (out.keyType == KeyType::Logical && out.keyLength != 1) out.keyType.reset();
  if ((out.keyType == KeyType::Date && out.keyLength != 8) ||
      (out.keyType == KeyType::Numeric && out.keyLength != 8 && out.keyLength != 4)) {
    out.keyType.reset();
  }
  return {};
}

void EncodeTagHeader(const TagHeader& header, std::uint8_t* bytes) {
  std::memset(bytes, 0, kHeaderSize);
  PutLE32(bytes + kHeaderRootOffset, header.root);
  PutLE32(bytes + kHeaderFreeListOffset, header.freeList == kNoPage ? 0 : header.freeList);
  PutLE16(bytes + kKeyLengthOffset, static_cast<std::uint16_t>(header.keyLength));
  bytes[kOptionsOffset] = header.options;
  bytes[kSignatureOffset] = 1;
  PutLE16(bytes + kOrderOffset, header.descending ? 1 : 0);
  if (header.keyType) {
    bytes[kKeyTypeOffset] = 'P';
    bytes[kKeyTypeOffset + 1] = 'K';
    bytes[kKeyTypeOffset + 2] = static_cast<std::uint8_t>(*header.keyType);
  }
  const std::size_t keyPool = header.expression.size() + 1;
  const std::size_t forPool = header.filter.size() + 1;
  std::memcpy(bytes + kPoolStart, header.expression.data(), header.expression.size());
  std::memcpy(bytes + kPoolStart + keyPool, header.filter.data(), header.filter.size());
  PutLE16(bytes + kKeyPositionOffset, 0);
  PutLE16(bytes + kKeyLengthPoolOffset, static_cast<std::uint16_t>(keyPool));
  PutLE16(bytes + kForPositionOffset, static_cast<std::uint16_t>(keyPool));
  PutLE16(bytes + kForLengthOffset, static_cast<std::uint16_t>(forPool));
}

}  // namespace xbase::cdx
