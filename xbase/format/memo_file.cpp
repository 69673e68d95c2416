/*
 * Reads memo texts out of the .fpt and dBase formats and writes them in the .fpt format only. Open
 * reads the header's block size and next-free pointer. Read and Length go through ReadHead (from
 * the mapping when it covers the bytes, else from the file) and CheckedLength for .fpt memos, and
 * through ReadDbase for .dbt memos. Write either reuses an old memo's blocks or appends at the end
 * of the file, then moves the next-free pointer. Clear and Reload drop the mapping first, because
 * the file is cut or may have changed.
 */
#include "xbase/format/memo_file.h"

#include <algorithm>
#include <cstring>

#include "xbase/base/error.h"

namespace xbase {
namespace {

constexpr std::uint32_t kHeaderSize = 512;
// The type put in the head of every memo written here; reads do not look at it.
constexpr std::uint32_t kTextMemo = 1;
// A next-free pointer further past the end of the file than this is taken
// for damage, not for blocks another program is about to write.
constexpr std::uint64_t kMaxGapBlocks = 1u << 20;

// Big-endian: the .fpt header and every .fpt memo head use this order.
std::uint32_t Be32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void PutBe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// Little-endian: the .dbt next-free pointer and dBase IV memo lengths.
std::uint32_t Le32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
}

constexpr char kDbaseEndOfText = 0x1A;
constexpr unsigned char kDbaseIVHead[4] = {0xFF, 0xFF, 0x08, 0x00};

}  // namespace

MemoFile::MemoFile(std::unique_ptr<BlockFile> file, std::uint32_t blockSize, std::uint32_t nextFree,
                   MemoFormat format)
    : file_(std::move(file)), blockSize_(blockSize), nextFree_(nextFree), format_(format) {}

std::unique_ptr<MemoFile> MemoFile::Open(const std::string& path, bool writable, MemoFormat format) {
  auto file = BlockFile::Open(path, writable);
  unsigned char header[kHeaderSize];
  // A file too short to hold the whole 512-byte header is refused before anything is read from it.
  if (file->ReadSome(0, header, kHeaderSize) != kHeaderSize) {
    throw Error(kErrMemo, path + " is damaged: the file is shorter than a memo header");
  }
  if (format != MemoFormat::Fpt) {
    // dBase III blocks are always 512 bytes; dBase IV notes its block size
    // (512 when it does not).
    std::uint32_t blockSize = format == MemoFormat::DbaseIV ? (header[21] << 8) | header[20] : 0;
    if (blockSize == 0) blockSize = kHeaderSize;
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(file), blockSize, Le32(header), format));
  }
  std::uint32_t nextFree = Be32(header);
  // Bytes 6 (high) and 7 (low), e.g. 0x00, 0x40 give 64.
  std::uint32_t blockSize = (header[6] << 8) | header[7];
  // A zero block size would divide by zero in BlocksFor and Clear.
  if (blockSize == 0) {
    throw Error(kErrMemo, path + " is damaged: the block size is 0");
  }
  return std::unique_ptr<MemoFile>(new MemoFile(std::move(file), blockSize, nextFree));
}

std::unique_ptr<MemoFile> MemoFile::Create(const std::string& path, std::uint32_t blockSize) {
  auto file = BlockFile::Create(path);
  std::unique_ptr<MemoFile> memo(new MemoFile(std::move(file), blockSize, 0));
  memo->Clear();
  return memo;
}

std::uint32_t MemoFile::BlocksFor(std::uint64_t length) const {
  // The 8-byte head plus the text, rounded up to whole blocks: 100 bytes in 64-byte blocks take
  // (108 + 63) / 64 = 2 blocks.
  return static_cast<std::uint32_t>((length + 8 + blockSize_ - 1) / blockSize_);
}

void MemoFile::RefuseWrites() const {
  if (format_ == MemoFormat::Fpt) return;
  throw Error(kErrMemo, Path() + " is a dBase memo file (.dbt), which this engine reads but does not write");
}

void MemoFile::WriteHeader() {
  unsigned char header[8] = {};
  PutBe32(header, nextFree_);
  header[6] = static_cast<unsigned char>(blockSize_ >> 8);
  header[7] = static_cast<unsigned char>(blockSize_);
  file_->Write(0, header, sizeof header);
}

