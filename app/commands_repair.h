#pragma once
// papyrel-issues repair BASE: repairs the four tables of a client file
// (xbase/table/table_repair.h), rebuilding an unreadable index from the tags the
// client file's tables are known to have.

#include <iosfwd>
#include <string>

namespace app {

struct RepairOptions {
  std::string base;
};
// Lists, per table, what was changed and the copies kept. 0 when every table
// is sound afterwards, 1 when one could not be repaired or the check still
// finds problems (listed on `err`).
int RepairCommand(const RepairOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
