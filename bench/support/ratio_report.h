#pragma once
// Runs the registered benchmarks with the console reporter and then prints
// the ratios between pairs of them: each line names a measured benchmark, its
// peer, the ratio of their times per iteration and the ratio the system
// should keep to (at most).

#include <string>
#include <vector>

namespace bench {

struct Ratio {
  std::string label;
  std::string measured;  // full benchmark name, e.g. "BM_XbaseSeek/100000"
  std::string peer;
  double target = 0.0;   // the highest acceptable measured/peer; 0: no target
  // Compare this counter instead of the time (e.g. "peak_heap"); empty: time.
  std::string counter;
};

// Initialises the library with argc/argv, runs every benchmark, prints the
// ratios (CPU time and real time) and returns the process's exit code: 0, or
// 1 when the arguments were not understood.
int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench
