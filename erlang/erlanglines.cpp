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

inline constexpr std::int16_t kMaxLines = std::numeric_limits<std::int16_t>::max();

// A failed pass ends the program: each operation of the pass traps at its own location.
[[noreturn]] void trap_pass(erlang::PassFault fault) {
  switch (fault) {
    case erlang::PassFault::product_overflow:
      real_fault(kRealOverflow, kErlangMulAt);
    case erlang::PassFault::sum_overflow:
      real_fault(kRealOverflow, kErlangAddAt);
    case erlang::PassFault::divide_by_zero:
      real_fault(kRealDivZero, kErlangDivAt);
    case erlang::PassFault::quotient_overflow:
    case erlang::PassFault::none:
      break;
  }
  real_fault(kRealOverflow, kErlangDivAt);
}

}  // namespace

// Searches from V = 1 up. A loss of 0 or below, or a load so large that E(V) stays at or above P,
// would carry V past 32767: the search stops there and reports that it found nothing.
ErlangResult ERLANGLINES(REAL P, REAL A) {
  const Fields loss = fields_of(P);
  const erlang::Run run =
      erlang::run_passes(fields_of(A), erlang::Cursor{}, kMaxLines,
                         [loss](std::int32_t, Fields EV) { return cmp_fields(EV, loss) < 0; });
  if (run.fault != erlang::PassFault::none) [[unlikely]]
    trap_pass(run.fault);
  return ErlangResult{run.stopped, static_cast<std::int16_t>(run.at.v), real_of(run.at.ev)};
}
