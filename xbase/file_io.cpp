#include "xbase/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xbase/error.h"

namespace xbase {
namespace {
std::string Reason() { return std::strerror(errno); }
}  // namespace

BlockFile::BlockFile(int fd, std::string path, bool writable)
    : fd_(fd), path_(std::move(path)), writable_(writable) {}

BlockFile::~BlockFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<BlockFile> BlockFile::Open(const std::string& path, bool writable) {
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0 && writable && (errno == EACCES || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
  }
  if (fd < 0) throw Error(kErrOpen, "cannot open " + path + ": " + Reason());
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(kErrOpen, "cannot open " + path + ": it is a folder");
  }
  return std::unique_ptr<BlockFile>(new BlockFile(fd, path, writable));
}

std::unique_ptr<BlockFile> BlockFile::Create(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Error(kErrCreate, "cannot create " + path + ": " + Reason());
  return std::unique_ptr<BlockFile>(new BlockFile(fd, path, true));
}

std::size_t BlockFile::ReadSome(std::uint64_t offset, void* buffer, std::size_t n) const {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw Error(kErrRead, "cannot read " + path_ + ": " + Reason());
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

void BlockFile::Read(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (ReadSome(offset, buffer, n) != n) {
    throw Error(kErrRead, "unexpected end of " + path_ + " at byte " + std::to_string(offset));
  }
}

void BlockFile::Write(std::uint64_t offset, const void* buffer, std::size_t n) {
  if (!writable_) throw Error(kErrWrite, "cannot write " + path_ + ": opened read-only");
  std::size_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw Error(kErrWrite, "cannot write " + path_ + ": " + Reason());
    }
    done += static_cast<std::size_t>(r);
  }
}

std::uint64_t BlockFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw Error(kErrRead, "cannot stat " + path_ + ": " + Reason());
  return static_cast<std::uint64_t>(st.st_size);
}

void BlockFile::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    throw Error(kErrWrite, "cannot truncate " + path_ + ": " + Reason());
  }
}

void BlockFile::Sync() { ::fdatasync(fd_); }

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace xbase
