// REAL arithmetic against exact rational arithmetic on random operands: where the operations
// promise the exact result rounded (halves away from zero), they must give exactly that.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>

#include "numbers/real.h"

void PrintTo(const REAL& x, std::ostream* os);  // hex storage bytes, in real_test.cpp

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int CASES = 5000;
constexpr std::uint64_t FRACTIONMASK = (std::uint64_t{1} << 39) - 1;

// The REAL with sign, exponent 1..255 and 40-bit significand M.
REAL MAKEREAL(bool negative, int e, std::uint64_t M) {
  REAL x;
  x.bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i <= 5; ++i) x.bytes[i] = static_cast<std::uint8_t>(M >> (8 * (i - 1)));
  x.bytes[5] = static_cast<std::uint8_t>((x.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return x;
}

// The nearest REAL to (-1)^negative * N * 2^scale for N > 0, halves away from zero; the tests
// keep the result's exponent inside 1..255.
REAL ROUNDED(bool negative, u128 N, int scale) {
  const int length = N >> 64 ? 128 - std::countl_zero(static_cast<std::uint64_t>(N >> 64))
                             : 64 - std::countl_zero(static_cast<std::uint64_t>(N));
  int k = length - 40;
  u128 M = k <= 0 ? N << -k : ((N >> (k - 1)) + 1) >> 1;
  if (M >> 40) {
    M >>= 1;
    ++k;
  }
  return MAKEREAL(negative, 168 + k + scale, static_cast<std::uint64_t>(M));
}

// A random REAL with exponent e whose significand is not short (bytes 1 to 3 not all 0).
REAL RANDOMREAL(std::mt19937_64& rng, int e) {
  std::uint64_t f;
  do f = rng() & FRACTIONMASK;
  while ((f & 0xFFFFFF) == 0);
  return MAKEREAL(rng() & 1, e, f | std::uint64_t{1} << 39);
}

int RANDOMIN(std::mt19937_64& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

// Runs check on pairs (L, S): S's exponent d below L's, d from 0 to maxd; signs as wanted.
template <typename Check>
void FORPAIRS(std::uint64_t seed, int maxd, bool samesign, Check check) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < CASES; ++i) {
    const int d = RANDOMIN(rng, 0, maxd);
    const int eL = RANDOMIN(rng, 60, 200);
    const REAL L = RANDOMREAL(rng, eL);
    REAL S = RANDOMREAL(rng, eL - d);
    const bool wantnegative = samesign ? L.negative() : !L.negative();
    if (S.negative() != wantnegative) S = REALNEG(S);
    check(L, S, d);
  }
}

// The exact L + S, rounded; S is d exponents below L.
std::optional<REAL> EXACTSUM(REAL L, REAL S, int d) {
  const u128 big = u128{L.significand()} << d;
  const u128 small = S.significand();
  const int scale = static_cast<int>(S.exponent()) - 168;
  if (L.negative() == S.negative()) return ROUNDED(L.negative(), big + small, scale);
  if (big == small) return REAL{};
  if (big > small) return ROUNDED(L.negative(), big - small, scale);
  return ROUNDED(S.negative(), small - big, scale);
}

TEST(RealProperty, SumsOfEqualSignLessThan40Apart) {
  FORPAIRS(0x5EED0001, 39, true, [](REAL L, REAL S, int d) {
    ASSERT_EQ(REALADD(L, S), EXACTSUM(L, S, d)) << "d = " << d;
    ASSERT_EQ(REALADD(S, L), EXACTSUM(L, S, d)) << "d = " << d;
  });
}

TEST(RealProperty, DifferencesAtMost8Apart) {
  FORPAIRS(0x5EED0002, 8, false, [](REAL L, REAL S, int d) {
    ASSERT_EQ(REALADD(L, S), EXACTSUM(L, S, d)) << "d = " << d;
    ASSERT_EQ(REALADD(S, L), EXACTSUM(L, S, d)) << "d = " << d;
  });
}

TEST(RealProperty, CancellingDifferencesAtMost8Apart) {
  // Operands that agree in their upper bits leave few bits to normalize: the hard case.
  std::mt19937_64 rng(0x5EED0003);
  for (int i = 0; i < CASES; ++i) {
    const int e = RANDOMIN(rng, 60, 200);
    const REAL L = RANDOMREAL(rng, e);
    REAL S = L;
    S.bytes[RANDOMIN(rng, 1, 4)] ^= static_cast<std::uint8_t>(rng());
    S = REALNEG(S);
    ASSERT_EQ(REALADD(L, S), EXACTSUM(L, S, 0));
  }
}

TEST(RealProperty, QuotientsAreExactlyRounded) {
  std::mt19937_64 rng(0x5EED0004);
  for (int i = 0; i < CASES; ++i) {
    const REAL x = RANDOMREAL(rng, RANDOMIN(rng, 70, 190));
    const REAL y = RANDOMREAL(rng, RANDOMIN(rng, 70, 190));
    // floor(Mx * 2^41 / My) has at least 41 bits, so the floor keeps the rounding bit.
    const u128 N = (u128{x.significand()} << 41) / y.significand();
    const int scale = static_cast<int>(x.exponent()) - static_cast<int>(y.exponent()) - 41;
    ASSERT_EQ(REALDIV(x, y), ROUNDED(x.negative() != y.negative(), N, scale));
  }
}

TEST(RealProperty, ProductsOfLongOperandsAreExactlyRounded) {
  std::mt19937_64 rng(0x5EED0005);
  for (int i = 0; i < CASES; ++i) {
    const REAL x = RANDOMREAL(rng, RANDOMIN(rng, 70, 190));
    const REAL y = RANDOMREAL(rng, RANDOMIN(rng, 70, 190));
    const u128 N = u128{x.significand()} * y.significand();
    const int scale = static_cast<int>(x.exponent() + y.exponent()) - 336;
    ASSERT_EQ(REALMUL(x, y), ROUNDED(x.negative() != y.negative(), N, scale));
    ASSERT_EQ(REALMUL(y, x), ROUNDED(x.negative() != y.negative(), N, scale));
  }
}

}  // namespace
