// The Erlang loss search: worked counts with their losses E(V-1) and E(V) to five significant
// digits, and how the search ends outside its domain.
#include "erlang/erlang.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "numbers/real.h"

namespace {

__extension__ typedef unsigned __int128 u128;

const REAL ZERO{};
const REAL ONE = REAL::FROMBYTES(0x81, 0, 0, 0, 0, 0);

// The nearest REAL to a / b.
REAL Q(std::int32_t a, std::int32_t b) {
  return *REALDIV(INTTOREAL(a), INTTOREAL(b));
}

// E(count) for load A, by the recurrence written out with the plain forms.
REAL LOSSAFTER(REAL A, int count) {
  REAL E = ONE;
  for (int v = 1; v <= count; ++v) {
    const REAL product = *REALMUL(E, A);
    E = *REALDIV(product, *REALADD(INTTOREAL(v), product));
  }
  return E;
}

// True when the positive x, written with as many decimals as shown has ("0.012949"), reads as
// shown: x lies in [shown - half a unit, shown + half a unit) of the last decimal.
::testing::AssertionResult READSAS(REAL x, std::string_view shown) {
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

TEST(ErlangLines, WorkedCounts) {
  struct {
    REAL P;
    std::int32_t A;
    std::int16_t V;
    const char* before;  // E(V-1)
    const char* after;   // E(V)
  } const rows[] = {
      {Q(1, 100), 10, 18, "0.012949", "0.0071424"},
      {Q(1, 1000), 10, 21, "0.0018690", "0.00088923"},
      {Q(1, 20), 20, 26, "0.050222", "0.037195"},
      {Q(1, 50), 5, 10, "0.037458", "0.018385"},
      {Q(1, 1000), 100, 128, "0.0012398", "0.00096763"},
      {Q(1, 100), 1000, 1029, "0.010333", "0.0099419"},
      {Q(1, 10), 1, 3, "0.20000", "0.062500"},
      {Q(1, 2), 1, 2, "0.50000", "0.20000"},  // E(1) equals P: not below it
      {ONE, 3, 1, nullptr, "0.75000"},
  };
  for (const auto& row : rows) {
    const REAL A = INTTOREAL(row.A);
    const ERLANGRESULT result = ERLANGLINES(row.P, A);
    SCOPED_TRACE(::testing::Message() << "load " << row.A << ", count " << row.V);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.V, row.V);
    EXPECT_EQ(result.EV, LOSSAFTER(A, row.V));
    EXPECT_TRUE(READSAS(result.EV, row.after));
    EXPECT_LT(REALCMP(result.EV, row.P), 0);
    if (row.before == nullptr) continue;
    const REAL before = LOSSAFTER(A, row.V - 1);
    EXPECT_TRUE(READSAS(before, row.before));
    EXPECT_GE(REALCMP(before, row.P), 0);
  }
}

TEST(ErlangLines, EdgesOfTheDomain) {
  REAL TERA = *REALMUL(INTTOREAL(1000000), INTTOREAL(1000000));
  struct {
    const char* what;
    REAL P, A;
    std::int16_t V;
  } const rows[] = {
      {"load 0", Q(1, 100), ZERO, 1},
      {"load 0, tiny loss", Q(1, 1000000), ZERO, 1},
      {"loss 1, load 10^12", ONE, TERA, 1},
      {"loss 2, load 5", INTTOREAL(2), INTTOREAL(5), 1},
  };
  for (const auto& row : rows) {
    const ERLANGRESULT result = ERLANGLINES(row.P, row.A);
    EXPECT_TRUE(result.found) << row.what;
    EXPECT_EQ(result.V, row.V) << row.what;
  }
  EXPECT_EQ(ERLANGLINES(Q(1, 100), ZERO).EV, ZERO);
}

// Without a count below 32768 the search stops at 32767 with the loss of that last pass.
TEST(ErlangLines, NotFoundBeyond32767) {
  struct {
    const char* what;
    REAL P, A;
  } const rows[] = {
      {"load 40000", Q(1, 100), INTTOREAL(40000)},
      {"loss 0", ZERO, INTTOREAL(10)},
      {"negative loss", Q(-1, 100), INTTOREAL(10)},
  };
  for (const auto& row : rows) {
    const ERLANGRESULT result = ERLANGLINES(row.P, row.A);
    EXPECT_FALSE(result.found) << row.what;
    EXPECT_EQ(result.V, 32767) << row.what;
    EXPECT_EQ(result.EV, LOSSAFTER(row.A, 32767)) << row.what;
    EXPECT_GE(REALCMP(result.EV, row.P), 0) << row.what;
  }
}

struct FAULTSEEN {
  std::uint16_t code;
  CODELOC at;
};

[[noreturn]] void THROWFAULT(std::uint16_t code, CODELOC at) {
  throw FAULTSEEN{code, at};
}

TEST(ErlangLines, LoadMinusOneDividesByZero) {
  SETREALFAULT(THROWFAULT);
  try {
    ERLANGLINES(Q(1, 100), INTTOREAL(-1));
    ADD_FAILURE() << "no fault";
  } catch (const FAULTSEEN& seen) {
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.at, ERLANGDIVAT);
  }
  SETREALFAULT(nullptr);
}

// A negative load makes E(V) jump about; the search still ends, here with a negative loss.
TEST(ErlangLines, NegativeLoadsEnd) {
  struct {
    REAL A;
    std::int16_t V;
    REAL EV;
  } const rows[] = {
      {Q(-1, 2), 1, INTTOREAL(-1)},       // E(1) = -0.5 / 0.5
      {INTTOREAL(-2), 5, INTTOREAL(-4)},  // E: 2, 2, 4, 2, then -4 / 1
  };
  for (const auto& row : rows) {
    const ERLANGRESULT result = ERLANGLINES(Q(1, 100), row.A);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.V, row.V);
    EXPECT_EQ(result.EV, row.EV);
  }
}

}  // namespace
