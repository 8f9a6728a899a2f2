// ERLANGLINES: the forward recurrence of the Erlang loss formula in REAL arithmetic, one pass per
// candidate count, until the loss falls below P. The passes use the operations that REALMUL,
// REALADD, REALDIV and REALCMP are made of, on values taken apart, so nothing is packed into
// storage bytes between passes; the bits are those of the public forms.
#include <cstdint>
#include <limits>

#include "erlang/erlang.h"
#include "erlang/recurrence.h"

namespace erlang {

using namespace numbers;

using namespace numbers::fields;

namespace {

inline constexpr std::int16_t kMaxLines = std::numeric_limits<std::int16_t>::max();

// The plain pass for what the fast one leaves: the operations of next_loss, each trapping at
// its own location. Written out rather than taken from next_loss with its faults turned into
// traps: that form costs short searches a fifth of their time (measured at 10 E), and the
// tests hold the two to the same counts and bits.
inline Fields trapping_pass(Fields EV, Fields A, std::int32_t V) {
  const Fields product = trap_overflow(mul_fields(EV, A), kErlangMulAt);
  const Fields sum = trap_overflow(add_fields(int_fields(V), product), kErlangAddAt);
  return div_fields(product, sum, kErlangDivAt);
}

}  // namespace

// Searches from V = 1 up, on the fast pass where it applies. A loss of 0 or below, or a load so
// large that E(V) stays at or above P, would carry V past 32767: the search stops there and
// reports that it found nothing.
ErlangResult ERLANGLINES(REAL P, REAL A) {
  const Fields loss = fields_of(P);
  const Fields load = fields_of(A);
  const FastLoad fast_load = prepare_load(load);
  Fields EV = erlang::kLossOfNoLines;
  for (std::int32_t V = 1;; ++V) {
    if (!fast_pass(EV, fast_load, static_cast<std::uint32_t>(V))) EV = trapping_pass(EV, load, V);
    const auto count = static_cast<std::int16_t>(V);
    if (cmp_fields(EV, loss) < 0) return ErlangResult{true, count, real_of(EV)};
    if (V == kMaxLines) return ErlangResult{false, count, real_of(EV)};
  }
}

}  // namespace erlang
