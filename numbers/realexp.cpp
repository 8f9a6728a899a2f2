// real_exp(x) for x <= 0: the REAL nearest e^x (correctly rounded to the 40-bit significand),
// 0 where e^x is below the smallest REAL, and nothing for x > 0. e^x is worked out in fixed point
// with 120 fraction bits to within 2^-110 of its value before the one rounding, so the nearest
// REAL is missed only by an e^x that lies closer than that to a midpoint between two REALs; none
// of the arguments tried does, and the result is within one unit in the last place even then.
//
// |x| = k ln 2 + r with 0 <= r < ln 2, so e^x = 2^-k e^-r, and e^-r in [1/2, 1] is its Taylor
// series: about thirty terms for r below ln 2.
#include <bit>
#include <cstdint>
#include <optional>

#include "numbers/realops.h"

namespace numbers {

namespace {

using fields::u128;

constexpr int kFractionBits = 120;
constexpr u128 kFixedOne = u128{1} << kFractionBits;

// ln 2 in the fixed point, truncated.
constexpr u128 kLn2 = u128{0xB17217F7D1CF79ULL} << 64 | u128{0xABC9E3B39803F2F6ULL};

// a * b / 2^120 for fixed-point values below 2^121, truncated.
constexpr u128 fixed_mul(u128 a, u128 b) {
  const u128 a0 = static_cast<std::uint64_t>(a), a1 = a >> 64;
  const u128 b0 = static_cast<std::uint64_t>(b), b1 = b >> 64;
  const u128 low = a0 * b0;
  const u128 middle = a0 * b1 + a1 * b0;  // below 2^122
  const u128 low_sum = low + (middle << 64);
  const u128 carry = low_sum < low ? 1 : 0;
  const u128 high = a1 * b1 + (middle >> 64) + carry;
  return high << (128 - kFractionBits) | low_sum >> kFractionBits;
}

// |x| in the fixed point for |x| below 2^7; bits below 2^-120 are dropped, which leaves e^x
// rounding to 1 as it should.
constexpr u128 fixed_magnitude(REAL x) {
  const int shift = real_exponent(x) - 39 + kFractionBits;
  const u128 m = x.significand();
  if (shift >= 0) return m << shift;
  return shift > -128 ? m >> -shift : 0;
}

// e^-r for 0 <= r < ln 2, in the fixed point: the alternating series, its terms falling below
// one unit of the fixed point within about thirty.
constexpr u128 exp_of_reduced(u128 r) {
  u128 sum = kFixedOne;
  u128 term = kFixedOne;
  for (std::uint64_t n = 1; term != 0; ++n) {
    term = fixed_mul(term, r) / n;
    sum = (n % 2 == 1) ? sum - term : sum + term;
  }
  return sum;
}

}  // namespace

std::optional<REAL> real_exp(REAL x) {
  if (x.iszero()) return REAL::kOne;
  if (!x.negative()) return std::nullopt;
  // From |x| = 128 on, e^x is far below the smallest REAL, 2^-128.
  if (real_exponent(x) >= 7) return REAL{};
  const u128 magnitude = fixed_magnitude(x);
  const auto k = static_cast<int>(magnitude / kLn2);
  const u128 y = exp_of_reduced(magnitude - static_cast<u128>(k) * kLn2);
  // y is 2^120 at most and about 2^119 at least, so its leading one is in its upper half; W is
  // the 48 bits from there, cut below.
  const int top = 127 - std::countl_zero(static_cast<std::uint64_t>(y >> 64));
  const auto w = static_cast<std::uint64_t>(y >> (top - 47));
  // 2^(top - 120) <= y, and the REAL of W * 2^(e - 176) has exponent e.
  const int exponent = 129 + top - kFractionBits - k;
  return real_of(fields::rounded({false, exponent, w}));
}

}  // namespace numbers
