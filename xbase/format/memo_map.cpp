// Memo texts read from a read-only mapping of the memo file.
//
// As for the table file (dbf_map.cpp): every read happens under the table's
// lock, so no other process cuts the file short meanwhile (pack and memo
// compression write a new file and move it into place); this process's own
// cut (Clear) and any change by another process (Reload) drop the mapping,
// and texts past its end (written since) map the file again.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xbase/format/memo_file.h"

namespace xbase {
namespace {

// Smaller files are read as before: a mapping costs more calls than it saves.
constexpr std::uint64_t kSmallestMapped = 64 * 1024;

}  // namespace

MemoFile::~MemoFile() { Unmap(); }

const char* MemoFile::Mapped(std::uint64_t offset, std::uint64_t n) const {
  // Held-back writes are not in the file yet: those reads go through it.
  if (mapRefused_ || file_->HeldBytes() != 0) return nullptr;
  const std::uint64_t end = offset + n;
  if (end <= mapLength_) return map_ + offset;
  const std::uint64_t size = file_->Size();
  if (size < kSmallestMapped || end > size) return nullptr;
  Unmap();
  // The mapping is made from the path: it must still name the file read.
  const int fd = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    mapRefused_ = true;
    return nullptr;
  }
  struct stat opened {}, named {};
  const bool same = ::fstat(fd, &opened) == 0 && ::stat(Path().c_str(), &named) == 0 &&
                    opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && file_->IsFileAt(Path()) &&
                    static_cast<std::uint64_t>(opened.st_size) >= size;
  void* mapped = same ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (mapped == MAP_FAILED) {
    mapRefused_ = true;
    return nullptr;
  }
  map_ = static_cast<const char*>(mapped);
  mapLength_ = size;
  return map_ + offset;
}

void MemoFile::Unmap() const {
  if (map_) ::munmap(const_cast<char*>(map_), mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
}

}  // namespace xbase
