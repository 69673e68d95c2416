// Records read out of order from a read-only mapping of the table file.
//
// Every read of a record happens under the table's read or write lock, so no
// other process cuts the file short while a mapped record is copied (pack
// writes a new file and moves it into place; the old one stays whole). A
// change by another process drops the mapping (Reload), as does any
// shortening by this process (SetRecordCount), and records past the mapped
// end (appended since) map the file again.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xbase/format/dbf_file.h"

namespace xbase {
namespace {

// Smaller tables are read as before: a mapping costs more calls than it saves.
constexpr std::uint64_t kSmallestMapped = 64 * 1024;

}  // namespace

const char* DbfFile::Mapped(std::uint32_t recno) const {
  // Held-back writes are not in the file yet: those reads go through it.
  if (mapRefused_ || file_->HeldBytes() != 0) return nullptr;
  const std::uint64_t offset = header_.RecordOffset(recno);
  const std::uint64_t end = offset + header_.recordLength;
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

void DbfFile::Unmap() const {
  if (map_) ::munmap(const_cast<char*>(map_), mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
}

}  // namespace xbase
