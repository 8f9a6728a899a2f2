// ERLANGLINES: the forward recurrence of the Erlang loss formula in REAL arithmetic, one pass per
// candidate count, until the loss falls below P. The passes use the operations that REALMUL,
// REALADD, REALDIV and REALCMP are made of, on values taken apart, so nothing is packed into
// storage bytes between passes; the bits are those of the public forms.
#include <cstdint>
#include <limits>

#include "erlang/erlang.h"
#include "erlang/fast_pass.h"
#include "numbers/realops.h"

using namespace realfields;

namespace {

inline constexpr FIELDS ONEFIELDS{HIDDENBIT, 129, false};
inline constexpr std::int16_t MAXLINES = std::numeric_limits<std::int16_t>::max();

// E(V) from E(V-1) for load A: the product A*E(V-1), formed once, is both the addend of the sum
// V + A*E(V-1) and the dividend of the quotient. Each operation traps at its own location.
inline FIELDS NEXTLOSS(FIELDS EV, FIELDS A, std::int16_t V) {
  const FIELDS product = TRAPOVERFLOW(MULFIELDS(EV, A), ERLANGMULAT);
  const FIELDS sum = TRAPOVERFLOW(ADDFIELDS(INTFIELDS(V), product), ERLANGADDAT);
  return DIVFIELDS(product, sum, ERLANGDIVAT);
}

}  // namespace

// Searches from V = 1 up. A loss of 0 or below, or a load so large that E(V) stays at or above P,
// would carry V past 32767: the search stops there and reports that it found nothing.
ERLANGRESULT ERLANGLINES(REAL P, REAL A) {
  const FIELDS loss = FIELDSOF(P);
  const FIELDS load = FIELDSOF(A);
  const FastLoad fast_load = prepare_load(load);
  FIELDS EV = ONEFIELDS;
  std::int16_t V = 1;
  for (;;) {
    // The same bits either way: the plain pass takes the cases that the fast one leaves.
    if (!fast_pass(EV, fast_load, static_cast<std::uint32_t>(V))) EV = NEXTLOSS(EV, load, V);
    if (CMPFIELDS(EV, loss) < 0) return ERLANGRESULT{true, V, REALOF(EV)};
    if (V == MAXLINES) return ERLANGRESULT{false, V, REALOF(EV)};
    ++V;
  }
}
