// show and mail: one issue's text, as its e-mail holds it.

#include <tuple>

#include "app/cli/word_registry.h"
#include "app/commands_mail.h"

namespace app {

void AddIssueTextWords(WordRegistry& words) {
  using IssueCommand = int (*)(const IssueMailOptions&, std::ostream&, std::ostream&);
  const std::tuple<const char*, const char*, IssueCommand> kWords[] = {
      {"show", "one issue's text, as its e-mail holds it, and its link", &ShowIssueCommand},
      {"mail", "hand one issue's text to the mail client", &MailIssueCommand},
  };
  for (const auto& [name, what, command] : kWords) {
    auto& options = words.Keep<IssueMailOptions>();
    CLI::App* cmd = words.Add(name, what, [&options, command = command](std::ostream& out, std::ostream& err) {
      return command(options, out, err);
    });
    cmd->add_option("BASE", options.base)->required();
    cmd->add_option("NUMBER", options.number, "the issue's reference number")->required();
    cmd->add_option("--user", options.user);
  }
}

}  // namespace app
