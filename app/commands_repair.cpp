#include "app/commands_repair.h"

#include <ostream>

#include "app/commands.h"
#include "store/client_file_schema.h"
#include "xbase/table/table.h"
#include "xbase/table/table_repair.h"

namespace app {

int RepairCommand(const RepairOptions& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const TableSchema& schema : ClientFileSchema()) {
    const std::string wanted = options.base + schema.suffix + ".dbf";
    const std::string path = xbase::FindFileIgnoringCase(wanted);
    if (path.empty()) {
      err << kProgramName << ": " << wanted << " is missing; repair cannot create it\n";
      status = 1;
      continue;
    }
    xbase::RepairResult result;
    try {
      result = xbase::RepairTable(path, schema.tags);
    } catch (const std::exception& e) {
      err << kProgramName << ": " << e.what() << '\n';
      status = 1;
      continue;
    }
    out << path << ": " << (result.changes.empty() ? "nothing to repair" : "repaired") << '\n';
    for (const auto& c : result.changes) out << "  " << c << '\n';
    for (const auto& c : result.copies) out << "  copy of the file as it was: " << c << '\n';
    for (const auto& p : result.problems) err << kProgramName << ": " << path << ": " << p << '\n';
    if (!result.problems.empty()) status = 1;
  }
  return status;
}

}  // namespace app
