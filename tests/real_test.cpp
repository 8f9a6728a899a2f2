// REAL arithmetic: worked values and edge cases as tables of storage bytes, the trapping forms'
// codes and locations, and the fault hook.
#include "numbers/real.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "numbers/realops.h"
#include "tests/real_fixture.h"

using namespace numbers;

namespace {

// Exact for any 32-bit n, since a REAL's significand holds 40 bits; rounding in a case therefore
// comes from the operation under test and not from its operands.
REAL I(std::int32_t n) {
  return INTTOREAL(n);
}
// The nearest REAL to a / b.
REAL q(std::int32_t a, std::int32_t b) {
  // The optional is dereferenced unchecked, so a / b must be a quotient that exists: b may not be
  // 0.
  return *REALDIV(I(a), I(b));
}
// Subtraction as addition of the negated operand. value() throws on overflow, which fails the
// calling test instead of yielding a stray REAL.
REAL sub(REAL x, REAL y) {
  return REALADD(x, real_neg(y)).value();
}

// The first byte is the exponent, 81 hex standing for 2^0, and 00 there means zero whatever
// follows. The other five hold the fraction, lowest byte first, with the sign in the top bit of
// the last byte, where the significand's implied leading 1 would be.
const REAL kZero = hex_real("00 00 00 00 00 00");
const REAL kOne = hex_real("81 00 00 00 00 00");
const REAL kLargest = hex_real("FF FF FF FF FF 7F");
// 2^-128: exponent byte 01 with an empty fraction. Results below it become zero.
const REAL kSmallest = hex_real("01 00 00 00 00 00");
// 0.1 is 1.6 * 2^-4, so the exponent byte is 81 - 4 = 7D hex; the significand CC CC CC CC CC.CC...
// rounds up to end in CD.
const REAL kTenth = hex_real("7D CD CC CC CC 4C");

// One operation of a plain form against the bytes it must give; an empty want is an overflow.
struct PlainCase {
  const char* what;
  std::optional<REAL> got;
  std::optional<REAL> want;
};

// The operations have already run when the table was built; this compares their results and goes
// on after a failing row.
void check_cases(std::initializer_list<PlainCase> cases) {
  for (const PlainCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// For example 12.5 = 1.5625 * 2^3: exponent byte 81 + 3 = 84 hex, and the fraction 0.5625 = 72/128
// gives a last byte of 48 hex.
TEST(real_bytes, WorkedValues) {
  check_cases({
      {"1", I(1), hex_real("81 00 00 00 00 00")},
      {"-1", I(-1), hex_real("81 00 00 00 00 80")},
      {"0.5", q(1, 2), hex_real("80 00 00 00 00 00")},
      {"10", I(10), hex_real("84 00 00 00 00 20")},
      {"12.5", q(25, 2), hex_real("84 00 00 00 00 48")},
      {"100", I(100), hex_real("87 00 00 00 00 48")},
      {"257", I(257), hex_real("89 00 00 00 80 00")},
      {"nearest to 0.1", q(1, 10), kTenth},
      {"nearest to 0.01", q(1, 100), hex_real("7A 71 3D 0A D7 23")},
      {"0.75", q(3, 4), hex_real("80 00 00 00 00 40")},
  });
}

// Operands whose exponents are 40 or more apart give the larger one unchanged, so 1 + 1.5*2^-40
// stays 1 although that is three quarters of a step. Closer operands are aligned with one guard
// byte and rounded, a half going away from zero: 5*2^-40 is 2.5 steps of 2^-39 and becomes 3. In
// the "guard byte" row, y's bit shifted out below that byte would, if kept, turn the guard from 80
// to 7F and the result would be one step lower.
TEST(real_add, AlignmentAndRounding) {
  check_cases({
      {"1 + 2", REALADD(kOne, I(2)), I(3)},
      {"-10 + 3", REALADD(I(-10), I(3)), I(-7)},
      {"3 + -10", REALADD(I(3), I(-10)), I(-7)},
      {"1 + 2^-40: 40 apart", REALADD(kOne, hex_real("59 00 00 00 00 00")), kOne},
      {"2^-40 + 1: 40 apart", REALADD(hex_real("59 00 00 00 00 00"), kOne), kOne},
      {"1 + 1.5*2^-40", REALADD(kOne, hex_real("59 00 00 00 00 40")), kOne},
      {"1 + -2^-40", REALADD(kOne, hex_real("59 00 00 00 00 80")), kOne},
      {"40 apart leaves L unrounded", REALADD(hex_real("A9 FF FF FF FF 7F"), I(1)),
       hex_real("A9 FF FF FF FF 7F")},
      {"(1-2^-40) + 2^-40 carries out of 48 bits",
       REALADD(hex_real("80 FF FF FF FF 7F"), hex_real("59 00 00 00 00 00")), kOne},
      {"1 + 5*2^-40: a half rounds away", REALADD(kOne, hex_real("5B 00 00 00 00 20")),
       hex_real("81 03 00 00 00 00")},
      {"(1-2^-39) + 1.5*2^-40: rounding carries",
       REALADD(hex_real("80 FE FF FF FF 7F"), hex_real("59 00 00 00 00 40")), kOne},
      {"1 + -y drops y's bits below the guard byte", REALADD(kOne, hex_real("78 81 00 00 00 80")),
       hex_real("80 00 00 00 80 7F")},
      {"zero addend: x unchanged",
       REALADD(hex_real("84 12 34 56 78 1A"), hex_real("00 12 34 56 78 9A")),
       hex_real("84 12 34 56 78 1A")},
      {"zero addend to a zero with stray bytes: x unchanged",
       REALADD(hex_real("00 12 34 56 78 9A"), kZero), hex_real("00 12 34 56 78 9A")},
      {"zero augend: y unchanged",
       REALADD(hex_real("00 12 34 56 78 9A"), hex_real("84 12 34 56 78 9A")),
       hex_real("84 12 34 56 78 9A")},
  });
}

// A difference of one step must move up 39 places to be normalized, which takes 39 from the
// exponent byte. From 28 hex, which is 40, that leaves 1, the smallest REAL; from 01 it falls
// below 1 and the sum is zero.
TEST(real_add, CancellationGivesPositiveZero) {
  check_cases({
      {"1 + -1", REALADD(kOne, I(-1)), kZero},
      {"-1 + 1", REALADD(I(-1), kOne), kZero},
      {"0.3 + -0.3", REALADD(q(3, 10), real_neg(q(3, 10))), kZero},
      {"normalized down to exponent 0",
       REALADD(hex_real("01 01 00 00 00 00"), hex_real("01 00 00 00 00 80")), kZero},
      {"normalized down to exponent 1",
       REALADD(hex_real("28 01 00 00 00 00"), hex_real("28 00 00 00 00 80")),
       hex_real("01 00 00 00 00 00")},
  });
}

// In the third row the addend is 1.5 steps and the augend two steps short of the next power of
// two. The sum is half a step short of it, so the overflow appears only after rounding.
TEST(real_add, Overflow) {
  check_cases({
      {"largest + largest", REALADD(kLargest, kLargest), std::nullopt},
      {"-largest + -largest", REALADD(real_neg(kLargest), real_neg(kLargest)), std::nullopt},
      {"rounding carries past exponent 255",
       REALADD(hex_real("FF FE FF FF FF 7F"), hex_real("D8 00 00 00 00 40")), std::nullopt},
      {"largest + smallest", REALADD(kLargest, kSmallest), kLargest},
  });
}

// The significands of 257 and 0.1 multiply to CD 99 99 99 99 CD, which ordinary rounding would end
// in 9A. The expected result ends in 99, and must do so in either order of the operands.
TEST(real_mul, ShortOperandRule) {
  check_cases({
      {"257 * 0.1", REALMUL(I(257), kTenth), hex_real("85 99 99 99 99 4D")},
      {"0.1 * 257", REALMUL(kTenth, I(257)), hex_real("85 99 99 99 99 4D")},
      {"0.1 * 10", REALMUL(kTenth, I(10)), kOne},
      {"10 * 10", REALMUL(I(10), I(10)), hex_real("87 00 00 00 00 48")},
      {"(1/3) * 3", REALMUL(q(1, 3), I(3)), kOne},
      {"-2 * 3", REALMUL(I(-2), I(3)), I(-6)},
      {"-1 * -1", REALMUL(I(-1), I(-1)), kOne},
      {"12.5 * 0.1", REALMUL(q(25, 2), kTenth), hex_real("81 00 00 00 00 20")},
  });
}

// A product too small for a REAL is a zero without a sign, not an error; one too large is an empty
// result.
TEST(real_mul, ZeroUnderflowAndOverflow) {
  check_cases({
      {"0 * 10", REALMUL(kZero, I(10)), kZero},
      {"-10 * zero with stray bytes", REALMUL(I(-10), hex_real("00 12 34 56 78 9A")), kZero},
      {"smallest * 0.5", REALMUL(kSmallest, q(1, 2)), kZero},
      {"-smallest * 0.5 is a positive zero", REALMUL(real_neg(kSmallest), q(1, 2)), kZero},
      {"smallest * 1", REALMUL(kSmallest, kOne), kSmallest},
      {"largest * 2", REALMUL(kLargest, I(2)), std::nullopt},
      {"largest * 1", REALMUL(kLargest, kOne), kLargest},
  });
}

// 1 / 3 has a remainder of two thirds of a step and rounds up to AB; 10 / 3 has one third and
// rounds down to 55.
TEST(real_div, Quotients) {
  check_cases({
      {"1 / 3", q(1, 3), hex_real("7F AB AA AA AA 2A")},
      {"10 / 3", q(10, 3), hex_real("82 55 55 55 55 55")},
      {"1 / 7", q(1, 7), hex_real("7E 49 92 24 49 12")},
      {"-1 / 3", q(-1, 3), hex_real("7F AB AA AA AA AA")},
      {"-6 / -3", q(-6, -3), I(2)},
      {"0 / 5", REALDIV(kZero, I(5)), kZero},
      {"smallest / 2", REALDIV(kSmallest, I(2)), kZero},
      {"largest / 0.5", REALDIV(kLargest, q(1, 2)), std::nullopt},
      {"largest / largest", REALDIV(kLargest, kLargest), kOne},
  });
}

// The quotient of the significands has a machine form and a portable one (taken at compile time
// and on other processors); both must give the same bits.
TEST(real_div, MachineAndPortableQuotientsAgree) {
  // Significands are 40-bit integers with bit 39 set, so these two bounds are the extremes.
  constexpr std::uint64_t kLow = std::uint64_t{1} << 39;  // the smallest significand
  constexpr std::uint64_t kHigh = (std::uint64_t{1} << 40) - 1;
  // Static, so that the lambda below can read it without a capture.
  static constexpr std::array<std::array<std::uint64_t, 2>, 6> operands = {{
      {kLow, 3 * (kLow >> 1)},  // 1 / 3
      {kHigh, kLow},
      {kLow, kHigh},
      {kHigh, kHigh},
      {0xA000000000, 0xE000000000},  // 10 / 7
      {0xCCCCCCCCCD, 0x8000000001},
  }};
  // Being constexpr, this is evaluated at compile time, which forces the portable form.
  static constexpr auto portable = [] {
    std::array<std::uint64_t, operands.size()> q{};
    for (std::size_t i = 0; i < operands.size(); ++i) {
      q[i] = numbers::fields::significand_quotient(operands[i][0], operands[i][1]);
    }
    return q;
  }();
  // Pins the scale for a dividend below the divisor: 2^39 * 2^41 / (3 * 2^38) = 2^42 / 3, cut to
  // an integer.
  static_assert(portable[0] == (std::uint64_t{1} << 42) / 3);
  for (std::size_t i = 0; i < operands.size(); ++i) {
    // Volatile keeps the compiler from working out the quotient itself, so the call below really
    // runs on the processor.
    volatile std::uint64_t Mx = operands[i][0];
    volatile std::uint64_t My = operands[i][1];
    EXPECT_EQ(numbers::fields::significand_quotient(Mx, My), portable[i]) << i;
  }
}

// 2^31 - 1 needs 31 significand bits, which leaves the lowest nine of the 40 at zero: bytes 00 and
// FE.
TEST(int_to_real, ExactForEvery32BitValue) {
  check_cases({
      {"0", I(0), kZero},
      {"2^31 - 1", I(2147483647), hex_real("9F 00 FE FF FF 7F")},
      {"-2^31", I(-2147483647 - 1), hex_real("A0 00 00 00 00 80")},
      {"-32768", I(-32768), hex_real("90 00 00 00 00 80")},
      {"32767", I(32767), hex_real("8F 00 00 00 FE 7F")},
      {"3", I(3), hex_real("82 00 00 00 00 40")},
  });
}

// The fraction is stored lowest byte first, so a comparison must start from the last byte: 01
// there outweighs FF in the first fraction byte.
TEST(real_cmp, NumericalOrder) {
  struct {
    const char* what;
    REAL x, y;
    int order;
  } const cases[] = {
      {"-1 < 0", I(-1), kZero, -1},
      {"0 < smallest", kZero, kSmallest, -1},
      {"-1 > -3", I(-1), I(-3), 1},
      {"1 = 1", kOne, kOne, 0},
      {"zero with stray bytes = zero", hex_real("00 12 34 56 78 9A"), kZero, 0},
      {"2 > 1 by exponent", I(2), kOne, 1},
      {"1 + step > 1 by fraction", hex_real("81 01 00 00 00 00"), kOne, 1},
      {"lowest fraction byte counts last", hex_real("81 01 00 00 00 01"),
       hex_real("81 FF 00 00 00 00"), 1},
      {"-largest < -1", real_neg(kLargest), I(-1), -1},
      {"-0.5 > -1", real_neg(q(1, 2)), I(-1), 1},
      {"-smallest < 0", real_neg(kSmallest), kZero, -1},
  };
  for (const auto& c : cases) {
    // Just the sign of REALCMP is checked, reduced to -1, 0 or 1; the swapped call must give the
    // opposite sign.
    EXPECT_EQ((REALCMP(c.x, c.y) > 0) - (REALCMP(c.x, c.y) < 0), c.order) << c.what;
    EXPECT_EQ((REALCMP(c.y, c.x) > 0) - (REALCMP(c.y, c.x) < 0), -c.order) << c.what;
  }
}

TEST(real_neg, InvertsTheSignOnly) {
  EXPECT_EQ(real_neg(kOne), I(-1));
  EXPECT_EQ(real_neg(I(-1)), kOne);
  EXPECT_EQ(real_neg(kZero), kZero);
  EXPECT_EQ(sub(I(10), I(3)), I(7));
}

// Installs a fault procedure that throws what it is handed, so a case can check it.
class real_fault : public ::testing::Test {
 protected:
  void SetUp() override { set_real_fault(throw_fault); }
  // The hook outlives a test, so it is cleared for the tests that follow.
  void TearDown() override { set_real_fault(nullptr); }
};

// The faults are raised while the table is built, with the hook already installed by SetUp.
// Overflow gives 205 and a zero divisor 200, also for 0 / 0. Two different locations show that the
// caller's own is passed on.
TEST_F(real_fault, CodesAndLocations) {
  constexpr CodeLoc at1{0x0000, 0x1234};
  constexpr CodeLoc at2{0x0001, 0xABCD};
  struct {
    const char* what;
    std::optional<FaultSeen> seen;
    std::uint16_t code;
    CodeLoc at;
  } const cases[] = {
      {"largest + largest", fault_of([&] { REALADD(kLargest, kLargest, at1); }), 205, at1},
      {"largest * 2", fault_of([&] { REALMUL(kLargest, I(2), at2); }), 205, at2},
      {"largest / 0.5", fault_of([&] { REALDIV(kLargest, q(1, 2), at1); }), 205, at1},
      {"1 / 0", fault_of([&] { REALDIV(kOne, kZero, at2); }), 200, at2},
      {"0 / 0", fault_of([&] { REALDIV(kZero, kZero, at1); }), 200, at1},
      {"1 / zero with stray bytes",
       fault_of([&] { REALDIV(kOne, hex_real("00 12 34 56 78 9A"), at1); }), 200, at1},
  };
  for (const auto& c : cases) {
    // Must stop the test here, as the next lines dereference the optional.
    ASSERT_TRUE(c.seen.has_value()) << c.what;
    EXPECT_EQ(c.seen->code, c.code) << c.what;
    EXPECT_EQ(c.seen->at, c.at) << c.what;
  }
}

TEST_F(real_fault, NoFaultGivesThePlainResult) {
  constexpr CodeLoc at{0, 1};
  EXPECT_EQ(REALADD(kOne, hex_real("5B 00 00 00 00 20"), at), hex_real("81 03 00 00 00 00"));
  EXPECT_EQ(REALMUL(I(257), kTenth, at), hex_real("85 99 99 99 99 4D"));
  EXPECT_EQ(REALDIV(kOne, I(3), at), hex_real("7F AB AA AA AA 2A"));
  // Underflow does not trap: the result is zero, as in the plain form.
  EXPECT_EQ(REALMUL(kSmallest, q(1, 2), at), kZero);
}

// Comes back normally, unlike throw_fault, to show what the trapping form does then.
void returning_fault(std::uint16_t, CodeLoc) {}

// Without a procedure, or with one that returns, a trapping operation ends the process, so the
// caller never goes on with a meaningless REAL. EXPECT_DEATH runs the operation in a child
// process, so the test itself survives.
TEST(real_fault_death_test, NeverReturnsToTheCaller) {
  set_real_fault(nullptr);
  EXPECT_DEATH(REALMUL(kLargest, I(2), CodeLoc{0, 1}), "");
  set_real_fault(returning_fault);
  EXPECT_DEATH(REALDIV(kOne, kZero, CodeLoc{0, 1}), "");
  set_real_fault(nullptr);
}

}  // namespace
