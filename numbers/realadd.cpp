// REALADD: the sum of two REAL values, with the addend aligned into the guard byte and its bits
// below that dropped before adding.
#include "numbers/real_internal.h"

using namespace realfields;

namespace {

// W = A + B for operands of one sign; a carry out of the 48 bits costs W its lowest bit.
std::optional<REAL> SAMESIGNSUM(bool negative, int e, std::uint64_t A, std::uint64_t B) {
  std::uint64_t W = A + B;
  if (W >= WLIMIT) {
    W >>= 1;
    ++e;
  }
  return ROUNDPACK({negative, e, W});
}

// The difference of the larger and the smaller of A and B, normalized; zero when they cancel or
// the normalization runs the exponent down to 0.
std::optional<REAL> MIXEDSIGNSUM(bool negativeB, bool negativeA, int e, std::uint64_t A,
                                 std::uint64_t B) {
  if (A == B) return REAL{};
  const bool negative = B > A ? negativeB : negativeA;
  std::uint64_t W = B > A ? B - A : A - B;
  const int shift = NORMALIZESHIFT(W);
  if (e - shift <= 0) return REAL{};
  W <<= shift;
  return ROUNDPACK({negative, e - shift, W});
}

// The sum of nonzero L and S, L's exponent not below S's.
std::optional<REAL> ADDALIGNED(REAL L, REAL S) {
  const unsigned d = L.exponent() - S.exponent();
  // An addend this far below does not reach L's last place: L stands, unrounded.
  if (d >= 40) return L;
  const std::uint64_t B = WORKOF(L);
  const std::uint64_t A = WORKOF(S) >> d;
  const int e = static_cast<int>(L.exponent());
  if (L.negative() == S.negative()) return SAMESIGNSUM(L.negative(), e, A, B);
  return MIXEDSIGNSUM(L.negative(), S.negative(), e, A, B);
}

// x + y; empty on overflow. A zero operand gives the other one back unchanged.
inline std::optional<REAL> ADDREAL(REAL x, REAL y) {
  if (y.iszero()) return x;
  if (x.iszero()) return y;
  return x.exponent() >= y.exponent() ? ADDALIGNED(x, y) : ADDALIGNED(y, x);
}

}  // namespace

// x + y; empty on overflow.
std::optional<REAL> REALADD(REAL x, REAL y) {
  return ADDREAL(x, y);
}

// x + y; an overflow ends the process with code 205 at the caller's location.
REAL REALADD(REAL x, REAL y, CODELOC at) {
  const std::optional<REAL> sum = ADDREAL(x, y);
  if (!sum) [[unlikely]]
    REALFAULT(REALOVERFLOW, at);
  return *sum;
}
