// The load searches of many rows or cells together: each probe of every search is one run of
// passes, and the runs of one round, a probe of each search, independent of each other, go side
// by side through the lanes. A search is a small state machine: the gallop of bracket_near
// (neighbour_load.h) from a cell's guess, then find_load_within's bisection, probe for probe.
#include <algorithm>
#include <vector>

#include "erlang/five_digit_load.h"
#include "erlang/lanes.h"

namespace erlang {

using namespace numbers;

namespace {

enum class Phase { first, up, down, bisect };

// One search: its bracket so far, and the probe it waits on.
struct Probing {
  Phase phase = Phase::bisect;
  std::int64_t low = 0;   // lines_at_most holds here (or it is the floor)
  std::int64_t high = 0;  // and not here (or it is the top)
  std::int64_t probe = -1;
  std::int64_t step = 1;
  std::int64_t carried = 0;
};

Probing from_start(CellStart start) {
  Probing p;
  p.carried = std::clamp<std::int64_t>(start.carried, 0, kGridTop);
  p.low = p.carried;
  p.high = kGridTop;
  if (start.guess < 0) return p;
  p.probe = std::clamp<std::int64_t>(start.guess, p.carried + 1, kGridTop);
  if (p.probe < kGridTop) p.phase = Phase::first;
  return p;
}

// The next position to probe, moving through the steps that need none; -1 when the search has
// its answer at low.
std::int64_t next_probe(Probing& p) {
  switch (p.phase) {
    case Phase::first:
      return p.probe;
    case Phase::up:
      p.probe = std::min(p.low + p.step, kGridTop);
      if (p.probe != kGridTop) return p.probe;
      p.high = kGridTop;
      p.phase = Phase::bisect;
      break;
    case Phase::down:
      p.probe = std::max(p.high - p.step, p.carried);
      if (p.probe != p.carried) return p.probe;
      p.low = p.carried;
      p.phase = Phase::bisect;
      break;
    case Phase::bisect:
      break;
  }
  if (p.high - p.low <= 1) return -1;
  p.probe = p.low + (p.high - p.low) / 2;
  return p.probe;
}

// What the probe's run said: the lines take its load, or not.
void take_answer(Probing& p, bool taken) {
  switch (p.phase) {
    case Phase::first:
      p.phase = taken ? Phase::up : Phase::down;
      (taken ? p.low : p.high) = p.probe;
      return;
    case Phase::up:
      if (taken) {
        p.low = p.probe;
        p.step *= 2;
      } else {
        p.high = p.probe;
        p.phase = Phase::bisect;
      }
      return;
    case Phase::down:
      if (taken) {
        p.low = p.probe;
        p.phase = Phase::bisect;
      } else {
        p.high = p.probe;
        p.step *= 2;
      }
      return;
    case Phase::bisect:
      (taken ? p.low : p.high) = p.probe;
      return;
  }
}

// Rounds of a probe of each search, their runs side by side, then each answer's loss.
void search_together(std::span<const LoadJob> jobs, std::vector<Probing>& probing,
                     std::span<LoadAnswer> answers, Budget* budget) {
  std::vector<LinesJob> runs;
  std::vector<std::size_t> of_run;
  std::vector<LinesAnswer> found;
  for (;;) {
    runs.clear();
    of_run.clear();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const std::int64_t position = next_probe(probing[i]);
      if (position < 0) continue;
      runs.push_back({jobs[i].loss, grid_load(position), jobs[i].lines});
      of_run.push_back(i);
    }
    if (runs.empty()) break;
    found.resize(runs.size());
    find_lines_each(runs, found, budget);
    // A search that ends within the lines is lines_at_most's: the lines take the probe's load.
    for (std::size_t r = 0; r < runs.size(); ++r) {
      take_answer(probing[of_run[r]], found[r].outcome == Outcome::answered);
    }
    if (!may_run(budget)) break;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::int64_t low = probing[i].low;
    const REAL load = grid_load(low);
    const LossAnswer blocking = loss_of_lines(load, jobs[i].lines, budget);
    answers[i] = {blocking.outcome, std::string(grid_text(low).view()), load, blocking.blocking,
                  low};
  }
}

}  // namespace

void find_load_each(std::span<const LoadJob> jobs, std::span<LoadAnswer> answers, Budget* budget) {
  std::vector<Probing> probing(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    probing[i].low = jobs[i].bracket.low;
    probing[i].high = jobs[i].bracket.high;
  }
  search_together(jobs, probing, answers, budget);
}

void find_cell_loads(std::span<const CellJob> cells, std::span<LoadAnswer> answers,
                     Budget* budget) {
  std::vector<LoadJob> jobs(cells.size());
  std::vector<Probing> probing(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    jobs[i] = {cells[i].loss, cells[i].lines, {}};
    probing[i] = from_start(cells[i].start);
  }
  search_together(jobs, probing, answers, budget);
}

}  // namespace erlang
