#include "app/cli/grid_words.h"

#include <iostream>

namespace app {
namespace {

CLI::App* AddWord(CLI::App& cli, const char* name, const char* what, RowWordOptions& options) {
  CLI::App* cmd = cli.add_subcommand(name, what);
  cmd->add_option("BASE", options.base, "folder and file name without extension")->required();
  cmd->add_option("NUMBER", options.numbers, "reference numbers of the issues")->required();
  cmd->add_option("--user", options.user, "the signed-in user (default: login name)");
  return cmd;
}

}  // namespace

GridWords::GridWords(CLI::App& cli)
    : completeCmd_(AddWord(cli, "complete", "complete the issues (reopen them when all are completed)", complete_)),
      clearCmd_(AddWord(cli, "clear", "clear the issues (unclear them when all are cleared)", clear_)),
      deleteCmd_(AddWord(cli, "delete", "delete the issues (without --yes: list what would be deleted)", delete_)) {
  deleteCmd_->add_flag("--yes", delete_.yes, "delete without asking");
}

bool GridWords::Chosen() const { return *completeCmd_ || *clearCmd_ || *deleteCmd_; }

int GridWords::Run(const std::function<void(const std::string&)>& openClientFile) const {
  if (*completeCmd_) {
    openClientFile(complete_.base);
    return CompleteCommand(complete_, std::cout, std::cerr);
  }
  if (*clearCmd_) {
    openClientFile(clear_.base);
    return ClearCommand(clear_, std::cout, std::cerr);
  }
  openClientFile(delete_.base);
  return DeleteCommand(delete_, std::cout, std::cerr);
}

}  // namespace app
