// REALMUL: the product of two REAL values. A short operand (the lowest 24 bits of its significand
// 0, as for every small integer and for ten) is multiplied from three partial products, whose
// last one drops the low byte of H; the result depends on that, so it is followed exactly.
#include "numbers/real_internal.h"

using namespace realfields;

namespace {

__extension__ typedef unsigned __int128 u128;

// True when bytes 1, 2 and 3 of x's storage are 0.
constexpr bool ISSHORT(REAL x) {
  return (x.bytes[1] | x.bytes[2] | x.bytes[3]) == 0;
}

// W for a short operand with upper significand bits H and the other significand T, split into
// T_hi (upper 16 bits), T_mid (middle 16 bits) and T_lo (lowest 8 bits).
constexpr std::uint64_t SHORTPRODUCT(std::uint64_t H, std::uint64_t T) {
  const std::uint64_t hi = T >> 24;
  const std::uint64_t mid = (T >> 8) & 0xFFFF;
  const std::uint64_t lo = T & 0xFF;
  return (H * hi << 16) + H * mid + (H >> 8) * lo;
}

// The 48-bit W of two nonzero significands.
inline std::uint64_t PRODUCTW(REAL x, REAL y) {
  if (ISSHORT(x)) return SHORTPRODUCT(x.significand() >> 24, y.significand());
  if (ISSHORT(y)) return SHORTPRODUCT(y.significand() >> 24, x.significand());
  // The upper 48 bits of the exact 80-bit product.
  return static_cast<std::uint64_t>(u128{x.significand()} * y.significand() >> 32);
}

// x * y; empty on overflow, zero on underflow.
inline std::optional<REAL> MULREAL(REAL x, REAL y) {
  if (x.iszero() || y.iszero()) return REAL{};
  const bool negative = x.negative() != y.negative();
  int e = static_cast<int>(x.exponent() + y.exponent()) - 128;
  std::uint64_t W = PRODUCTW(x, y);
  if ((W & WTOP) == 0) {
    W <<= 1;
    --e;
  }
  return ROUNDPACK({negative, e, W});
}

}  // namespace

// x * y; empty on overflow.
std::optional<REAL> REALMUL(REAL x, REAL y) {
  return MULREAL(x, y);
}

// x * y; an overflow ends the process with code 205 at the caller's location.
REAL REALMUL(REAL x, REAL y, CODELOC at) {
  const std::optional<REAL> product = MULREAL(x, y);
  if (!product) [[unlikely]]
    REALFAULT(REALOVERFLOW, at);
  return *product;
}
