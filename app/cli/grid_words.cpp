// complete, clear and delete: the issue grid's row commands on the command line.

#include "app/cli/word_registry.h"
#include "app/commands_grid.h"

namespace app {
namespace {

using RowCommand = int (*)(const RowWordOptions&, std::ostream&, std::ostream&);

CLI::App* AddRowWord(WordRegistry& words, const char* name, const char* what, RowCommand command) {
  auto& options = words.Keep<RowWordOptions>();
  CLI::App* cmd = words.Add(name, what,
                            [&options, command](std::ostream& out, std::ostream& err) {
                              return command(options, out, err);
                            }, [&options] { return options.base; });
  cmd->add_option("BASE", options.base, "folder and file name without extension")->required();
  cmd->add_option("NUMBER", options.numbers, "reference numbers of the issues")->required();
  cmd->add_option("--user", options.user, "the signed-in user (default: login name)");
  if (command == &DeleteCommand) cmd->add_flag("--yes", options.yes, "delete without asking");
  return cmd;
}

}  // namespace

void AddGridWords(WordRegistry& words) {
  AddRowWord(words, "complete", "complete the issues (reopen them when all are completed)", &CompleteCommand);
  AddRowWord(words, "clear", "clear the issues (unclear them when all are cleared)", &ClearCommand);
  AddRowWord(words, "delete", "delete the issues (without --yes: list what would be deleted)", &DeleteCommand);
}

}  // namespace app
