// The Erlang loss search: worked counts with their losses E(V-1) and E(V) to five significant
// digits, and how the search ends outside its domain.
#include "erlang/erlang.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "numbers/real.h"
#include "tests/real_fixture.h"

using namespace numbers;

using namespace erlang;

namespace {

__extension__ typedef unsigned __int128 u128;

const REAL kZero{};
const REAL kOne = REAL::from_bytes(0x81, 0, 0, 0, 0, 0);

// The nearest REAL to a / b.
REAL q(std::int32_t a, std::int32_t b) {
  return *REALDIV(INTTOREAL(a), INTTOREAL(b));
}

// E(count) for load A, by the recurrence written out with the plain forms.
REAL loss_after(REAL A, int count) {
  REAL e = kOne;
  for (int v = 1; v <= count; ++v) {
    const REAL product = *REALMUL(e, A);
    e = *REALDIV(product, *REALADD(INTTOREAL(v), product));
  }
  return e;
}

// True when the positive x, written with as many decimals as shown has ("0.012949"), reads as
// shown: x lies in [shown - half a unit, shown + half a unit) of the last decimal.
::testing::AssertionResult reads_as(REAL x, std::string_view shown) {
  std::uint64_t digits = 0;
  int decimals = 0;
  for (char c : shown.substr(2)) {
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    ++decimals;
  }
  // Values from 2^-88 up to 1 keep the bounds below within 128 bits.
  if (x.negative() || x.exponent() < 80 || x.exponent() >= 168)
    return ::testing::AssertionFailure() << "not a positive value below 1";
  u128 scaled = u128{x.significand()} * 2;  // 2 * x * 10^decimals * 2^(168 - e)
  for (int i = 0; i < decimals; ++i) scaled *= 10;
  const int shift = 168 - static_cast<int>(x.exponent());
  const u128 low = u128{2 * digits - 1} << shift;
  const u128 high = u128{2 * digits + 1} << shift;
  if (low <= scaled && scaled < high) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "does not read as " << shown;
}

TEST(erlang_lines, WorkedCounts) {
  struct {
    REAL P;
    std::int32_t A;
    std::int16_t V;
    const char* before;  // E(V-1)
    const char* after;   // E(V)
  } const rows[] = {
      {q(1, 100), 10, 18, "0.012949", "0.0071424"},
      {q(1, 1000), 10, 21, "0.0018690", "0.00088923"},
      {q(1, 20), 20, 26, "0.050222", "0.037195"},
      {q(1, 50), 5, 10, "0.037458", "0.018385"},
      {q(1, 1000), 100, 128, "0.0012398", "0.00096763"},
      {q(1, 100), 1000, 1029, "0.010333", "0.0099419"},
      {q(1, 10), 1, 3, "0.20000", "0.062500"},
      {q(1, 2), 1, 2, "0.50000", "0.20000"},  // E(1) equals P: not below it
      {kOne, 3, 1, nullptr, "0.75000"},
  };
  for (const auto& row : rows) {
    const REAL A = INTTOREAL(row.A);
    const ErlangResult result = ERLANGLINES(row.P, A);
    SCOPED_TRACE(::testing::Message() << "load " << row.A << ", count " << row.V);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.V, row.V);
    EXPECT_EQ(result.EV, loss_after(A, row.V));
    EXPECT_TRUE(reads_as(result.EV, row.after));
    EXPECT_LT(REALCMP(result.EV, row.P), 0);
    if (row.before == nullptr) continue;
    const REAL before = loss_after(A, row.V - 1);
    EXPECT_TRUE(reads_as(before, row.before));
    EXPECT_GE(REALCMP(before, row.P), 0);
  }
}

TEST(erlang_lines, EdgesOfTheDomain) {
  REAL tera = *REALMUL(INTTOREAL(1000000), INTTOREAL(1000000));
  struct {
    const char* what;
    REAL P, A;
    std::int16_t V;
  } const rows[] = {
      {"load 0", q(1, 100), kZero, 1},
      {"load 0, tiny loss", q(1, 1000000), kZero, 1},
      {"loss 1, load 10^12", kOne, tera, 1},
      {"loss 2, load 5", INTTOREAL(2), INTTOREAL(5), 1},
  };
  for (const auto& row : rows) {
    const ErlangResult result = ERLANGLINES(row.P, row.A);
    EXPECT_TRUE(result.found) << row.what;
    EXPECT_EQ(result.V, row.V) << row.what;
  }
  EXPECT_EQ(ERLANGLINES(q(1, 100), kZero).EV, kZero);
}

// Without a count below 32768 the search stops at 32767 with the loss of that last pass.
TEST(erlang_lines, NotFoundBeyond32767) {
  struct {
    const char* what;
    REAL P, A;
  } const rows[] = {
      {"load 40000", q(1, 100), INTTOREAL(40000)},
      {"loss 0", kZero, INTTOREAL(10)},
      {"negative loss", q(-1, 100), INTTOREAL(10)},
  };
  for (const auto& row : rows) {
    const ErlangResult result = ERLANGLINES(row.P, row.A);
    EXPECT_FALSE(result.found) << row.what;
    EXPECT_EQ(result.V, 32767) << row.what;
    EXPECT_EQ(result.EV, loss_after(row.A, 32767)) << row.what;
    EXPECT_GE(REALCMP(result.EV, row.P), 0) << row.what;
  }
}

TEST(erlang_lines, LoadMinusOneDividesByZero) {
  set_real_fault(throw_fault);
  try {
    ERLANGLINES(q(1, 100), INTTOREAL(-1));
    ADD_FAILURE() << "no fault";
  } catch (const FaultSeen& seen) {
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.at, kErlangDivAt);
  }
  set_real_fault(nullptr);
}

// A negative load makes E(V) jump about; the search still ends, here with a negative loss.
TEST(erlang_lines, NegativeLoadsEnd) {
  struct {
    REAL A;
    std::int16_t V;
    REAL EV;
  } const rows[] = {
      {q(-1, 2), 1, INTTOREAL(-1)},       // E(1) = -0.5 / 0.5
      {INTTOREAL(-2), 5, INTTOREAL(-4)},  // E: 2, 2, 4, 2, then -4 / 1
  };
  for (const auto& row : rows) {
    const ErlangResult result = ERLANGLINES(q(1, 100), row.A);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.V, row.V);
    EXPECT_EQ(result.EV, row.EV);
  }
}

}  // namespace
