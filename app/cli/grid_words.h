#pragma once
// The command line's grid words (complete, clear, delete): their options on
// the parser and the call of the chosen one.

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/commands_grid.h"

namespace app {

class GridWords {
 public:
  explicit GridWords(CLI::App& cli);
  // True when one of the words was given.
  bool Chosen() const;
  // Runs the chosen word; `openClientFile` is told the client file first
  // (so that the scripting library logs its events).
  int Run(const std::function<void(const std::string&)>& openClientFile) const;

 private:
  RowWordOptions complete_, clear_, delete_;
  CLI::App* completeCmd_;
  CLI::App* clearCmd_;
  CLI::App* deleteCmd_;
};

}  // namespace app
