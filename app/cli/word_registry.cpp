#include "app/cli/word_registry.h"

#include "app/commands.h"
#include "store/storage_error_text.h"

namespace app {
namespace {

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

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
    // A storage error no word caught on its way is still one line and exit
    // status 1, never an abort.
    try {
      return word.run(out, err);
    } catch (const CDBException& e) {
      err << kProgramName << ": " << OneLine(StorageErrorText(e)) << '\n';
    } catch (const std::exception& e) {
      err << kProgramName << ": " << OneLine(e.what()) << '\n';
    }
    return 1;
  }
  return 2;
}

}  // namespace app
