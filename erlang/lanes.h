// Many independent searches of find_lines (search.h) side by side: one search's passes wait for
// each other, each for the divide of the last, so the searches of a table run a few at a time in
// lanes of one loop, each lane refilled with the next search as its own ends. Every answer is
// find_lines's for its job, bit for bit; the passes and steps are charged to the budget as
// find_lines charges them, and once it has ended the answers mean nothing.
#pragma once

#include <cstdint>
#include <span>

#include "erlang/budget.h"
#include "erlang/neighbour_load.h"
#include "erlang/search.h"
#include "numbers/real.h"

namespace erlang {

// One search: the smallest count from 1 to most whose loss E is below loss, for load.
struct LinesJob {
  numbers::REAL loss{};
  numbers::REAL load{};
  std::int32_t most = kMostLines;
};

// The lanes of one loop: the most, and the count taken. On this machine's divider 3 and 4 lanes
// measured alike when its core was not shared (bench/lanes_bench.cpp), and 3 better while another
// thread shared the core: 3.
inline constexpr int kMostLanes = 4;
inline constexpr int kLanes = 3;

// answers[i] = find_lines(jobs[i].loss, jobs[i].load, jobs[i].most, budget) for each job, with
// lanes searches at a time (1 to kMostLanes). answers has at least as many places as jobs.
void find_lines_each(std::span<const LinesJob> jobs, std::span<LinesAnswer> answers,
                     Budget* budget = nullptr, int lanes = kLanes);

// One run to a count: E(lines) at the load.
struct LossJob {
  numbers::REAL load{};
  std::int32_t lines = 1;
};

// answers[i] = loss_of_lines(jobs[i].load, jobs[i].lines, budget) for each job, bit for bit and
// charged as one by one: the lanes' searches with a loss that no E goes below, each answered at
// its limit. answers has at least as many places as jobs.
void loss_of_lines_each(std::span<const LossJob> jobs, std::span<LossAnswer> answers,
                        Budget* budget = nullptr, int lanes = kLanes);

// One load search: the largest five-digit load that lines take at loss, within a bracket.
struct LoadJob {
  numbers::REAL loss{};
  std::int32_t lines = 1;
  GridBracket bracket{};
};

// answers[i] = find_load_within(jobs[i].loss, jobs[i].lines, jobs[i].bracket, budget) for each
// job: the bisections go on together, a step of each at a time, their runs side by side through
// find_lines_each. answers has at least as many places as jobs.
void find_load_each(std::span<const LoadJob> jobs, std::span<LoadAnswer> answers,
                    Budget* budget = nullptr);

// One cell of a capacity table: the load search of find_cell_load (neighbour_load.h), from what
// the cell knows of its neighbours.
struct CellJob {
  numbers::REAL loss{};
  std::int32_t lines = 1;
  CellStart start{};
};

// answers[i] = find_cell_load(cells[i].loss, cells[i].lines, cells[i].start, budget) for each
// cell, the gallops and bisections probe by probe together, as find_load_each's.
void find_cell_loads(std::span<const CellJob> cells, std::span<LoadAnswer> answers,
                     Budget* budget = nullptr);

}  // namespace erlang
