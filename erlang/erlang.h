// The Erlang loss search: the smallest number of lines V >= 1 whose loss E(V), by the forward
// recurrence E(V) = A*E(V-1) / (V + A*E(V-1)) from E(0) = 1 in REAL arithmetic, is below P.
#pragma once

#include <cstdint>

#include "numbers/real.h"

namespace erlang {

// What the search leaves behind.
struct ErlangResult {
  bool found = false;  // false: the count would pass 32767; V and EV are those of the last pass
  std::int16_t V = 0;
  numbers::REAL EV{};
};

// Runs the search for loss P and load A. Arithmetic faults go through the trapping forms, each
// call site with its own code location.
ErlangResult ERLANGLINES(numbers::REAL P, numbers::REAL A);

// The code locations of the three trapping calls of the search, as the run-time error report
// shows them.
inline constexpr numbers::CodeLoc kErlangMulAt{0x0000, 0x0A3E};
inline constexpr numbers::CodeLoc kErlangAddAt{0x0000, 0x0A52};
inline constexpr numbers::CodeLoc kErlangDivAt{0x0000, 0x0A5F};

}  // namespace erlang
