// The twelve decimal digits of a REAL, taken after one scaling into 1..10 so that printing
// sees the rounding of that scaling and nothing else.
#include <cstdint>

#include "numbers/numtext.h"

namespace numbers {

namespace {

// a / b rounded towards minus infinity, for b > 0.
int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The decimal exponent estimated from the binary one, t * 77/256 with 77/256 just below log10(2):
// it is the exponent of |x| or one above it, so one further step by ten at most is needed.
int estimated_k(REAL x) {
  const int t = real_exponent(x) + 1;
  const int k = floor_div(77 * t + 5, 256);
  return k == -39 ? -38 : k;  // 10^39 is outside the scaling's range
}

// The twelve digits of floor(y * 10^11) for 1 <= y < 10, from y's fields: y as a fixed-point
// number with 4 integer and 44 fraction bits, one digit taken from the top per step.
std::array<std::uint8_t, 12> digits_of(REAL y) {
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 44) - 1;
  std::uint64_t f = (y.significand() << 8) >> (3 - real_exponent(y));
  std::array<std::uint8_t, 12> digits{};
  for (std::uint8_t& digit : digits) {
    digit = static_cast<std::uint8_t>(f >> 44);
    f = (f & kFractionMask) * 10;
  }
  return digits;
}

}  // namespace

// Twelve digits and k with |x| about d0.d1...d11 * 10^k; zero gives twelve zeros and k = 0.
// The digits are cut, not rounded.
DigitString REALDIGITS(REAL x) {
  if (x.iszero()) return {};
  const REAL magnitude = real_magnitude(x);
  int k = estimated_k(magnitude);
  // Within -38..38 and bringing |x| near 1, neither step below can fail.
  REAL y = SCALE10(magnitude, -k).value_or(REAL{});
  if (real_exponent(y) < 0) {
    y = REALMUL(y, REAL::kTen).value_or(REAL{});
    --k;
  }
  return {digits_of(y), k};
}

}  // namespace numbers
