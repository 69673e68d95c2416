#pragma once
// The memo file (.fpt) of a table: a 512-byte header with the next free block
// and the block size (both big-endian), then memos in whole blocks, each
// starting with its type (1 = text) and length (big-endian) and followed by
// the bytes. Block 0 lies in the header and means "no memo".
//
// dBase memo files (.dbt) are read too, not written: a 512-byte header with
// the next free block (little-endian); dBase III memos fill 512-byte blocks
// and end at a 0x1A byte; dBase IV memos (block size at header bytes 20-21)
// start with FF FF 08 00 and their length, the 8 bytes of that head
// included (little-endian), and are read as dBase III memos without it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/base/file_io.h"
#include "xbase/format/file_map.h"

namespace xbase {

enum class MemoFormat { Fpt, DbaseIII, DbaseIV };

class MemoFile {
 public:
  static constexpr std::uint32_t kDefaultBlockSize = 64;

  // Opens and checks the header; throws Error(kErrOpen) or Error(kErrMemo).
  static std::unique_ptr<MemoFile> Open(const std::string& path, bool writable = true,
                                        MemoFormat format = MemoFormat::Fpt);
  // Creates an empty memo file (replacing one that exists).
  static std::unique_ptr<MemoFile> Create(const std::string& path,
                                          std::uint32_t blockSize = kDefaultBlockSize);

  const std::string& Path() const { return file_->Path(); }
  BlockFile& File() { return *file_; }
  std::uint32_t BlockSize() const { return blockSize_; }
  std::uint32_t NextFree() const { return nextFree_; }
  MemoFormat Format() const { return format_; }
  // Throws Error(kErrMemo) naming the file when it is a dBase memo file,
  // which this engine reads but does not write.
  void RefuseWrites() const;

  // The bytes of the memo at `block` (empty for block 0). Throws
  // Error(kErrMemo) when the block or its length lies past the end of the file.
  // Whether a block number points into the file's header, where no memo
  // can be: such a pointer reads as an empty memo (the check reports it).
  bool InHeader(std::uint32_t block) const;
  std::string Read(std::uint32_t block) const;
  // Length of the memo at `block` without reading its bytes.
  std::uint32_t Length(std::uint32_t block) const;
  // Stores `bytes`, reusing the blocks of the memo at `oldBlock` when the new
  // text fits in them; returns the block, or 0 for an empty text.
  std::uint32_t Write(std::uint32_t oldBlock, std::string_view bytes);
  // Drops every memo (zap).
  void Clear();
  // Reads the size and the next-free pointer again after another process
  // changed the file (under its lock).
  void Reload();

  ~MemoFile() = default;
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

 private:
  MemoFile(std::unique_ptr<BlockFile> file, std::uint32_t blockSize, std::uint32_t nextFree,
           MemoFormat format = MemoFormat::Fpt);
  // A dBase memo (.dbt) at `block`.
  std::string ReadDbase(std::uint32_t block) const;
  std::uint32_t BlocksFor(std::uint64_t length) const;
  // Reads up to n bytes from the start of the memo at `block` (a block past
  // the end of the file throws); returns how many were there.
  std::size_t ReadHead(std::uint32_t block, unsigned char* buffer, std::size_t n) const;
  // The length in a memo's head, checked against the end of the file.
  std::uint32_t CheckedLength(std::uint32_t block, const unsigned char* head, std::size_t got) const;
  void WriteHeader();

  // Memo texts come from a read-only mapping of the file while nothing is
  // held back (file_map.h): no system call per memo. Null when the bytes
  // are not all in the file; dropped when the file is cut (Clear) or changed
  // by another process (Reload).
  const char* Mapped(std::uint64_t offset, std::uint64_t n) const { return map_.Range(*file_, offset, n); }
  void Unmap() const { map_.Drop(); }

  std::unique_ptr<BlockFile> file_;
  std::uint32_t blockSize_;
  std::uint32_t nextFree_;
  MemoFormat format_;
  mutable FileMap map_;
};

}  // namespace xbase
