/*
 * Runs the selected benchmarks through a console reporter that also records per-iteration times
 * and counters under each benchmark's name. It then prints one line for each requested ratio of a
 * measured run to its peer. A ratio is skipped when either run is absent, and a target above zero
 * adds a met or MISSED verdict judged on that ratio.
 */
#include "bench/support/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include <unistd.h>

namespace bench {
namespace {

struct Measure {
  double cpu = 0.0;   // seconds per iteration
  double real = 0.0;
  std::map<std::string, double> counters;
};

// The name without the "/iterations:N" a fixed iteration count adds, so that
// ratios name benchmarks by what they measure.
std::string PlainName(std::string name) {
  // Example: "BM_XbaseAppend/100000/1/iterations:1" becomes "BM_XbaseAppend/100000/1", and any
  // "/..." part that follows is kept.
  const std::size_t at = name.find("/iterations:");
  if (at != std::string::npos) {
    const std::size_t end = name.find('/', at + 1);
    name.erase(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return name;
}

// The console output, plus the per-iteration figures of every plain run.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that saved output stays plain text.
  CollectingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Skips aggregate rows, runs that reported an error and runs with no iterations; a later run
      // with the same name replaces an earlier one.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      Measure m;
      m.cpu = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      m.real = run.real_accumulated_time / static_cast<double>(run.iterations);
      for (const auto& [name, counter] : run.counters) m.counters[name] = counter.value;
      measures[PlainName(run.benchmark_name())] = m;
    }
  }
  std::map<std::string, Measure> measures;
};

// A ratio equal to the target counts as met.
const char* Verdict(double ratio, double target) {
  if (target <= 0.0) return "";
  return ratio <= target ? "met" : "MISSED";
}

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  // Returns 1 on unknown flags, before running anything.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nRatios (measured / peer; target is the highest acceptable)\n");
  std::printf("%-58s %10s %10s %8s  %s\n", "comparison", "cpu", "real", "target", "");
  for (const Ratio& r : ratios) {
    auto a = reporter.measures.find(r.measured);
    auto b = reporter.measures.find(r.peer);
    if (a == reporter.measures.end() || b == reporter.measures.end()) continue;  // filtered out
    if (!r.counter.empty()) {
      auto ca = a->second.counters.find(r.counter);
      auto cb = b->second.counters.find(r.counter);
      // A counter ratio needs the counter on both runs and a nonzero peer value; it prints in the
      // cpu column with no real figure.
      if (ca == a->second.counters.end() || cb == b->second.counters.end() || cb->second == 0) continue;
      const double ratio = ca->second / cb->second;
      std::printf("%-58s %10.2f %10s %8.2f  %s (%s)\n", r.label.c_str(), ratio, "-", r.target,
                  Verdict(ratio, r.target), r.counter.c_str());
      continue;
    }
    // A zero peer time gives 0 instead of a division by zero; only the cpu ratio is judged against
    // the target.
    const double cpu = b->second.cpu > 0 ? a->second.cpu / b->second.cpu : 0.0;
    const double real = b->second.real > 0 ? a->second.real / b->second.real : 0.0;
    if (r.target > 0) {
      std::printf("%-58s %10.2f %10.2f %8.2f  %s\n", r.label.c_str(), cpu, real, r.target, Verdict(cpu, r.target));
    } else {
      std::printf("%-58s %10.2f %10.2f %8s\n", r.label.c_str(), cpu, real, "-");
    }
  }
  // Returns 0 even when a target is missed; verdicts are printed, not turned into an exit code.
  return 0;
}

}  // namespace bench
