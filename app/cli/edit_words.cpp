#include "app/cli/edit_words.h"

namespace app {

EditWords::EditWords(CLI::App& cli) {
  new_ = cli.add_subcommand("new", "create an issue through the issue editor's rules; prints its number");
  edit_ = cli.add_subcommand("edit", "change an issue through the issue editor's rules; prints its number");
  for (auto [cmd, o] : {std::pair{new_, &created_}, std::pair{edit_, &edited_}}) {
    cmd->add_option("BASE", o->base, "folder and file name without extension")->required();
    if (cmd == edit_) cmd->add_option("NUMBER", o->issue, "the issue's reference number")->required();
    cmd->add_option("--user", o->user, "the current user (default: login name)");
    cmd->add_option("--subject", o->subject);
    cmd->add_option("--type", o->types, "type ids, comma-separated (empty: none)");
    cmd->add_option("--assign", o->assign, "user or group id, or name");
    cmd->add_option("--priority", o->priority, "high, normal or low");
    cmd->add_option("--status", o->status, "N, I, W, D or C");
    cmd->add_option("--percent", o->percent, "0 to 100");
    cmd->add_option("--start", o->start, "YYYY-MM-DD (empty: none)");
    cmd->add_option("--due", o->due, "YYYY-MM-DD (empty: none)");
    cmd->add_option("--reminder", o->reminder, "YYYY-MM-DD HH:MM (empty: none)");
    cmd->add_option("--description", o->description);
    cmd->add_option("--document", o->document, "the document's id (empty: none)");
  }
  edit_->add_option("--resolution", edited_.resolution);
  edit_->add_option("--cleared", edited_.cleared, "yes or no");
  edit_->add_option("--number", edited_.number, "a new reference number");
}

int EditWords::Run(std::ostream& out, std::ostream& err) const {
  return *new_ ? NewCommand(created_, out, err) : EditCommand(edited_, out, err);
}

}  // namespace app
