// ERLANGLINES: the forward recurrence of the Erlang loss formula in REAL arithmetic, one pass per
// candidate count, until the loss falls below P. The passes use the operations that REALMUL,
// REALADD, REALDIV and REALCMP are made of, on values taken apart, so nothing is packed into
// storage bytes between passes; the bits are those of the public forms.
#include <cstdint>
#include <limits>

#include "erlang/erlang.h"
#include "erlang/recurrence.h"

using namespace realfields;

namespace {

inline constexpr std::int16_t MAXLINES = std::numeric_limits<std::int16_t>::max();

// A failed pass ends the program: each operation of the pass traps at its own location.
[[noreturn]] void TRAPPASS(erlang::PassFault fault) {
  switch (fault) {
    case erlang::PassFault::product_overflow:
      REALFAULT(REALOVERFLOW, ERLANGMULAT);
    case erlang::PassFault::sum_overflow:
      REALFAULT(REALOVERFLOW, ERLANGADDAT);
    case erlang::PassFault::divide_by_zero:
      REALFAULT(REALDIVZERO, ERLANGDIVAT);
    case erlang::PassFault::quotient_overflow:
    case erlang::PassFault::none:
      break;
  }
  REALFAULT(REALOVERFLOW, ERLANGDIVAT);
}

}  // namespace

// Searches from V = 1 up. A loss of 0 or below, or a load so large that E(V) stays at or above P,
// would carry V past 32767: the search stops there and reports that it found nothing.
ERLANGRESULT ERLANGLINES(REAL P, REAL A) {
  const FIELDS loss = FIELDSOF(P);
  const erlang::Run run =
      erlang::run_passes(FIELDSOF(A), erlang::Cursor{}, MAXLINES,
                         [loss](std::int32_t, FIELDS EV) { return CMPFIELDS(EV, loss) < 0; });
  if (run.fault != erlang::PassFault::none) [[unlikely]]
    TRAPPASS(run.fault);
  return ERLANGRESULT{run.stopped, static_cast<std::int16_t>(run.at.v), REALOF(run.at.ev)};
}
