// One pass of the Erlang loss recurrence, E(V) = A*E(V-1) / (V + A*E(V-1)), on values taken
// apart, and the loop that runs passes from a starting count. The wider search, the loss at a
// number of lines, the load search and the models on plain Erlang B go through run_passes;
// ERLANGLINES keeps a loop of its own (erlanglines.cpp) with the same fast pass and, for what
// that leaves, the same operations trapping at the dialogue's locations, so that all of them
// give the same bits.
#pragma once

#include <cstdint>

#include "erlang/budget.h"
#include "erlang/fast_pass.h"
#include "numbers/realops.h"

namespace erlang {

using numbers::fields::Fields;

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
  Fields ev;  // E(V); meaningful when fault is none
  PassFault fault;
};

// E(0) = 1: the loss before any line.
inline constexpr Fields kLossOfNoLines = numbers::fields::int_fields(1);

// E(V) from E(V-1) for the load. The product, formed once, is both the addend of the sum and
// the dividend of the quotient; a zero divisor is tested before the quotient is formed.
inline Pass next_loss(Fields ev, Fields load, std::int32_t v) {
  using namespace numbers::fields;
  const Fields product = mul_fields(ev, load);
  if (is_overflow(product)) [[unlikely]]
    return {product, PassFault::product_overflow};
  const Fields sum = add_fields(int_fields(v), product);
  if (is_overflow(sum)) [[unlikely]]
    return {sum, PassFault::sum_overflow};
  if (is_zero(sum)) [[unlikely]]
    return {sum, PassFault::divide_by_zero};
  const Fields quotient = div_fields(product, sum);
  if (is_overflow(quotient)) [[unlikely]]
    return {quotient, PassFault::quotient_overflow};
  return {quotient, PassFault::none};
}

// Where a run of passes stands: the last count passed and its loss E(v).
struct Cursor {
  std::int32_t v = 0;
  Fields ev = kLossOfNoLines;
};

struct Run {
  Cursor at;        // the last pass that succeeded (the start when none did)
  PassFault fault;  // the fault of pass at.v + 1, or none
  bool stopped;     // stop said so at at.v; otherwise the run reached last or met a fault
};

// Runs passes at.v + 1, at.v + 2, ... up to last (beyond at.v) for the load prepared for the
// fast pass; after each, stop(v, ev) may end the run.
template <typename Stop>
inline Run run_span(Fields load, const FastLoad& fast_load, Cursor at, std::int32_t last,
                    Stop&& stop) {
  std::int32_t v = at.v;
  Fields ev = at.ev;
  for (;;) {
    // The same bits either way: next_loss takes the passes that the fast one leaves, with their
    // faults.
    if (!fast_pass(ev, fast_load, static_cast<std::uint32_t>(++v))) [[unlikely]] {
      const Pass pass = next_loss(ev, load, v);
      if (pass.fault != PassFault::none) [[unlikely]]
        return {{v - 1, ev}, pass.fault, false};
      ev = pass.ev;
    }
    if (stop(v, ev)) return {{v, ev}, PassFault::none, true};
    if (v == last) return {{v, ev}, PassFault::none, false};
  }
}

// Runs passes at.v + 1, at.v + 2, ... up to last for the load; after each, stop(v, ev) may end
// the run. The loop of every calculation but the dialogue's own search: the fast pass where it
// applies, next_loss elsewhere.
// With a budget it runs a chunk at a time, charging each, and ends, not stopped, when the budget
// does.
template <typename Stop>
inline Run run_passes(Fields load, Cursor at, std::int32_t last, Stop&& stop,
                      Budget* budget = nullptr) {
  if (at.v >= last || !begin_run(budget)) return {at, PassFault::none, false};
  const FastLoad fast_load = prepare_load(load);
  if (budget == nullptr) return run_span(load, fast_load, at, last, stop);
  for (;;) {
    const std::int32_t until = charge_point(budget, at.v, last);
    const Run run = run_span(load, fast_load, at, until, stop);
    // A failed pass is a pass made.
    const std::int32_t made = run.fault != PassFault::none ? run.at.v + 1 : run.at.v;
    const bool more = charge_run(budget, at.v, made);
    if (run.stopped || run.fault != PassFault::none || run.at.v == last || !more) return run;
    at = run.at;
  }
}

}  // namespace erlang
