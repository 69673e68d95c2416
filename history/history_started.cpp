#include "history/history_started.h"

#include <array>
#include <fstream>

#include "history/history_table.h"
#include "xbase/codebase/codebase.h"

namespace history {

bool HistoryStarted(DATA4* issues) {
  if (!issues) return false;
  // The record count is bytes 4 to 7 of a table's header, least significant
  // first. The count never goes back to nought while the file is in place,
  // so a count read without the table's lock is safe to rely on.
  std::ifstream file(HistoryPathFor(d4file_name(issues)), std::ios::binary);
  std::array<unsigned char, 8> head{};
  if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  const unsigned long count = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<unsigned long>(head[7]) << 24);
  return count > 0;
}

}  // namespace history
