// One pass of the Erlang loss recurrence, E(V) = A*E(V-1) / (V + A*E(V-1)), on values taken
// apart, and the one loop that runs passes from a starting count. Every search and every loss
// of the program goes through next_loss, so that they cannot drift apart: ERLANGLINES, the wider
// search, the loss at a number of lines and the load search.
#pragma once

#include <cstdint>

#include "numbers/realops.h"

namespace erlang {

using realfields::FIELDS;

// Which operation of a pass failed. The trapping search turns each into the fault at its own
// location; the other calculations report it as a result.
enum class PassFault : std::uint8_t {
  none,
  product_overflow,  // A*E(V-1)
  sum_overflow,      // V + A*E(V-1)
  divide_by_zero,    // the sum is 0 (only a negative load can make it so)
  quotient_overflow,
};

struct Pass {
  FIELDS ev;  // E(V); meaningful when fault is none
  PassFault fault;
};

// E(0) = 1: the loss before any line.
inline constexpr FIELDS kLossOfNoLines{realfields::HIDDENBIT, 129, false};

// E(V) from E(V-1) for the load. The product, formed once, is both the addend of the sum and
// the dividend of the quotient; a zero divisor is tested before the quotient is formed.
inline Pass next_loss(FIELDS ev, FIELDS load, std::int32_t v) {
  using namespace realfields;
  const FIELDS product = MULFIELDS(ev, load);
  if (ISOVERFLOW(product)) [[unlikely]]
    return {product, PassFault::product_overflow};
  const FIELDS sum = ADDFIELDS(INTFIELDS(v), product);
  if (ISOVERFLOW(sum)) [[unlikely]]
    return {sum, PassFault::sum_overflow};
  if (ISZERO(sum)) [[unlikely]]
    return {sum, PassFault::divide_by_zero};
  const FIELDS quotient = DIVFIELDS(product, sum);
  if (ISOVERFLOW(quotient)) [[unlikely]]
    return {quotient, PassFault::quotient_overflow};
  return {quotient, PassFault::none};
}

// Where a run of passes stands: the last count passed and its loss E(v).
struct Cursor {
  std::int32_t v = 0;
  FIELDS ev = kLossOfNoLines;
};

struct Run {
  Cursor at;        // the last pass that succeeded (the start when none did)
  PassFault fault;  // the fault of pass at.v + 1, or none
  bool stopped;     // stop said so at at.v; otherwise the run reached last or met a fault
};

// Runs passes at.v + 1, at.v + 2, ... up to last for the load; after each, stop(v, ev) may end
// the run. The only loop over next_loss.
template <typename Stop>
inline Run run_passes(FIELDS load, Cursor at, std::int32_t last, Stop&& stop) {
  std::int32_t v = at.v;
  FIELDS ev = at.ev;
  if (v >= last) return {{v, ev}, PassFault::none, false};
  for (;;) {
    const Pass pass = next_loss(ev, load, ++v);
    if (pass.fault != PassFault::none) [[unlikely]]
      return {{v - 1, ev}, pass.fault, false};
    ev = pass.ev;
    if (stop(v, ev)) return {{v, ev}, PassFault::none, true};
    if (v == last) return {{v, ev}, PassFault::none, false};
  }
}

}  // namespace erlang
