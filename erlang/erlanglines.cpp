// ERLANGLINES: the forward recurrence of the Erlang loss formula in REAL arithmetic, one pass per
// candidate count, until the loss falls below P.
#include <cstdint>
#include <limits>

#include "erlang/erlang.h"

namespace {

inline constexpr REAL ONE = REAL::FROMBYTES(0x81, 0, 0, 0, 0, 0);
inline constexpr std::int16_t MAXLINES = std::numeric_limits<std::int16_t>::max();

// E(V) from E(V-1) for load A: the product A*E(V-1), formed once, is both the addend of the sum
// V + A*E(V-1) and the dividend of the quotient.
REAL NEXTLOSS(REAL EV, REAL A, std::int16_t V) {
  const REAL product = REALMUL(EV, A, ERLANGMULAT);
  const REAL sum = REALADD(INTTOREAL(V), product, ERLANGADDAT);
  return REALDIV(product, sum, ERLANGDIVAT);
}

}  // namespace

// Searches from V = 1 up. A loss of 0 or below, or a load so large that E(V) stays at or above P,
// would carry V past 32767: the search stops there and reports that it found nothing.
ERLANGRESULT ERLANGLINES(REAL P, REAL A) {
  ERLANGRESULT result{false, 1, ONE};
  for (;;) {
    result.EV = NEXTLOSS(result.EV, A, result.V);
    if (REALCMP(result.EV, P) < 0) {
      result.found = true;
      return result;
    }
    if (result.V == MAXLINES) return result;
    ++result.V;
  }
}
