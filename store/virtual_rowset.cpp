#include "store/virtual_rowset.h"

#include <cstring>

namespace VirtualRowset {

std::uint32_t BookmarkRecordNumber(const Bookmark& bookmark) {
  if (bookmark.GetSize() != sizeof(std::uint32_t) || bookmark.GetData() == nullptr) return kEndOfTable;
  std::uint32_t record = 0;
  std::memcpy(&record, bookmark.GetData(), sizeof record);
  return record;
}

}  // namespace VirtualRowset
