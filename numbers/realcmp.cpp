// REALCMP and REALNEG: the order of two REAL values, and the sign change that makes a
// subtraction out of REALADD.
#include "numbers/real_internal.h"

namespace {

// A signed integer with the numerical order of x: exponent and fraction read together order the
// magnitudes, and every zero maps to 0 whatever its other bytes hold.
constexpr std::int64_t ORDERKEY(REAL x) {
  if (x.iszero()) return 0;
  const auto magnitude =
      static_cast<std::int64_t>(std::uint64_t{x.exponent()} << 39 | x.fraction());
  return x.negative() ? -magnitude : magnitude;
}

}  // namespace

// Negative when x < y, 0 when equal, positive when x > y.
int REALCMP(REAL x, REAL y) {
  const std::int64_t kx = ORDERKEY(x);
  const std::int64_t ky = ORDERKEY(y);
  return (kx > ky) - (kx < ky);
}

// x with its sign bit inverted; a zero is given back as it is, so no negative zero arises.
REAL REALNEG(REAL x) {
  if (!x.iszero()) x.bytes[5] ^= 0x80;
  return x;
}