void MemoFile::Clear() {
  RefuseWrites();
  Unmap();
  // The first block wholly past the header: 512 / 64 = 8; with 100-byte blocks (512 + 99) / 100 =
  // 6, so the header takes 600 bytes.
  nextFree_ = (kHeaderSize + blockSize_ - 1) / blockSize_;
  // The header first, then the cut: a file cut short at any moment still
  // has its header.
  std::string header(static_cast<std::size_t>(nextFree_) * blockSize_, '\0');
  file_->Write(0, header.data(), header.size());
  WriteHeader();
  file_->Truncate(header.size());
}

void MemoFile::Reload() {
  Unmap();
  file_->RefreshSize();
  unsigned char head[4];
  // When fewer than 4 bytes can be read, the old pointer is kept.
  if (file_->ReadSome(0, head, 4) == 4) nextFree_ = Be32(head);
}

bool MemoFile::InHeader(std::uint32_t block) const {
  // With 64-byte blocks, blocks 1 to 7 lie in the header and block 8 starts at byte 512; block 0
  // is "no memo", not a bad pointer.
  return block != 0 && static_cast<std::uint64_t>(block) * blockSize_ < kHeaderSize;
}

std::uint32_t MemoFile::Length(std::uint32_t block) const {
  if (block == 0 || InHeader(block)) return 0;
  // dBase memos have no length in a form readable here, so the whole text is read to count it.
  if (format_ != MemoFormat::Fpt) return static_cast<std::uint32_t>(ReadDbase(block).size());
  unsigned char head[8];
  return CheckedLength(block, head, ReadHead(block, head, sizeof head));
}

std::size_t MemoFile::ReadHead(std::uint32_t block, unsigned char* buffer, std::size_t n) const {
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * blockSize_;
  // The whole 8-byte head must lie in the file; `n` may still reach past its end.
  if (offset < kHeaderSize || offset + 8 > file_->Size()) {
    throw Error(kErrMemo, Path() + ": memo block " + std::to_string(block) + " is past the end of the file");
  }
  if (const char* mapped = Mapped(offset, 8)) {
    // A range past the mapped end returns fewer bytes, as ReadSome would; CheckedLength refuses
    // fewer than 8.
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(n, map_.Length() - offset));
    std::memcpy(buffer, mapped, have);
    return have;
  }
  return file_->ReadSome(offset, buffer, n);
}

std::uint32_t MemoFile::CheckedLength(std::uint32_t block, const unsigned char* head, std::size_t got) const {
  if (got < 8) {
    throw Error(kErrMemo, Path() + ": memo block " + std::to_string(block) + " is past the end of the file");
  }
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * blockSize_;
  const std::uint32_t length = Be32(head + 4);
  // Summed in 64 bits, so a damaged length near 2^32 cannot wrap past the check.
  if (offset + 8 + length > file_->Size()) {
    throw Error(kErrMemo, Path() + ": the memo at block " + std::to_string(block) +
                              " runs past the end of the file");
  }
  return length;
}

std::string MemoFile::ReadDbase(std::uint32_t block) const {
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * blockSize_;
  if (offset >= file_->Size()) {
    throw Error(kErrMemo, Path() + ": memo block " + std::to_string(block) + " is past the end of the file");
  }
  unsigned char head[8] = {};
  const std::size_t got = file_->ReadSome(offset, head, sizeof head);
  // Without the FF FF 08 00 mark, a dBase IV block is read as dBase III text.
  if (format_ == MemoFormat::DbaseIV && got == 8 && std::equal(head, head + 4, kDbaseIVHead)) {
    const std::uint32_t stored = Le32(head + 4);
    // The stored length counts its own 8-byte head: 20 means 12 text bytes.
    const std::uint32_t length = stored < 8 ? 0 : stored - 8;
    if (offset + 8 + length > file_->Size()) {
      throw Error(kErrMemo, Path() + ": the memo at block " + std::to_string(block) + " runs past the end of the file");
    }
    std::string bytes(length, '\0');
    file_->Read(offset + 8, bytes.data(), length);
    return bytes;
  }
  // Text up to its end mark (or the end of the file), a block at a time.
  std::string bytes;
  char chunk[kHeaderSize];
  for (std::uint64_t at = offset;;) {
    const std::size_t n = file_->ReadSome(at, chunk, sizeof chunk);
    const char* end = std::find(chunk, chunk + n, kDbaseEndOfText);
    bytes.append(chunk, static_cast<std::size_t>(end - chunk));
    // Stops at the first end mark or at a short read, which means the end of the file was reached.
    if (end != chunk + n || n < sizeof chunk) return bytes;
    at += n;
  }
}

