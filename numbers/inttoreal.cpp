// INTTOREAL: the REAL equal to a 32-bit signed integer; |n| has at most 32 bits, so it always
// fits the 40-bit significand exactly.
#include "numbers/real_internal.h"

using namespace realfields;

// The REAL equal to n: |n| shifted up until its highest set bit is the significand's bit 39.
REAL INTTOREAL(std::int32_t n) {
  if (n == 0) return REAL{};
  const bool negative = n < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int top = 63 - std::countl_zero(magnitude);
  return PACKREAL(negative, static_cast<unsigned>(129 + top), magnitude << (39 - top));
}
