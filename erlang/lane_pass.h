// Part of erlang/'s interface for the lane search (lanes.h) and its checks: one search's state
// in a lane, and its pass by the fast pass without the checks that its job made once.
//
// What it takes from the fast pass (fast_pass.h), and where a change there must follow:
// - the load is positive and nonzero (FastLoad::usable), checked once per job: so every pass
//   has a positive product and sum, and E(V) stays positive while it is not zero;
// - E(V) is not zero: it can only become zero through a pass that the fast pass leaves (a
//   product or quotient that underflows), and such a lane leaves the lanes;
// - E(0) = 1 has a short significand: a lane starts from it only for a load whose product rule
//   is a short one, which takes any E; for the full product the first pass is the job's own, by
//   the plain operations, and the lane starts at V = 2;
// - a pass it declines leaves E(V) as it was, and the plain pass gives its result;
// - the product rule is the load's, fixed for the job, so each lane keeps its own.
// So only pass_for_load's own tests (a full product's short E(V), the product's and quotient's
// range) stand between a lane and its pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "erlang/fast_pass.h"
#include "numbers/realops.h"

namespace erlang::detail {

// One search in a lane: E(v) at the last count passed, whose sign is always positive.
struct Lane {
  std::uint64_t m = 0;        // E(v)'s significand
  int exponent = 0;           // and exponent, never 0 in a lane
  std::uint32_t v = 0;        // the last count passed
  std::uint32_t last = 0;     // the job's limit
  std::int64_t stop_key = 0;  // order_key of the job's loss: E(v) below it ends the search
  FastLoad fast{};
  std::size_t job = 0;
};

inline numbers::fields::Fields lane_loss(const Lane& lane) {
  return {lane.m, lane.exponent, false};
}

// The product rules that the lanes of one loop may meet: any, each lane its own, or one that all
// share, when every load of the jobs has it, so that no pass asks which.
enum class LaneRules { any, full, short_operand, short_whole };

inline LaneRules only(ProductRule rule) {
  switch (rule) {
    case ProductRule::short_whole:
      return LaneRules::short_whole;
    case ProductRule::short_operand:
      return LaneRules::short_operand;
    case ProductRule::full:
      break;
  }
  return LaneRules::full;
}

// Pass v + 1 of the lane by the fast pass; false, the lane unchanged, for a pass it leaves.
template <LaneRules kRules = LaneRules::any>
[[gnu::always_inline]] inline bool lane_pass(Lane& lane) {
  if constexpr (kRules == LaneRules::any) {
    switch (lane.fast.rule) {
      case ProductRule::short_whole:
        return lane_pass<LaneRules::short_whole>(lane);
      case ProductRule::short_operand:
        return lane_pass<LaneRules::short_operand>(lane);
      default:
        return lane_pass<LaneRules::full>(lane);
    }
  } else {
    constexpr ProductRule kRule = kRules == LaneRules::short_whole     ? ProductRule::short_whole
                                  : kRules == LaneRules::short_operand ? ProductRule::short_operand
                                                                       : ProductRule::full;
    numbers::fields::Fields ev = lane_loss(lane);
    const std::uint32_t v = lane.v + 1;
    if (!pass_for_load<kRule>(ev, lane.fast, v)) [[unlikely]]
      return false;
    lane.m = ev.m;
    lane.exponent = ev.exponent;
    lane.v = v;
    return true;
  }
}

// Whether the search of the lane ends at its count: its loss below the job's, or its limit.
// E(v) is positive, so its order key is its exponent above its significand.
[[gnu::always_inline]] inline bool lane_ends(const Lane& lane) {
  const auto key =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(lane.exponent) << 40 | lane.m);
  return (key < lane.stop_key) | (lane.v == lane.last);
}

}  // namespace erlang::detail
