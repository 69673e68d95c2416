#pragma once
// The bookmark of both rowset implementations: a 32-bit record number.

#include <cstdint>

#include "store/virtual_rowset.h"

namespace CodeBaseRowset {

class Bookmark : public VirtualRowset::Bookmark {
 public:
  explicit Bookmark(std::uint32_t recordNumber = VirtualRowset::kEndOfTable) : record_(recordNumber) {}
  std::size_t GetSize() const override { return sizeof record_; }
  const void* GetData() const override { return &record_; }
  std::uint32_t RecordNumber() const { return record_; }

 private:
  std::uint32_t record_;
};

}  // namespace CodeBaseRowset
