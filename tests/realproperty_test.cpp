// REAL arithmetic against exact rational arithmetic on random operands: where the operations
// promise the exact result rounded (halves away from zero), they must give exactly that.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>

#include "numbers/real.h"
#include "tests/real_fixture.h"

using namespace numbers;

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int kCases = 5000;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

// The REAL with sign, exponent 1..255 and 40-bit significand M.
REAL make_real(bool negative, int e, std::uint64_t m) {
  REAL x;
  x.bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i <= 5; ++i) x.bytes[i] = static_cast<std::uint8_t>(m >> (8 * (i - 1)));
  x.bytes[5] = static_cast<std::uint8_t>((x.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return x;
}

// The nearest REAL to (-1)^negative * N * 2^scale for N > 0, halves away from zero; the tests
// keep the result's exponent inside 1..255.
REAL rounded(bool negative, u128 N, int scale) {
  const int length = N >> 64 ? 128 - std::countl_zero(static_cast<std::uint64_t>(N >> 64))
                             : 64 - std::countl_zero(static_cast<std::uint64_t>(N));
  int k = length - 40;
  u128 m = k <= 0 ? N << -k : ((N >> (k - 1)) + 1) >> 1;
  if (m >> 40) {
    m >>= 1;
    ++k;
  }
  return make_real(negative, 168 + k + scale, static_cast<std::uint64_t>(m));
}

// A random REAL with exponent e whose significand is not short (bytes 1 to 3 not all 0).
REAL random_real(std::mt19937_64& rng, int e) {
  std::uint64_t f;
  do f = rng() & kFractionMask;
  while ((f & 0xFFFFFF) == 0);
  return make_real(rng() & 1, e, f | std::uint64_t{1} << 39);
}

int random_in(std::mt19937_64& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

// Runs check on pairs (L, S): S's exponent d below L's, d from 0 to maxd; signs as wanted.
template <typename Check>
void for_pairs(std::uint64_t seed, int maxd, bool samesign, Check check) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < kCases; ++i) {
    const int d = random_in(rng, 0, maxd);
    const int eL = random_in(rng, 60, 200);
    const REAL larger = random_real(rng, eL);
    REAL smaller = random_real(rng, eL - d);
    const bool wantnegative = samesign ? larger.negative() : !larger.negative();
    if (smaller.negative() != wantnegative) smaller = real_neg(smaller);
    check(larger, smaller, d);
  }
}

// The exact L + S, rounded; S is d exponents below L.
std::optional<REAL> exact_sum(REAL larger, REAL smaller, int d) {
  const u128 big = u128{larger.significand()} << d;
  const u128 small = smaller.significand();
  const int scale = static_cast<int>(smaller.exponent()) - 168;
  if (larger.negative() == smaller.negative())
    return rounded(larger.negative(), big + small, scale);
  if (big == small) return REAL{};
  if (big > small) return rounded(larger.negative(), big - small, scale);
  return rounded(smaller.negative(), small - big, scale);
}

TEST(real_property, SumsOfEqualSignLessThan40Apart) {
  for_pairs(0x5EED0001, 39, true, [](REAL larger, REAL smaller, int d) {
    ASSERT_EQ(REALADD(larger, smaller), exact_sum(larger, smaller, d)) << "d = " << d;
    ASSERT_EQ(REALADD(smaller, larger), exact_sum(larger, smaller, d)) << "d = " << d;
  });
}

TEST(real_property, DifferencesAtMost8Apart) {
  for_pairs(0x5EED0002, 8, false, [](REAL larger, REAL smaller, int d) {
    ASSERT_EQ(REALADD(larger, smaller), exact_sum(larger, smaller, d)) << "d = " << d;
    ASSERT_EQ(REALADD(smaller, larger), exact_sum(larger, smaller, d)) << "d = " << d;
  });
}

TEST(real_property, CancellingDifferencesAtMost8Apart) {
  // Operands that agree in their upper bits leave few bits to normalize: the hard case.
  std::mt19937_64 rng(0x5EED0003);
  for (int i = 0; i < kCases; ++i) {
    const int e = random_in(rng, 60, 200);
    const REAL larger = random_real(rng, e);
    REAL smaller = larger;
    smaller.bytes[random_in(rng, 1, 4)] ^= static_cast<std::uint8_t>(rng());
    smaller = real_neg(smaller);
    ASSERT_EQ(REALADD(larger, smaller), exact_sum(larger, smaller, 0));
  }
}

TEST(real_property, QuotientsAreExactlyRounded) {
  std::mt19937_64 rng(0x5EED0004);
  for (int i = 0; i < kCases; ++i) {
    const REAL x = random_real(rng, random_in(rng, 70, 190));
    const REAL y = random_real(rng, random_in(rng, 70, 190));
    // floor(Mx * 2^41 / My) has at least 41 bits, so the floor keeps the rounding bit.
    const u128 N = (u128{x.significand()} << 41) / y.significand();
    const int scale = static_cast<int>(x.exponent()) - static_cast<int>(y.exponent()) - 41;
    ASSERT_EQ(REALDIV(x, y), rounded(x.negative() != y.negative(), N, scale));
  }
}

TEST(real_property, ProductsOfLongOperandsAreExactlyRounded) {
  std::mt19937_64 rng(0x5EED0005);
  for (int i = 0; i < kCases; ++i) {
    const REAL x = random_real(rng, random_in(rng, 70, 190));
    const REAL y = random_real(rng, random_in(rng, 70, 190));
    const u128 N = u128{x.significand()} * y.significand();
    const int scale = static_cast<int>(x.exponent() + y.exponent()) - 336;
    ASSERT_EQ(REALMUL(x, y), rounded(x.negative() != y.negative(), N, scale));
    ASSERT_EQ(REALMUL(y, x), rounded(x.negative() != y.negative(), N, scale));
  }
}

}  // namespace
