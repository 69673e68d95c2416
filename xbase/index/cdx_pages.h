#pragma once
// The pages of one open index file: reading, the free page list, and the
// writes of one change, which are held back until the change is complete so
// that a change that fails half-way leaves the file as it was.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xbase/base/file_io.h"
#include "xbase/index/cdx_node.h"

namespace xbase::cdx {

class PageStore {
 public:
  // Takes over an open file whose first header holds the free page list.
  explicit PageStore(std::unique_ptr<BlockFile> file);

  const std::string& Path() const { return file_->Path(); }
  BlockFile& File() { return *file_; }
  const BlockFile& File() const { return *file_; }
  // Hands the file over (to read it afresh with a new store); this store is
  // left without one.
  std::unique_ptr<BlockFile> TakeFile() { return std::move(file_); }
  // Logical end of the file, counting pages allocated by the change under way.
  std::uint64_t End() const { return end_; }

  // Marks the 1024 bytes at `offset` as a tag header, never a tree page.
  void ReserveHeader(std::uint32_t offset);
  // Whether `offset` may hold a tree page: on a page boundary, inside the
  // file and not part of a header.
  bool ValidPage(std::uint32_t offset) const;

  // Reads bytes as the change under way will leave them. Throws
  // Error(kErrRead) when the file is shorter.
  void Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) const;

  // Holds back a write until Commit.
  void Stage(std::uint64_t offset, const std::uint8_t* data, std::size_t n);
  // A page for a new node: the head of the free list, or a new page at the
  // end. Throws Error(kErrWrite) when the file would pass 4 GB.
  std::uint32_t Allocate();
  // Puts a page on the free list.
  void Free(std::uint32_t offset);

  // The head of the free list (for checks).
  std::uint32_t FreeHead() const { return freeHead_; }
  // Whether `offset` holds a page on the free list (bears the free mark).
  bool LooksFree(std::uint32_t offset) const;

  // Bytes to write with the next change that commits (not on their own, so
  // that reading a file never writes to it): mends of header fields.
  void MendWithNextChange(std::uint64_t offset, const std::uint8_t* data, std::size_t n);

  // Writes the held-back bytes and the free list head (0 for none). Throws
  // Error(kErrWrite).
  void Commit();
  // Forgets the held-back bytes and the allocations of the change.
  void Rollback();

 private:
  std::unique_ptr<BlockFile> file_;
  std::uint64_t end_ = 0;
  std::uint64_t committedEnd_ = 0;
  std::uint32_t freeHead_ = kNoPage;
  std::uint32_t committedFreeHead_ = kNoPage;
  std::set<std::uint32_t> headers_;
  std::map<std::uint64_t, std::vector<std::uint8_t>> staged_;
  std::map<std::uint64_t, std::vector<std::uint8_t>> mends_;
};

}  // namespace xbase::cdx
