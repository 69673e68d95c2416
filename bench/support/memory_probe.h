#pragma once
// Peak memory of a stretch of work: heap bytes through operator new (every
// allocation of the program, the engine's included) and the process's
// resident set high-water mark.

#include <cstddef>
#include <cstdint>

namespace bench {

// Starts a measurement: the heap peak is reset to the bytes now in use, and
// the kernel's resident high-water mark is reset where the kernel allows it.
class MemoryProbe {
 public:
  MemoryProbe();
  // Heap bytes above the start at the highest point since then.
  std::int64_t PeakHeapGrowth() const;
  // Heap bytes above the start now (what the work still holds).
  std::int64_t HeapGrowth() const;
  // Number of allocations since the start.
  std::int64_t Allocations() const;
  // Resident set high-water mark in bytes (VmHWM), 0 when unreadable. With
  // a reset it covers the time since the start, else the process's life.
  static std::int64_t PeakResident();
  // Resident set now (VmRSS), 0 when unreadable.
  static std::int64_t Resident();

 private:
  std::int64_t startBytes_;
  std::int64_t startCount_;
};

}  // namespace bench
