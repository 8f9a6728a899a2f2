// REALDIV: the quotient of two REAL values, from the quotient of the significands with 41
// fraction bits; the result is the exact quotient rounded.
#include "numbers/real_internal.h"

using namespace realfields;

namespace {

// (Mx * 2^41) div My for 40-bit significands, in two 64-bit steps: the dividend has 81 bits, but
// each step's dividend fits in 64 and the second carries the first one's remainder.
constexpr std::uint64_t SIGNIFICANDQUOTIENT(std::uint64_t Mx, std::uint64_t My) {
  const std::uint64_t upper = (Mx << 23) / My;
  const std::uint64_t rest = (Mx << 23) % My;
  return upper << 18 | (rest << 18) / My;
}

// x / y for nonzero y; empty on overflow, zero on underflow.
inline std::optional<REAL> DIVREAL(REAL x, REAL y) {
  if (x.iszero()) return REAL{};
  const bool negative = x.negative() != y.negative();
  int e = static_cast<int>(x.exponent()) - static_cast<int>(y.exponent()) + 129;
  std::uint64_t W = SIGNIFICANDQUOTIENT(x.significand(), y.significand()) * 64;
  if ((W & WTOP) == 0) {
    W <<= 1;
    --e;
  }
  return ROUNDPACK({negative, e, W});
}

}  // namespace

// x / y; empty on overflow. A zero divisor has no quotient either, so it is reported the same way.
std::optional<REAL> REALDIV(REAL x, REAL y) {
  if (y.iszero()) return std::nullopt;
  return DIVREAL(x, y);
}

// x / y; a zero divisor (tested first, also against a zero dividend) ends the process with code
// 200, an overflow with 205, both at the caller's location.
REAL REALDIV(REAL x, REAL y, CODELOC at) {
  if (y.iszero()) [[unlikely]]
    REALFAULT(REALDIVZERO, at);
  const std::optional<REAL> quotient = DIVREAL(x, y);
  if (!quotient) [[unlikely]]
    REALFAULT(REALOVERFLOW, at);
  return *quotient;
}
