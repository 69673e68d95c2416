#pragma once
// A read-only mapping of a table or memo file, so that reads out of order
// cost no system call each.
//
// Every read happens under the table's lock, so no other process cuts the
// file short meanwhile (pack and memo compression write a new file and move
// it into place). The owner drops the mapping when this process cuts the file
// or another process changes it; bytes past the mapped end (written since)
// map the file again.

#include <cstdint>

namespace xbase {

class BlockFile;

class FileMap {
 public:
  FileMap() = default;
  ~FileMap() { Drop(); }
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  // The `n` bytes at `offset` of `file`, or null when
  // they are not all in the file, writes are held back (not in the file
  // yet), the file is too small to be worth a mapping, or it cannot be
  // mapped; the caller then reads through the file.
  const char* Range(const BlockFile& file, std::uint64_t offset, std::uint64_t n);
  // How many bytes are mapped from the start of the file.
  std::uint64_t Length() const { return length_; }
  void Drop();

 private:
  const char* map_ = nullptr;
  std::uint64_t length_ = 0;
  bool refused_ = false;  // the file could not be mapped: read it
};

}  // namespace xbase
