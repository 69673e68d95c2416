// repair: mending a client file's tables.

#include "app/cli/word_registry.h"
#include "app/commands_repair.h"

namespace app {

void AddRepairWords(WordRegistry& words) {
  auto& repair = words.Keep<RepairOptions>();
  auto* repairCmd = words.Add("repair", "mend the client file's tables after a crash or damage",
                              [&repair](std::ostream& out, std::ostream& err) {
                                return RepairCommand(repair, out, err);
                              });
  repairCmd->add_option("BASE", repair.base)->required();
}

}  // namespace app
