#pragma once
// A stand-in for xdg-email: a shell script in a test's folder that records
// the arguments it was given (one file, each argument followed by a zero
// byte) and exits with a chosen status. ScopedPath puts its folder first on
// PATH so that the program is found by name.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

class FakeMailProgram {
 public:
  // Writes <dir>/xdg-email, executable, exiting with `status`.
  explicit FakeMailProgram(int status = 0) {
    std::ofstream script(ProgramPath(), std::ios::binary);
    script << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << ArgumentsPath() << "'\nexit " << status << "\n";
    script.close();
    ::chmod(ProgramPath().c_str(), 0755);
  }

  std::string Folder() const { return dir_.path().string(); }
  std::string ProgramPath() const { return dir_.File("xdg-email"); }

  // The arguments of the last run (without the program name); nullopt when
  // the program has not run.
  std::optional<std::vector<std::string>> Arguments() const {
    std::ifstream in(ArgumentsPath(), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0')) arguments.push_back(argument);
    return arguments;
  }

 private:
  std::string ArgumentsPath() const { return dir_.File("arguments"); }

  TempDir dir_;
};

// Sets PATH for the life of the object and restores it.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    if (const char* old = std::getenv("PATH")) previous_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() {
    if (previous_) ::setenv("PATH", previous_->c_str(), 1);
    else ::unsetenv("PATH");
  }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace testing_support
