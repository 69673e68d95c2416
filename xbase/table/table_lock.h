#pragma once
// The lock bytes of a table's files, as xBase programs of the FoxPro family
// place them (far past the end of any real file, so that a lock never stops
// a read), and a lock that counts its holders inside this process.
//
//   table (.dbf):  header and appends  1 byte at 0x7FFFFFFE
//                  record n            1 byte at 0x7FFFFFFE - n
//                  whole file          0x07FFFFFF bytes ending just below 0x7FFFFFFE
//   index (.cdx):  1 byte at 0x7FFFFFFE, shared while reading, exclusive while changing
//   memo  (.fpt):  1 byte at 0, while blocks are allocated
//
// The index's change counter (4 bytes, big-endian, at offset 8 of its first
// header) goes up by one with every change, so that other processes know to
// drop what they read before. FoxPro-family programs keep it big-endian and
// compare it with the 4 bytes before it (the free-page list) each time they
// take the index lock.

#include <chrono>
#include <cstdint>

#include "xbase/base/file_io.h"

namespace xbase {

namespace lock_bytes {
inline constexpr std::uint64_t kHeader = 0x7FFFFFFE;
inline constexpr std::uint64_t kFileLength = 0x07FFFFFF;
inline constexpr std::uint64_t kFile = kHeader - kFileLength;
inline constexpr std::uint64_t Record(std::uint32_t recno) { return kHeader - recno; }
inline constexpr std::uint64_t kIndex = 0x7FFFFFFE;
inline constexpr std::uint64_t kMemo = 0;
inline constexpr std::uint64_t kIndexCounter = 8;

inline std::uint32_t DecodeCounter(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
}
inline void EncodeCounter(std::uint32_t counter, std::uint8_t* b) {
  b[0] = static_cast<std::uint8_t>(counter >> 24);
  b[1] = static_cast<std::uint8_t>(counter >> 16);
  b[2] = static_cast<std::uint8_t>(counter >> 8);
  b[3] = static_cast<std::uint8_t>(counter);
}
}  // namespace lock_bytes

// One lock range of one file, held on behalf of any number of callers in
// this process: the file is locked while any holds it, exclusively while any
// holds it exclusively.
class CountedLock {
 public:
  CountedLock(std::uint64_t offset, std::uint64_t length) : offset_(offset), length_(length) {}

  // Counts one more holder; takes the lock, or raises it to exclusive, when
  // needed. Throws Error(kErrLock) when another process keeps it past `timeout`.
  void Acquire(BlockFile& file, LockMode mode, std::chrono::milliseconds timeout);
  // As Acquire, but only when the lock can be had at once; false otherwise.
  bool TryAcquire(BlockFile& file, LockMode mode);
  // Counts one holder fewer; lowers or drops the lock when the last
  // exclusive or last holder goes.
  void Release(BlockFile& file, LockMode mode);
  bool Held() const { return shared_ + exclusive_ > 0; }
  bool HeldExclusive() const { return exclusive_ > 0; }
  int Holders() const { return shared_ + exclusive_; }
  // The file was closed, and its locks went with it.
  void Forget() { shared_ = exclusive_ = 0; }
  std::uint64_t Offset() const { return offset_; }
  std::uint64_t Length() const { return length_; }

 private:
  std::uint64_t offset_;
  std::uint64_t length_;
  int shared_ = 0;
  int exclusive_ = 0;
};

}  // namespace xbase
