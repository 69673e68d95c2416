#include "xbase/index/cdx_pages.h"

#include <algorithm>
#include <cstring>

#include "xbase/base/error.h"
#include "xbase/index/cdx_header.h"

namespace xbase::cdx {
namespace {

// A page on the free list starts with this attribute, which no tree page
// has, followed by two zero bytes and the offset of the next free page.
constexpr std::uint16_t kFreeMark = 0xFFFF;

}  // namespace

PageStore::PageStore(std::unique_ptr<BlockFile> file) : file_(std::move(file)) {
  end_ = committedEnd_ = file_->Size();
  std::uint8_t head[4];
  if (file_->ReadSome(kHeaderFreeListOffset, head, 4) == 4) freeHead_ = committedFreeHead_ = GetLE32(head);
  if (freeHead_ == 0) freeHead_ = committedFreeHead_ = kNoPage;  // 0 and -1 both mean "none"
}

void PageStore::MendWithNextChange(std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
  mends_[offset].assign(data, data + n);
}

void PageStore::ReserveHeader(std::uint32_t offset) {
  headers_.insert(offset);
  headers_.insert(offset + kPageSize);
}

bool PageStore::ValidPage(std::uint32_t offset) const {
  return offset % kPageSize == 0 && offset >= kHeaderSize && std::uint64_t(offset) + kPageSize <= end_ &&
         headers_.count(offset) == 0;
}

void PageStore::Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) const {
  const std::size_t got = file_->ReadSome(offset, buffer, n);
  if (got < n) {
    // Pages allocated by the change under way exist only as held-back writes.
    if (offset + n > end_) throw Error(kErrRead, "unexpected end of " + Path() + " at byte " + std::to_string(offset));
    std::memset(buffer + got, 0, n - got);
  }
  // Held-back writes overlay what the file holds; none is longer than a header.
  auto it = staged_.lower_bound(offset >= kHeaderSize ? offset - kHeaderSize : 0);
  for (; it != staged_.end() && it->first < offset + n; ++it) {
    const std::uint64_t from = it->first, to = from + it->second.size();
    const std::uint64_t lo = std::max(from, offset), hi = std::min(to, offset + n);
    if (lo < hi) std::memcpy(buffer + (lo - offset), it->second.data() + (lo - from), hi - lo);
  }
}

void PageStore::Stage(std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
  staged_[offset].assign(data, data + n);
}

bool PageStore::LooksFree(std::uint32_t offset) const {
  if (!ValidPage(offset)) return false;
  std::uint8_t head[4];
  try {
    Read(offset, head, 4);
  } catch (const Error&) {
    return false;
  }
  return GetLE16(head) == kFreeMark && GetLE16(head + 2) == 0;
}

std::uint32_t PageStore::Allocate() {
  if (freeHead_ != kNoPage) {
    const std::uint32_t page = freeHead_;
    if (LooksFree(page)) {
      std::uint8_t head[8];
      Read(page, head, 8);
      freeHead_ = GetLE32(head + 4);
      // Clear the mark at once, so that a free list that loops back to this
      // page stops there instead of handing the page out twice.
      std::vector<std::uint8_t> blank(kPageSize, 0);
      Stage(page, blank.data(), blank.size());
      return page;
    }
    // A damaged free list is dropped (its pages stay unused) rather than
    // trusted with pages that may be in use.
    freeHead_ = kNoPage;
  }
  const std::uint64_t page = (end_ + kPageSize - 1) / kPageSize * kPageSize;
  if (page + kPageSize > kNoPage) throw Error(kErrWrite, "index " + Path() + " is full (4 GB)");
  end_ = page + kPageSize;
  std::vector<std::uint8_t> blank(kPageSize, 0);
  Stage(page, blank.data(), blank.size());
  return static_cast<std::uint32_t>(page);
}

void PageStore::Free(std::uint32_t offset) {
  std::vector<std::uint8_t> page(kPageSize, 0);
  PutLE16(page.data(), kFreeMark);
  PutLE32(page.data() + 4, freeHead_);
  Stage(offset, page.data(), page.size());
  freeHead_ = offset;
}

void PageStore::Commit() {
  if (freeHead_ != committedFreeHead_) {
    std::uint8_t head[4];
    PutLE32(head, freeHead_ == kNoPage ? 0 : freeHead_);
    Stage(kHeaderFreeListOffset, head, 4);
  }
  if (!staged_.empty()) {
    staged_.merge(mends_);
    mends_.clear();
  }
  // Pages first, then the header fields that point at them.
  for (const auto& [offset, bytes] : staged_) {
    if (bytes.size() == kPageSize) file_->Write(offset, bytes.data(), bytes.size());
  }
  for (const auto& [offset, bytes] : staged_) {
    if (bytes.size() != kPageSize) file_->Write(offset, bytes.data(), bytes.size());
  }
  staged_.clear();
  committedFreeHead_ = freeHead_;
  committedEnd_ = end_;
}

void PageStore::Rollback() {
  staged_.clear();
  freeHead_ = committedFreeHead_;
  end_ = committedEnd_;
}

}  // namespace xbase::cdx
