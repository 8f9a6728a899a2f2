// The console report of a benchmark run that also keeps the median time per pass of every
// benchmark by its name, for the ratios the benchmarks print after their runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto counter = run.counters.find("per_pass");
      if (counter != run.counters.end()) medians_[run.run_name.function_name] = counter->second;
    }
  }

  // The median per pass of the benchmark of that name, or 0 when it did not run.
  double median(const std::string& name) const {
    const auto found = medians_.find(name);
    return found == medians_.end() ? 0.0 : found->second.value;
  }

 private:
  std::map<std::string, benchmark::Counter> medians_;
};
