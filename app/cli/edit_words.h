#pragma once
// The words `new` and `edit` on the command line: their options, parsed into
// app::IssueEditOptions (app/commands_edit.h).

#include <iosfwd>

#include <CLI/CLI.hpp>

#include "app/commands_edit.h"

namespace app {

class EditWords {
 public:
  // Adds both words to `cli`.
  explicit EditWords(CLI::App& cli);

  // One of the two words was given.
  bool Parsed() const { return *new_ || *edit_; }
  // The client file the word works on.
  const std::string& Base() const { return *new_ ? created_.base : edited_.base; }
  int Run(std::ostream& out, std::ostream& err) const;

 private:
  CLI::App* new_;
  CLI::App* edit_;
  IssueEditOptions created_, edited_;
};

}  // namespace app
