// new and edit: an issue written through the issue editor's rules.

#include "app/cli/word_registry.h"
#include "app/commands_edit.h"

namespace app {

void AddEditWords(WordRegistry& words) {
  auto& created = words.Keep<IssueEditOptions>();
  auto& edited = words.Keep<IssueEditOptions>();
  auto* newCmd = words.Add("new", "create an issue through the issue editor's rules; prints its number",
                           [&created](std::ostream& out, std::ostream& err) { return NewCommand(created, out, err); },
                           [&created] { return created.base; });
  auto* editCmd = words.Add("edit", "change an issue through the issue editor's rules; prints its number",
                            [&edited](std::ostream& out, std::ostream& err) { return EditCommand(edited, out, err); },
                            [&edited] { return edited.base; });
  for (auto [cmd, o] : {std::pair{newCmd, &created}, std::pair{editCmd, &edited}}) {
    cmd->add_option("BASE", o->base, "folder and file name without extension")->required();
    if (cmd == editCmd) cmd->add_option("NUMBER", o->issue, "the issue's reference number")->required();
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
  editCmd->add_option("--resolution", edited.resolution);
  editCmd->add_option("--cleared", edited.cleared, "yes or no");
  editCmd->add_option("--number", edited.number, "a new reference number");
}

}  // namespace app
