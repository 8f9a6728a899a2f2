// The load searches of many rows together: each step of every bisection is one run of passes,
// and the runs of one step, independent of each other, go side by side through the lanes.
#include <vector>

#include "erlang/five_digit_load.h"
#include "erlang/lanes.h"

namespace erlang {

using namespace numbers;

void find_load_each(std::span<const LoadJob> jobs, std::span<LoadAnswer> answers, Budget* budget) {
  std::vector<GridBracket> brackets(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) brackets[i] = jobs[i].bracket;
  std::vector<LinesJob> runs;
  std::vector<std::size_t> of_run;
  std::vector<std::int64_t> middles;
  std::vector<LinesAnswer> found;
  for (;;) {
    runs.clear();
    of_run.clear();
    middles.clear();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const GridBracket& bracket = brackets[i];
      if (bracket.high - bracket.low <= 1) continue;
      const std::int64_t middle = bracket.low + (bracket.high - bracket.low) / 2;
      runs.push_back({jobs[i].loss, grid_load(middle), jobs[i].lines});
      of_run.push_back(i);
      middles.push_back(middle);
    }
    if (runs.empty()) break;
    found.resize(runs.size());
    find_lines_each(runs, found, budget);
    // A search that ends within the lines is lines_at_most's: the middle load is taken.
    for (std::size_t r = 0; r < runs.size(); ++r) {
      GridBracket& bracket = brackets[of_run[r]];
      (found[r].outcome == Outcome::answered ? bracket.low : bracket.high) = middles[r];
    }
    if (!may_run(budget)) break;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::int64_t low = brackets[i].low;
    const REAL load = grid_load(low);
    const LossAnswer blocking = loss_of_lines(load, jobs[i].lines, budget);
    answers[i] = {blocking.outcome, std::string(grid_text(low).view()), load, blocking.blocking,
                  low};
  }
}

}  // namespace erlang
