// Decimal scaling of a REAL, the one step that both reading and printing a number share.
#include "numbers/numtext.h"

namespace numbers {

namespace {

// 10^m for m in 0..38: a stored power times ten, rounded after each product. The largest,
// 10^36 times 100, stays far below the largest REAL.
std::optional<REAL> power_of_ten(int m) {
  std::optional<REAL> p = kPowers10[m / 4];
  for (int i = 0; i < m % 4 && p; ++i) p = REALMUL(*p, REAL::kTen);
  return p;
}

}  // namespace

// x * 10^n: a product for n >= 0, a quotient for n < 0, so that 10^-n is never itself rounded
// to a reciprocal. Empty outside -38..38 or on overflow; an underflow is zero.
std::optional<REAL> SCALE10(REAL x, int n) {
  if (n < -38 || n > 38) return std::nullopt;
  const std::optional<REAL> p = power_of_ten(n < 0 ? -n : n);
  if (!p) return std::nullopt;
  return n >= 0 ? REALMUL(x, *p) : REALDIV(x, *p);
}

}  // namespace numbers
