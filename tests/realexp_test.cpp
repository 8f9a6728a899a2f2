// The exponential of REAL against e^x worked out in decimal at 60 digits (exp_reference.py):
// the nearest REAL over the whole range, where it crosses each power of two and where it falls
// below the smallest REAL; and the arguments it leaves out.
#include <gtest/gtest.h>

#include <optional>

#include "numbers/real.h"
#include "tests/real_fixture.h"

using namespace numbers;

namespace {

struct ExpCase {
  const char* x;
  const char* nearest;
  bool near_midpoint;  // e^x within 1E-20 of a unit from halfway: either neighbour holds
};

constexpr ExpCase kReference[] = {
#include "tests/exp_reference.inc"
};

TEST(real_exp, GivesTheNearestRealOfTheReference) {
  for (const ExpCase& c : kReference) {
    const std::optional<REAL> got = real_exp(hex_real(c.x));
    ASSERT_TRUE(got.has_value()) << c.x;
    const REAL nearest = hex_real(c.nearest);
    if (c.near_midpoint) {
      const REAL other = REALCMP(*got, nearest) < 0 ? real_next_up(*got) : real_next_down(*got);
      EXPECT_EQ(other, nearest) << c.x;
    } else {
      EXPECT_EQ(*got, nearest) << c.x;
    }
  }
}

TEST(real_exp, TakesNoPositiveArgument) {
  EXPECT_EQ(real_exp(REAL{}), REAL::kOne);
  EXPECT_EQ(real_exp(hex_real("01 00 00 00 00 00")), std::nullopt);
  EXPECT_EQ(real_exp(REAL::kOne), std::nullopt);
  EXPECT_EQ(real_exp(REAL::kLargest), std::nullopt);
}

}  // namespace
