#include "platform/guid.h"

#include <random>

namespace platform {
namespace {

// URL- and path-safe Base64 digits, most significant digit first in each half.
constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kHalfDigits = 11;  // 11 digits of 6 bits hold one 64-bit half (2 spare bits)

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

std::uint64_t ReadHalf(const Guid& guid, int first) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | guid.bytes[first + i];
  return v;
}

void WriteHalf(Guid& guid, int first, std::uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    guid.bytes[first + i] = static_cast<std::uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

}  // namespace

Guid UniqueIdentifier() {
  // random_device reads the kernel's generator; one instance per call keeps
  // this free of shared state.
  std::random_device rd;
  Guid g;
  for (int i = 0; i < 16; i += 4) {
    std::uint32_t r = rd();
    for (int k = 0; k < 4; ++k) g.bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  g.bytes[6] = static_cast<std::uint8_t>((g.bytes[6] & 0x0F) | 0x40);  // version 4
  g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // variant 10xx
  return g;
}

std::string GUIDtoBase64A(const Guid& guid) {
  std::string text(2 * kHalfDigits, 'A');
  for (int half = 0; half < 2; ++half) {
    std::uint64_t v = ReadHalf(guid, half * 8);
    for (int i = kHalfDigits - 1; i >= 0; --i) {
      text[half * kHalfDigits + i] = kDigits[v & 63];
      v >>= 6;
    }
  }
  return text;
}

std::optional<Guid> Base64toGUIDA(std::string_view text) {
  if (text.size() != 2 * kHalfDigits) return std::nullopt;
  Guid g;
  for (int half = 0; half < 2; ++half) {
    std::uint64_t v = 0;
    for (int i = 0; i < kHalfDigits; ++i) {
      int d = DigitValue(text[half * kHalfDigits + i]);
      if (d < 0) return std::nullopt;
      // The leading digit carries only the top 4 bits of the half.
      if (i == 0 && d > 15) return std::nullopt;
      v = (v << 6) | static_cast<std::uint64_t>(d);
    }
    WriteHalf(g, half * 8, v);
  }
  return g;
}

}  // namespace platform
