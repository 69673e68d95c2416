#pragma once
// All file access of the engine goes through this one class, so that locking
// and refreshing for several processes sharing a client file can be added in
// one place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace xbase {

class BlockFile {
 public:
  // Opens an existing file; throws Error(kErrOpen) naming the path and the
  // system's reason.
  static std::unique_ptr<BlockFile> Open(const std::string& path, bool writable = true);
  // Creates a file, replacing one that exists; throws Error(kErrCreate).
  static std::unique_ptr<BlockFile> Create(const std::string& path);

  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Reads exactly n bytes; throws Error(kErrRead) when the file is shorter.
  void Read(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Reads up to n bytes; returns how many were there.
  std::size_t ReadSome(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Writes n bytes; throws Error(kErrWrite).
  void Write(std::uint64_t offset, const void* buffer, std::size_t n);
  std::uint64_t Size() const;
  void Truncate(std::uint64_t size);
  // Flushes the file to the device.
  void Sync();
  bool Writable() const { return writable_; }
  const std::string& Path() const { return path_; }

 private:
  BlockFile(int fd, std::string path, bool writable);
  int fd_;
  std::string path_;
  bool writable_;
};

// True when a file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace xbase
