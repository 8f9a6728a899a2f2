// REAL taken apart without its bytes: the shared constants, the magnitude, the binary exponent,
// the integer part and the neighbours, as tables of storage bytes.
#include <gtest/gtest.h>

#include <optional>

#include "numbers/real.h"
#include "tests/real_fixture.h"

using namespace numbers;

namespace {

TEST(real_parts, ConstantsHoldTheirValues) {
  EXPECT_EQ(REAL::kHalf, hex_real("80 00 00 00 00 00"));
  EXPECT_EQ(REAL::kOne, INTTOREAL(1));
  EXPECT_EQ(REAL::kTwo, INTTOREAL(2));
  EXPECT_EQ(REAL::kTen, INTTOREAL(10));
  EXPECT_EQ(REAL::kLargest, hex_real("FF FF FF FF FF 7F"));
}

TEST(real_parts, MagnitudeAndExponent) {
  const struct {
    const char* x;
    const char* magnitude;
    int exponent;
  } cases[] = {
      {"81 00 00 00 00 80", "81 00 00 00 00 00", 0},     // -1
      {"84 00 00 00 00 20", "84 00 00 00 00 20", 3},     // 10
      {"80 FF FF FF FF FF", "80 FF FF FF FF 7F", -1},    // just above -1
      {"7D CD CC CC CC CC", "7D CD CC CC CC 4C", -4},    // about -0.1
      {"01 00 00 00 00 80", "01 00 00 00 00 00", -128},  // the smallest magnitude
      {"FF FF FF FF FF FF", "FF FF FF FF FF 7F", 126},   // the most negative
  };
  for (const auto& c : cases) {
    EXPECT_EQ(real_magnitude(hex_real(c.x)), hex_real(c.magnitude)) << c.x;
    EXPECT_EQ(real_exponent(hex_real(c.x)), c.exponent) << c.x;
  }
  EXPECT_EQ(real_magnitude(REAL{}), REAL{});
}

TEST(real_parts, IntegerPartOfTheMagnitude) {
  const struct {
    const char* x;
    std::optional<RealWhole> want;
  } cases[] = {
      {"00 00 00 00 00 00", RealWhole{0, true}},
      {"7D CD CC CC CC 4C", RealWhole{0, false}},                // about 0.1
      {"80 FF FF FF FF 7F", RealWhole{0, false}},                // just below 1
      {"81 00 00 00 00 00", RealWhole{1, true}},                 // 1
      {"82 00 00 00 00 40", RealWhole{3, true}},                 // 3
      {"82 00 00 00 00 C0", RealWhole{3, true}},                 // -3
      {"84 00 00 00 00 48", RealWhole{12, false}},               // 12.5
      {"94 00 00 00 24 74", RealWhole{1'000'000, true}},         // a million
      {"A8 FF FF FF FF 7F", RealWhole{(1ull << 40) - 1, true}},  // 2^40 - 1
      {"A8 01 00 00 00 00", RealWhole{(1ull << 39) + 1, true}},  // the last odd count
      {"A7 01 00 00 00 00", RealWhole{(1ull << 38), false}},     // 2^38 + 1/2
      {"A9 01 00 00 00 00", RealWhole{(1ull << 40) + 2, true}},  // steps of 2 from here
      {"BF FF FF FF FF 7F", RealWhole{~0ull >> 1 & ~((1ull << 23) - 1), true}},  // below 2^63
      {"C0 00 00 00 00 00", std::nullopt},                                       // 2^63
      {"FF FF FF FF FF 7F", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<RealWhole> got = real_integer_part(hex_real(c.x));
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.x;
    if (!got) continue;
    EXPECT_EQ(got->value, c.want->value) << c.x;
    EXPECT_EQ(got->exact, c.want->exact) << c.x;
  }
}

TEST(real_parts, NeighboursAreOneStepInTheStorageOrder) {
  const struct {
    const char* x;
    const char* up;
    const char* down;
  } cases[] = {
      // Zero's neighbours are the smallest magnitudes of either sign.
      {"00 00 00 00 00 00", "01 00 00 00 00 00", "01 00 00 00 00 80"},
      {"01 00 00 00 00 00", "01 01 00 00 00 00", "00 00 00 00 00 00"},
      {"01 00 00 00 00 80", "00 00 00 00 00 00", "01 01 00 00 00 80"},
      // A step carries through the fraction's bytes, and into the exponent.
      {"81 00 00 00 00 00", "81 01 00 00 00 00", "80 FF FF FF FF 7F"},
      {"81 FF 00 00 00 00", "81 00 01 00 00 00", "81 FE 00 00 00 00"},
      {"81 FF FF FF FF 7F", "82 00 00 00 00 00", "81 FE FF FF FF 7F"},
      {"81 00 00 00 00 80", "80 FF FF FF FF FF", "81 01 00 00 00 80"},
      // The largest magnitudes have no neighbour outward and stay.
      {"FF FF FF FF FF 7F", "FF FF FF FF FF 7F", "FF FE FF FF FF 7F"},
      {"FF FF FF FF FF FF", "FF FE FF FF FF FF", "FF FF FF FF FF FF"},
  };
  for (const auto& c : cases) {
    const REAL x = hex_real(c.x);
    EXPECT_EQ(real_next_up(x), hex_real(c.up)) << c.x;
    EXPECT_EQ(real_next_down(x), hex_real(c.down)) << c.x;
    // Nothing lies between a value and its neighbours.
    if (!(real_next_up(x) == x)) {
      EXPECT_LT(REALCMP(x, real_next_up(x)), 0) << c.x;
      EXPECT_EQ(real_next_down(real_next_up(x)), x) << c.x;
    }
  }
}

}  // namespace
