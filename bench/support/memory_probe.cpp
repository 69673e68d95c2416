// Counts heap use by replacing the global allocation functions (the aligned
// forms are left to the library and not counted). Each block
// carries its size in a header so that the sized and unsized deletes agree.
#include "bench/support/memory_probe.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Bytes currently held through the replaced operators. gPeak is the highest value of this since
// the last probe started, and gCount is the number of allocations.
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};
std::atomic<std::int64_t> gCount{0};

// The header is max_align_t wide, so the pointer returned after it keeps malloc's alignment while
// the first bytes hold the requested size.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  // fetch_add returns the old total, so adding size gives the total including this block.
  const std::int64_t live = gLive.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t peak = gPeak.load();
  // compare_exchange_weak reloads peak on failure. The loop stops once the stored peak is at least
  // live, so concurrent allocations never lower it.
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  gCount.fetch_add(1);
  return static_cast<char*>(block) + kHeader;
}

void Release(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  std::size_t size = 0;
  // The size comes from the header, which is why the sized deletes can ignore their size argument.
  std::memcpy(&size, block, sizeof size);
  gLive.fetch_sub(static_cast<std::int64_t>(size));
  std::free(block);
}

// Reads a "/proc/self/status" line such as "VmHWM:   1234 kB"; atoll skips the spaces and the
// kilobytes become bytes. Returns 0 when the file or the field is missing.
std::int64_t StatusField(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  std::int64_t kb = 0;
  const std::size_t len = std::strlen(name);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, name, len) == 0) {
      kb = std::atoll(line + len);
      break;
    }
  }
  std::fclose(f);
  return kb * 1024;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace bench {

MemoryProbe::MemoryProbe() : startBytes_(gLive.load()), startCount_(gCount.load()) {
  // The counters are global, so starting a probe also resets the peak of any probe still running.
  gPeak.store(startBytes_);
  // "5" resets the resident high-water mark (Linux 4.0 and later).
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

std::int64_t MemoryProbe::PeakHeapGrowth() const { return gPeak.load() - startBytes_; }
std::int64_t MemoryProbe::HeapGrowth() const { return gLive.load() - startBytes_; }
std::int64_t MemoryProbe::Allocations() const { return gCount.load() - startCount_; }
std::int64_t MemoryProbe::PeakResident() { return StatusField("VmHWM:"); }
std::int64_t MemoryProbe::Resident() { return StatusField("VmRSS:"); }

}  // namespace bench
