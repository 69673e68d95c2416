// papyrel-issues: the stand-in host on the command line. The words and their
// options are registered by the files of app/cli/; this file parses, loads
// the scripting library and runs the chosen word.

#include <clocale>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/cli/word_registry.h"
#include "app/commands.h"
#include "app/scripting/scripting_loader.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  CLI::App cli{"Issues of Papyrel client files, from the command line", app::kProgramName};
  cli.require_subcommand(1);

  app::WordRegistry words(cli);
  app::AddClientFileWords(words);
  app::AddCopyWords(words);
  app::AddEditWords(words);
  app::AddGridWords(words);
  app::AddRestoreWords(words);
  app::AddIssueTextWords(words);
  app::AddRepairWords(words);
  app::AddHistoryWords(words);
  app::AddReviewWords(words);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << app::kProgramName << ": " << e.what() << '\n' << words.Usage() << '\n';
    return 2;
  }

  // The host loads its scripting library at start, when this build made it.
  std::string scriptingError;
  auto scripting = app::LoadedScripting::Load("", scriptingError);
  const int status = words.RunChosen(
      [&](const std::string& base) {
        if (scripting) scripting->SetClientFile(base);
      },
      std::cout, std::cerr);
  if (status == 2) std::cerr << words.Usage() << '\n';
  return status;
}
