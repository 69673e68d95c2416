#include "xbase/format/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "xbase/base/file_io.h"

namespace xbase {
namespace {

// Smaller files are read as before: a mapping costs more calls than it saves.
constexpr std::uint64_t kSmallestMapped = 64 * 1024;

}  // namespace

const char* FileMap::Range(const BlockFile& file, std::uint64_t offset, std::uint64_t n) {
  // Held-back writes are not in the file yet: those reads go through it.
  if (refused_ || file.HeldBytes() != 0) return nullptr;
  const std::uint64_t end = offset + n;
  if (end <= length_) return map_ + offset;
  const std::uint64_t size = file.Size();
  if (size < kSmallestMapped || end > size) return nullptr;
  Drop();
  // The mapping is made from the path: it must still name the file read.
  const std::string& path = file.Path();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    refused_ = true;
    return nullptr;
  }
  struct stat opened {}, named {};
  const bool same = ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
                    opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && file.IsFileAt(path) &&
                    static_cast<std::uint64_t>(opened.st_size) >= size;
  void* mapped = same ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (mapped == MAP_FAILED) {
    refused_ = true;
    return nullptr;
  }
  map_ = static_cast<const char*>(mapped);
  length_ = size;
  return map_ + offset;
}

void FileMap::Drop() {
  if (map_) ::munmap(const_cast<char*>(map_), length_);
  map_ = nullptr;
  length_ = 0;
}

}  // namespace xbase
