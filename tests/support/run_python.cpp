/*
 * Writes a script to script.py in the given folder, runs it through a shell pipe with standard
 * error merged into the output, and reports its exit code.
 */
#include "tests/support/run_python.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace testing_support {

int RunPython(const TempDir& dir, const std::string& script, std::string& out) {
  std::string file = dir.File("script.py");
  std::ofstream(file) << script;
  std::string command = std::string(kPython) + " " + file + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  int status = pclose(pipe);
  // A script killed by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
