// Part of numbers/' public interface: the REAL operations on values taken apart (Fields, from
// realfields.h), for code that runs many operations in a row, as the Erlang search does on every
// pass. The arithmetic itself, inline, so that the public forms and the search share one
// definition and the search can carry its values from pass to pass without packing them into
// storage bytes in between.
#pragma once

#include <type_traits>

#include "numbers/realfields.h"

namespace numbers {

namespace fields {

__extension__ typedef unsigned __int128 u128;

// --- REALADD ---

// W = A + B for operands of one sign; a carry out of the 48 bits costs W its lowest bit.
constexpr Fields same_sign_sum(bool negative, int e, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t w = a + b;
  // Whether the carry happens depends on the low bits of the operands: no branch for it.
  const int carry = static_cast<int>(w >> 48);
  return rounded({negative, e + carry, w >> carry});
}

// The difference of the larger and the smaller of A and B, normalized; zero when they cancel or
// the normalization runs the exponent down to 0.
constexpr Fields mixed_sign_sum(bool negativeB, bool negativeA, int e, std::uint64_t a,
                                std::uint64_t b) {
  if (a == b) return kZeroFields;
  const bool negative = b > a ? negativeB : negativeA;
  const std::uint64_t w = b > a ? b - a : a - b;
  const int shift = normalize_shift(w);
  if (e - shift <= 0) return kZeroFields;
  return rounded({negative, e - shift, w << shift});
}

// The sum of nonzero L and S, L's exponent not below S's.
constexpr Fields add_aligned(Fields larger, Fields smaller) {
  const int d = larger.exponent - smaller.exponent;
  // An addend this far below does not reach L's last place: L stands, unrounded.
  if (d >= 40) return larger;
  const std::uint64_t b = larger.m << 8;
  const std::uint64_t a = smaller.m << 8 >> d;  // the bits below the guard byte are dropped
  if (larger.negative == smaller.negative)
    return same_sign_sum(larger.negative, larger.exponent, a, b);
  return mixed_sign_sum(larger.negative, smaller.negative, larger.exponent, a, b);
}

// x + y. A zero operand gives the other one back.
constexpr Fields add_fields(Fields x, Fields y) {
  if (is_zero(y)) return x;
  if (is_zero(x)) return y;
  return x.exponent >= y.exponent ? add_aligned(x, y) : add_aligned(y, x);
}

// --- REALMUL ---

// True when the lowest 24 bits of the significand are 0 (bytes 1 to 3 of the storage).
constexpr bool is_short(Fields x) {
  return (x.m & 0xFFFFFF) == 0;
}

// W for a short operand with upper significand bits H and the other significand T, split into
// T_hi (upper 16 bits), T_mid (middle 16 bits) and T_lo (lowest 8 bits). The last partial
// product drops H's low byte, so W can fall short of the exact product's upper 48 bits.
constexpr std::uint64_t short_product(std::uint64_t h, std::uint64_t t) {
  const std::uint64_t hi = t >> 24;
  const std::uint64_t mid = (t >> 8) & 0xFFFF;
  const std::uint64_t lo = t & 0xFF;
  return (h * hi << 16) + h * mid + (h >> 8) * lo;
}

// The 48-bit W of two nonzero values.
constexpr std::uint64_t product_w(Fields x, Fields y) {
  if (is_short(x)) return short_product(x.m >> 24, y.m);
  if (is_short(y)) return short_product(y.m >> 24, x.m);
  // The upper 48 bits of the exact 80-bit product.
  return static_cast<std::uint64_t>(u128{x.m} * y.m >> 32);
}

// x * y.
constexpr Fields mul_fields(Fields x, Fields y) {
  if (is_zero(x) || is_zero(y)) return kZeroFields;
  const std::uint64_t w = product_w(x, y);
  // A product of significands below 2 * 2^78 leaves bit 47 clear: one step left.
  const int low = (w & kWTop) == 0;
  return rounded({x.negative != y.negative, x.exponent + y.exponent - 128 - low, w << low});
}

// --- REALDIV ---

// (Mx * 2^41) div My for 40-bit significands: 42 bits when Mx >= My, else 41. The quotient fits
// in 64 bits, so on x86-64 one 128-by-64-bit divide gives it, without the general 128-bit
// division routine; the search spends most of its time here.
constexpr std::uint64_t significand_quotient(std::uint64_t Mx, std::uint64_t My) {
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    std::uint64_t quotient;
    std::uint64_t remainder;
    asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(Mx << 41), "d"(Mx >> 23), "rm"(My));
    return quotient;
  }
#endif
  return static_cast<std::uint64_t>((u128{Mx} << 41) / My);
}

// x / y for nonzero y: the exact quotient rounded (an exact half cannot occur).
constexpr Fields div_fields(Fields x, Fields y) {
  if (is_zero(x)) return kZeroFields;
  // W = Q * 64, normalized.
  const std::uint64_t q = significand_quotient(x.m, y.m);
  const int low = q < (std::uint64_t{1} << 41);
  return rounded({x.negative != y.negative, x.exponent - y.exponent + 129 - low, q << (6 + low)});
}

// x / y; a zero divisor, tested before anything else, is the fault 200 at the caller's location,
// an overflow the fault 205.
inline Fields div_fields(Fields x, Fields y, CodeLoc at) {
  if (is_zero(y)) [[unlikely]]
    real_fault(kRealDivZero, at);
  return trap_overflow(div_fields(x, y), at);
}

// --- REALCMP and INTTOREAL ---

// A signed integer with the numerical order of the value: the exponent above the significand
// orders the magnitudes, and zero is 0.
constexpr std::int64_t order_key(Fields x) {
  const auto magnitude =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(x.exponent) << 40 | x.m);
  return x.negative ? -magnitude : magnitude;
}

// Negative when x < y, 0 when equal, positive when x > y.
constexpr int cmp_fields(Fields x, Fields y) {
  const std::int64_t kx = order_key(x);
  const std::int64_t ky = order_key(y);
  return (kx > ky) - (kx < ky);
}

// The value n: |n| shifted up until its highest set bit is the significand's bit 39.
constexpr Fields int_fields(std::int32_t n) {
  if (n == 0) return kZeroFields;
  const bool negative = n < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int top = 63 - std::countl_zero(magnitude);
  return Fields{magnitude << (39 - top), 129 + top, negative};
}

}  // namespace fields

}  // namespace numbers
