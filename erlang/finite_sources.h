// Finite sources (Engset), a loss model beside plain Erlang B (models.h): S sources share the
// lines. The load is either the total traffic A offered by the sources (below S), or the traffic
// beta of one idle source. The blocking is the call congestion (the share of attempts that find
// every line busy), or the time congestion (the share of time every line is busy).
#pragma once

#include <cstdint>
#include <optional>

#include "erlang/models.h"
#include "numbers/real.h"

namespace erlang {

// Sources go up to this, as lines do.
inline constexpr std::int32_t kMostSources = erlang::kMostLines;

// A pass of the finite-sources recurrence costs about twice the dearest pass of plain Erlang B
// (two products and a quotient on values taken apart, against the fast pass): a budget counts
// it so.
inline constexpr std::uint64_t kEngsetPassCost = 2;

struct FiniteSources {
  std::int32_t sources = 1;      // S, 1 to kMostSources
  bool per_idle_source = false;  // the load is beta of one idle source, not the total traffic
  bool time_congestion = false;  // the blocking is the share of time, not of attempts
};

// The three questions (models.h). With the total traffic the load stays below S; the load
// question keeps its loads below S itself, and with beta of one idle source, lines that never
// block answer any_load.
ModelAnswer finite_sources_lines(FiniteSources model, numbers::REAL loss, numbers::REAL load,
                                 erlang::Budget* budget = nullptr);
ModelAnswer finite_sources_loss(FiniteSources model, std::int32_t lines, numbers::REAL load,
                                erlang::Budget* budget = nullptr);
ModelAnswer finite_sources_load(FiniteSources model, std::int32_t lines, numbers::REAL loss,
                                erlang::Budget* budget = nullptr);

// The traffic that the lines carry: the mean of the busy lines under the time-congestion
// distribution, at the traffic of one idle source that the load gives (with the total traffic,
// through the call congestion at lines). Empty for values outside the model's ranges or on an
// overflow on the way.
std::optional<numbers::REAL> finite_sources_carried(FiniteSources model, std::int32_t lines,
                                                    numbers::REAL load,
                                                    erlang::Budget* budget = nullptr);

}  // namespace erlang