std::string MemoFile::Read(std::uint32_t block) const {
  if (block == 0 || InHeader(block)) return {};
  if (format_ != MemoFormat::Fpt) return ReadDbase(block);
  // Most memos are short: one read brings the head and the text together.
  unsigned char first[512];
  const std::size_t got = ReadHead(block, first, sizeof first);
  const std::uint32_t length = CheckedLength(block, first, got);
  std::string bytes(length, '\0');
  // CheckedLength has already made sure that got is at least 8.
  const std::size_t have = std::min<std::size_t>(length, got - 8);
  std::copy(first + 8, first + 8 + have, bytes.begin());
  if (have < length) {
    const std::uint64_t rest = static_cast<std::uint64_t>(block) * blockSize_ + 8 + have;
    if (const char* mapped = Mapped(rest, length - have)) {
      std::memcpy(bytes.data() + have, mapped, length - have);
    } else {
      file_->Read(rest, bytes.data() + have, length - have);
    }
  }
  return bytes;
}

std::uint32_t MemoFile::Write(std::uint32_t oldBlock, std::string_view bytes) {
  // An empty text needs no blocks and returns before RefuseWrites, so it does not throw even for a
  // .dbt.
  if (bytes.empty()) return 0;
  RefuseWrites();
  if (bytes.size() > 0x7FFFFFF0u) throw Error(kErrMemo, "a memo text of " + std::to_string(bytes.size()) + " bytes is too long");
  std::uint32_t block = 0;
  if (oldBlock != 0 && !InHeader(oldBlock)) {
    // Reuse the old memo's blocks when the new text fits; an unreadable old
    // memo is simply not reused.
    try {
      // Old 100 bytes (2 blocks of 64) and new 110 bytes, (118 + 63) / 64 = 2: reused. New 130
      // bytes need 3 blocks: appended. Blocks left behind are not reused later.
      if (BlocksFor(Length(oldBlock)) >= BlocksFor(bytes.size())) block = oldBlock;
    } catch (const Error&) {
      block = 0;
    }
  }
  bool append = block == 0;
  if (append) {
    // New memos go at the header's next free block, as other programs
    // allocate them, but never below the end of the file: a stale or damaged
    // pointer can then not overwrite a memo, and blocks another program
    // counted in the pointer before writing them are not taken either.
    std::uint64_t firstBlock = (kHeaderSize + blockSize_ - 1) / blockSize_;
    // The file's size rounded up to whole blocks, and never inside the header.
    std::uint64_t endBlock = std::max(firstBlock, (file_->Size() + blockSize_ - 1) / blockSize_);
    // A pointer ahead of the end by at most kMaxGapBlocks is followed; a larger gap is taken for
    // damage and ignored.
    if (nextFree_ > endBlock && nextFree_ - endBlock <= kMaxGapBlocks) endBlock = nextFree_;
    // Block numbers are 32-bit: a start past this limit is refused as a full file.
    if (endBlock > 0xFFFFFF00u) throw Error(kErrMemo, Path() + " is full");
    block = static_cast<std::uint32_t>(endBlock);
  }
  std::uint32_t blocks = BlocksFor(bytes.size());
  // An append is padded with zeros to whole blocks, so the file ends on a block boundary. A reused
  // block gets only its head and text, and the old bytes after them stay.
  std::string out(append ? static_cast<std::size_t>(blocks) * blockSize_ : bytes.size() + 8, '\0');
  PutBe32(reinterpret_cast<unsigned char*>(out.data()), kTextMemo);
  PutBe32(reinterpret_cast<unsigned char*>(out.data()) + 4, static_cast<std::uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), out.begin() + 8);
  // The text is written before the header moves. A pointer that lags behind is harmless, because
  // appends never start below the end of the file.
  file_->Write(static_cast<std::uint64_t>(block) * blockSize_, out.data(), out.size());
  if (append) {
    nextFree_ = block + blocks;
    WriteHeader();
  }
  return block;
}

}  // namespace xbase
