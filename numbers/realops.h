// Part of numbers/' public interface: the REAL operations on values taken apart (FIELDS, from
// realfields.h), for code that runs many operations in a row, as the Erlang search does on every
// pass. The arithmetic itself, inline, so that the public forms and the search share one
// definition and the search can carry its values from pass to pass without packing them into
// storage bytes in between.
#pragma once

#include <type_traits>

#include "numbers/realfields.h"

namespace realfields {

__extension__ typedef unsigned __int128 u128;

// --- REALADD ---

// W = A + B for operands of one sign; a carry out of the 48 bits costs W its lowest bit.
constexpr FIELDS SAMESIGNSUM(bool negative, int e, std::uint64_t A, std::uint64_t B) {
  const std::uint64_t W = A + B;
  // Whether the carry happens depends on the low bits of the operands: no branch for it.
  const int carry = static_cast<int>(W >> 48);
  return ROUNDED({negative, e + carry, W >> carry});
}

// The difference of the larger and the smaller of A and B, normalized; zero when they cancel or
// the normalization runs the exponent down to 0.
constexpr FIELDS MIXEDSIGNSUM(bool negativeB, bool negativeA, int e, std::uint64_t A,
                              std::uint64_t B) {
  if (A == B) return ZEROFIELDS;
  const bool negative = B > A ? negativeB : negativeA;
  const std::uint64_t W = B > A ? B - A : A - B;
  const int shift = NORMALIZESHIFT(W);
  if (e - shift <= 0) return ZEROFIELDS;
  return ROUNDED({negative, e - shift, W << shift});
}

// The sum of nonzero L and S, L's exponent not below S's.
constexpr FIELDS ADDALIGNED(FIELDS L, FIELDS S) {
  const int d = L.exponent - S.exponent;
  // An addend this far below does not reach L's last place: L stands, unrounded.
  if (d >= 40) return L;
  const std::uint64_t B = L.M << 8;
  const std::uint64_t A = S.M << 8 >> d;  // the bits below the guard byte are dropped
  if (L.negative == S.negative) return SAMESIGNSUM(L.negative, L.exponent, A, B);
  return MIXEDSIGNSUM(L.negative, S.negative, L.exponent, A, B);
}

// x + y. A zero operand gives the other one back.
constexpr FIELDS ADDFIELDS(FIELDS x, FIELDS y) {
  if (ISZERO(y)) return x;
  if (ISZERO(x)) return y;
  return x.exponent >= y.exponent ? ADDALIGNED(x, y) : ADDALIGNED(y, x);
}

// --- REALMUL ---

// True when the lowest 24 bits of the significand are 0 (bytes 1 to 3 of the storage).
constexpr bool ISSHORT(FIELDS x) {
  return (x.M & 0xFFFFFF) == 0;
}

// W for a short operand with upper significand bits H and the other significand T, split into
// T_hi (upper 16 bits), T_mid (middle 16 bits) and T_lo (lowest 8 bits). The last partial
// product drops H's low byte, so W can fall short of the exact product's upper 48 bits.
constexpr std::uint64_t SHORTPRODUCT(std::uint64_t H, std::uint64_t T) {
  const std::uint64_t hi = T >> 24;
  const std::uint64_t mid = (T >> 8) & 0xFFFF;
  const std::uint64_t lo = T & 0xFF;
  return (H * hi << 16) + H * mid + (H >> 8) * lo;
}

// The 48-bit W of two nonzero values.
constexpr std::uint64_t PRODUCTW(FIELDS x, FIELDS y) {
  if (ISSHORT(x)) return SHORTPRODUCT(x.M >> 24, y.M);
  if (ISSHORT(y)) return SHORTPRODUCT(y.M >> 24, x.M);
  // The upper 48 bits of the exact 80-bit product.
  return static_cast<std::uint64_t>(u128{x.M} * y.M >> 32);
}

// x * y.
constexpr FIELDS MULFIELDS(FIELDS x, FIELDS y) {
  if (ISZERO(x) || ISZERO(y)) return ZEROFIELDS;
  const std::uint64_t W = PRODUCTW(x, y);
  // A product of significands below 2 * 2^78 leaves bit 47 clear: one step left.
  const int low = (W & WTOP) == 0;
  return ROUNDED({x.negative != y.negative, x.exponent + y.exponent - 128 - low, W << low});
}

// --- REALDIV ---

// (Mx * 2^41) div My for 40-bit significands: 42 bits when Mx >= My, else 41. The quotient fits
// in 64 bits, so on x86-64 one 128-by-64-bit divide gives it, without the general 128-bit
// division routine; the search spends most of its time here.
constexpr std::uint64_t SIGNIFICANDQUOTIENT(std::uint64_t Mx, std::uint64_t My) {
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
constexpr FIELDS DIVFIELDS(FIELDS x, FIELDS y) {
  if (ISZERO(x)) return ZEROFIELDS;
  // W = Q * 64, normalized.
  const std::uint64_t Q = SIGNIFICANDQUOTIENT(x.M, y.M);
  const int low = Q < (std::uint64_t{1} << 41);
  return ROUNDED({x.negative != y.negative, x.exponent - y.exponent + 129 - low, Q << (6 + low)});
}

// x / y; a zero divisor, tested before anything else, is the fault 200 at the caller's location,
// an overflow the fault 205.
inline FIELDS DIVFIELDS(FIELDS x, FIELDS y, CODELOC at) {
  if (ISZERO(y)) [[unlikely]]
    REALFAULT(REALDIVZERO, at);
  return TRAPOVERFLOW(DIVFIELDS(x, y), at);
}

// --- REALCMP and INTTOREAL ---

// A signed integer with the numerical order of the value: the exponent above the significand
// orders the magnitudes, and zero is 0.
constexpr std::int64_t ORDERKEY(FIELDS x) {
  const auto magnitude =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(x.exponent) << 40 | x.M);
  return x.negative ? -magnitude : magnitude;
}

// Negative when x < y, 0 when equal, positive when x > y.
constexpr int CMPFIELDS(FIELDS x, FIELDS y) {
  const std::int64_t kx = ORDERKEY(x);
  const std::int64_t ky = ORDERKEY(y);
  return (kx > ky) - (kx < ky);
}

// The value n: |n| shifted up until its highest set bit is the significand's bit 39.
constexpr FIELDS INTFIELDS(std::int32_t n) {
  if (n == 0) return ZEROFIELDS;
  const bool negative = n < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int top = 63 - std::countl_zero(magnitude);
  return FIELDS{magnitude << (39 - top), 129 + top, negative};
}

}  // namespace realfields
