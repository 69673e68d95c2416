#pragma once
// The words of papyrel-issues. Each word is a subcommand of the parser and
// the call that runs it, registered together in one place; the options a
// word parses into are kept by the registry, so that a group of words can be
// added from its own file.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

class WordRegistry {
 public:
  using Runner = std::function<int(std::ostream& out, std::ostream& err)>;
  using ClientFile = std::function<std::string()>;

  explicit WordRegistry(CLI::App& cli) : cli_(cli) {}

  // Options that live as long as the registry, for a word to parse into.
  template <class Options>
  Options& Keep() {
    auto kept = std::make_shared<Options>();
    Options& options = *kept;
    kept_.push_back(std::move(kept));
    return options;
  }

  // Adds the word `name`: `run` runs it once it was chosen. `clientFile`, when
  // given, names the client file the word works in; the scripting library is
  // told it before the word runs, so that the events it raises are logged.
  CLI::App* Add(const char* name, const char* what, Runner run, ClientFile clientFile = {});

  // "Usage: papyrel-issues init|sample|... BASE ... (--help for details)".
  std::string Usage() const;

  // Runs the word the parser chose, after telling `openClientFile` its client
  // file; 2 when no word was chosen.
  int RunChosen(const std::function<void(const std::string&)>& openClientFile, std::ostream& out,
                std::ostream& err) const;

 private:
  struct Word {
    CLI::App* command;
    Runner run;
    ClientFile clientFile;
  };
  CLI::App& cli_;
  std::vector<Word> words_;
  std::vector<std::shared_ptr<void>> kept_;
};

// The groups of words, each in its own file of app/cli/.
void AddClientFileWords(WordRegistry& words);  // init, sample, list, views, types, types-edit
void AddCopyWords(WordRegistry& words);        // copy, precheck, sync
void AddEditWords(WordRegistry& words);        // new, edit
void AddGridWords(WordRegistry& words);        // complete, clear, delete
void AddIssueTextWords(WordRegistry& words);   // show, mail
void AddRepairWords(WordRegistry& words);      // repair
void AddHistoryWords(WordRegistry& words);     // history, verify
void AddReviewWords(WordRegistry& words);      // search, report
void AddRestoreWords(WordRegistry& words);     // deleted, restore

}  // namespace app
