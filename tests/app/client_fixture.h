#pragma once
// A client file made by the init command in a test's temporary folder.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "tests/support/temp_dir.h"

namespace app_test {

// Creates <dir>/acme and returns its base path.
inline std::string MakeClientFile(const testing_support::TempDir& dir, const std::string& country = "",
                                  const std::string& user = "jdoe") {
  const std::string base = dir.File("acme");
  std::ostringstream out, err;
  EXPECT_EQ(app::InitCommand({base, country, user}, out, err), 0) << err.str();
  return base;
}

// What a command-line word did: its exit status and both outputs.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a word (app::InitCommand ...) in-process with `options`.
template <typename Command, typename Options>
Outcome RunWord(Command command, const Options& options) {
  std::ostringstream out, err;
  Outcome r;
  r.status = command(options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace app_test
