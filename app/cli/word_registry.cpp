#include "app/cli/word_registry.h"

#include "app/commands.h"

namespace app {

CLI::App* WordRegistry::Add(const char* name, const char* what, Runner run, ClientFile clientFile) {
  CLI::App* command = cli_.add_subcommand(name, what);
  words_.push_back(Word{command, std::move(run), std::move(clientFile)});
  return command;
}

std::string WordRegistry::Usage() const {
  std::string names;
  for (const Word& word : words_) {
    if (!names.empty()) names += '|';
    names += word.command->get_name();
  }
  return std::string("Usage: ") + kProgramName + " " + names + " BASE ... (--help for details)";
}

int WordRegistry::RunChosen(const std::function<void(const std::string&)>& openClientFile, std::ostream& out,
                            std::ostream& err) const {
  for (const Word& word : words_) {
    if (!*word.command) continue;
    if (word.clientFile) openClientFile(word.clientFile());
    return word.run(out, err);
  }
  return 2;
}

}  // namespace app
