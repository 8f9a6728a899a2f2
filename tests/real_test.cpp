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

// Shows a REAL as its six storage bytes in hex when a case fails.
void PrintTo(const REAL& x, std::ostream* os) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < x.bytes.size(); ++i) {
    if (i > 0) *os << ' ';
    *os << digits[x.bytes[i] >> 4] << digits[x.bytes[i] & 15];
  }
}

namespace {

// The REAL whose storage bytes are written in hex, "81 00 00 00 00 00".
REAL R(std::string_view hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  REAL x;
  for (std::size_t i = 0; i < x.bytes.size(); ++i)
    x.bytes[i] = static_cast<std::uint8_t>(nibble(hex[3 * i]) << 4 | nibble(hex[3 * i + 1]));
  return x;
}

REAL I(std::int32_t n) {
  return INTTOREAL(n);
}
// The nearest REAL to a / b.
REAL Q(std::int32_t a, std::int32_t b) {
  return *REALDIV(I(a), I(b));
}
REAL SUB(REAL x, REAL y) {
  return REALADD(x, REALNEG(y)).value();
}

const REAL ZERO = R("00 00 00 00 00 00");
const REAL ONE = R("81 00 00 00 00 00");
const REAL LARGEST = R("FF FF FF FF FF 7F");
const REAL SMALLEST = R("01 00 00 00 00 00");
const REAL TENTH = R("7D CD CC CC CC 4C");

// One operation of a plain form against the bytes it must give; an empty want is an overflow.
struct PLAINCASE {
  const char* what;
  std::optional<REAL> got;
  std::optional<REAL> want;
};

void CHECKCASES(std::initializer_list<PLAINCASE> cases) {
  for (const PLAINCASE& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RealBytes, WorkedValues) {
  CHECKCASES({
      {"1", I(1), R("81 00 00 00 00 00")},
      {"-1", I(-1), R("81 00 00 00 00 80")},
      {"0.5", Q(1, 2), R("80 00 00 00 00 00")},
      {"10", I(10), R("84 00 00 00 00 20")},
      {"12.5", Q(25, 2), R("84 00 00 00 00 48")},
      {"100", I(100), R("87 00 00 00 00 48")},
      {"257", I(257), R("89 00 00 00 80 00")},
      {"nearest to 0.1", Q(1, 10), TENTH},
      {"nearest to 0.01", Q(1, 100), R("7A 71 3D 0A D7 23")},
      {"0.75", Q(3, 4), R("80 00 00 00 00 40")},
  });
}

TEST(RealAdd, AlignmentAndRounding) {
  CHECKCASES({
      {"1 + 2", REALADD(ONE, I(2)), I(3)},
      {"-10 + 3", REALADD(I(-10), I(3)), I(-7)},
      {"3 + -10", REALADD(I(3), I(-10)), I(-7)},
      {"1 + 2^-40: 40 apart", REALADD(ONE, R("59 00 00 00 00 00")), ONE},
      {"2^-40 + 1: 40 apart", REALADD(R("59 00 00 00 00 00"), ONE), ONE},
      {"1 + 1.5*2^-40", REALADD(ONE, R("59 00 00 00 00 40")), ONE},
      {"1 + -2^-40", REALADD(ONE, R("59 00 00 00 00 80")), ONE},
      {"40 apart leaves L unrounded", REALADD(R("A9 FF FF FF FF 7F"), I(1)),
       R("A9 FF FF FF FF 7F")},
      {"(1-2^-40) + 2^-40 carries out of 48 bits",
       REALADD(R("80 FF FF FF FF 7F"), R("59 00 00 00 00 00")), ONE},
      {"1 + 5*2^-40: a half rounds away", REALADD(ONE, R("5B 00 00 00 00 20")),
       R("81 03 00 00 00 00")},
      {"(1-2^-39) + 1.5*2^-40: rounding carries",
       REALADD(R("80 FE FF FF FF 7F"), R("59 00 00 00 00 40")), ONE},
      {"1 + -y drops y's bits below the guard byte", REALADD(ONE, R("78 81 00 00 00 80")),
       R("80 00 00 00 80 7F")},
      {"zero addend: x unchanged", REALADD(R("84 12 34 56 78 1A"), R("00 12 34 56 78 9A")),
       R("84 12 34 56 78 1A")},
      {"zero addend to a zero with stray bytes: x unchanged", REALADD(R("00 12 34 56 78 9A"), ZERO),
       R("00 12 34 56 78 9A")},
      {"zero augend: y unchanged", REALADD(R("00 12 34 56 78 9A"), R("84 12 34 56 78 9A")),
       R("84 12 34 56 78 9A")},
  });
}

TEST(RealAdd, CancellationGivesPositiveZero) {
  CHECKCASES({
      {"1 + -1", REALADD(ONE, I(-1)), ZERO},
      {"-1 + 1", REALADD(I(-1), ONE), ZERO},
      {"0.3 + -0.3", REALADD(Q(3, 10), REALNEG(Q(3, 10))), ZERO},
      {"normalized down to exponent 0", REALADD(R("01 01 00 00 00 00"), R("01 00 00 00 00 80")),
       ZERO},
      {"normalized down to exponent 1", REALADD(R("28 01 00 00 00 00"), R("28 00 00 00 00 80")),
       R("01 00 00 00 00 00")},
  });
}

TEST(RealAdd, Overflow) {
  CHECKCASES({
      {"largest + largest", REALADD(LARGEST, LARGEST), std::nullopt},
      {"-largest + -largest", REALADD(REALNEG(LARGEST), REALNEG(LARGEST)), std::nullopt},
      {"rounding carries past exponent 255",
       REALADD(R("FF FE FF FF FF 7F"), R("D8 00 00 00 00 40")), std::nullopt},
      {"largest + smallest", REALADD(LARGEST, SMALLEST), LARGEST},
  });
}

TEST(RealMul, ShortOperandRule) {
  CHECKCASES({
      {"257 * 0.1", REALMUL(I(257), TENTH), R("85 99 99 99 99 4D")},
      {"0.1 * 257", REALMUL(TENTH, I(257)), R("85 99 99 99 99 4D")},
      {"0.1 * 10", REALMUL(TENTH, I(10)), ONE},
      {"10 * 10", REALMUL(I(10), I(10)), R("87 00 00 00 00 48")},
      {"(1/3) * 3", REALMUL(Q(1, 3), I(3)), ONE},
      {"-2 * 3", REALMUL(I(-2), I(3)), I(-6)},
      {"-1 * -1", REALMUL(I(-1), I(-1)), ONE},
      {"12.5 * 0.1", REALMUL(Q(25, 2), TENTH), R("81 00 00 00 00 20")},
  });
}

TEST(RealMul, ZeroUnderflowAndOverflow) {
  CHECKCASES({
      {"0 * 10", REALMUL(ZERO, I(10)), ZERO},
      {"-10 * zero with stray bytes", REALMUL(I(-10), R("00 12 34 56 78 9A")), ZERO},
      {"smallest * 0.5", REALMUL(SMALLEST, Q(1, 2)), ZERO},
      {"-smallest * 0.5 is a positive zero", REALMUL(REALNEG(SMALLEST), Q(1, 2)), ZERO},
      {"smallest * 1", REALMUL(SMALLEST, ONE), SMALLEST},
      {"largest * 2", REALMUL(LARGEST, I(2)), std::nullopt},
      {"largest * 1", REALMUL(LARGEST, ONE), LARGEST},
  });
}

TEST(RealDiv, Quotients) {
  CHECKCASES({
      {"1 / 3", Q(1, 3), R("7F AB AA AA AA 2A")},
      {"10 / 3", Q(10, 3), R("82 55 55 55 55 55")},
      {"1 / 7", Q(1, 7), R("7E 49 92 24 49 12")},
      {"-1 / 3", Q(-1, 3), R("7F AB AA AA AA AA")},
      {"-6 / -3", Q(-6, -3), I(2)},
      {"0 / 5", REALDIV(ZERO, I(5)), ZERO},
      {"smallest / 2", REALDIV(SMALLEST, I(2)), ZERO},
      {"largest / 0.5", REALDIV(LARGEST, Q(1, 2)), std::nullopt},
      {"largest / largest", REALDIV(LARGEST, LARGEST), ONE},
  });
}

// The quotient of the significands has a machine form and a portable one (taken at compile time
// and on other processors); both must give the same bits.
TEST(RealDiv, MachineAndPortableQuotientsAgree) {
  constexpr std::uint64_t LOW = std::uint64_t{1} << 39;  // the smallest significand
  constexpr std::uint64_t HIGH = (std::uint64_t{1} << 40) - 1;
  static constexpr std::array<std::array<std::uint64_t, 2>, 6> operands = {{
      {LOW, 3 * (LOW >> 1)},  // 1 / 3
      {HIGH, LOW},
      {LOW, HIGH},
      {HIGH, HIGH},
      {0xA000000000, 0xE000000000},  // 10 / 7
      {0xCCCCCCCCCD, 0x8000000001},
  }};
  static constexpr auto portable = [] {
    std::array<std::uint64_t, operands.size()> q{};
    for (std::size_t i = 0; i < operands.size(); ++i) {
      q[i] = realfields::SIGNIFICANDQUOTIENT(operands[i][0], operands[i][1]);
    }
    return q;
  }();
  static_assert(portable[0] == (std::uint64_t{1} << 42) / 3);
  for (std::size_t i = 0; i < operands.size(); ++i) {
    volatile std::uint64_t Mx = operands[i][0];
    volatile std::uint64_t My = operands[i][1];
    EXPECT_EQ(realfields::SIGNIFICANDQUOTIENT(Mx, My), portable[i]) << i;
  }
}

TEST(IntToReal, ExactForEvery32BitValue) {
  CHECKCASES({
      {"0", I(0), ZERO},
      {"2^31 - 1", I(2147483647), R("9F 00 FE FF FF 7F")},
      {"-2^31", I(-2147483647 - 1), R("A0 00 00 00 00 80")},
      {"-32768", I(-32768), R("90 00 00 00 00 80")},
      {"32767", I(32767), R("8F 00 00 00 FE 7F")},
      {"3", I(3), R("82 00 00 00 00 40")},
  });
}

TEST(RealCmp, NumericalOrder) {
  struct {
    const char* what;
    REAL x, y;
    int order;
  } const cases[] = {
      {"-1 < 0", I(-1), ZERO, -1},
      {"0 < smallest", ZERO, SMALLEST, -1},
      {"-1 > -3", I(-1), I(-3), 1},
      {"1 = 1", ONE, ONE, 0},
      {"zero with stray bytes = zero", R("00 12 34 56 78 9A"), ZERO, 0},
      {"2 > 1 by exponent", I(2), ONE, 1},
      {"1 + step > 1 by fraction", R("81 01 00 00 00 00"), ONE, 1},
      {"lowest fraction byte counts last", R("81 01 00 00 00 01"), R("81 FF 00 00 00 00"), 1},
      {"-largest < -1", REALNEG(LARGEST), I(-1), -1},
      {"-0.5 > -1", REALNEG(Q(1, 2)), I(-1), 1},
      {"-smallest < 0", REALNEG(SMALLEST), ZERO, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((REALCMP(c.x, c.y) > 0) - (REALCMP(c.x, c.y) < 0), c.order) << c.what;
    EXPECT_EQ((REALCMP(c.y, c.x) > 0) - (REALCMP(c.y, c.x) < 0), -c.order) << c.what;
  }
}

TEST(RealNeg, InvertsTheSignOnly) {
  EXPECT_EQ(REALNEG(ONE), I(-1));
  EXPECT_EQ(REALNEG(I(-1)), ONE);
  EXPECT_EQ(REALNEG(ZERO), ZERO);
  EXPECT_EQ(SUB(I(10), I(3)), I(7));
}

// What a fault procedure was handed.
struct FAULTSEEN {
  std::uint16_t code;
  CODELOC at;
};

[[noreturn]] void THROWFAULT(std::uint16_t code, CODELOC at) {
  throw FAULTSEEN{code, at};
}

// Installs a fault procedure that throws what it is handed, so a case can check it.
class RealFault : public ::testing::Test {
 protected:
  void SetUp() override { SETREALFAULT(THROWFAULT); }
  void TearDown() override { SETREALFAULT(nullptr); }

  template <typename Op>
  static std::optional<FAULTSEEN> FAULTOF(Op op) {
    try {
      op();
    } catch (const FAULTSEEN& seen) {
      return seen;
    }
    return std::nullopt;
  }
};

TEST_F(RealFault, CodesAndLocations) {
  constexpr CODELOC at1{0x0000, 0x1234};
  constexpr CODELOC at2{0x0001, 0xABCD};
  struct {
    const char* what;
    std::optional<FAULTSEEN> seen;
    std::uint16_t code;
    CODELOC at;
  } const cases[] = {
      {"largest + largest", FAULTOF([&] { REALADD(LARGEST, LARGEST, at1); }), 205, at1},
      {"largest * 2", FAULTOF([&] { REALMUL(LARGEST, I(2), at2); }), 205, at2},
      {"largest / 0.5", FAULTOF([&] { REALDIV(LARGEST, Q(1, 2), at1); }), 205, at1},
      {"1 / 0", FAULTOF([&] { REALDIV(ONE, ZERO, at2); }), 200, at2},
      {"0 / 0", FAULTOF([&] { REALDIV(ZERO, ZERO, at1); }), 200, at1},
      {"1 / zero with stray bytes", FAULTOF([&] { REALDIV(ONE, R("00 12 34 56 78 9A"), at1); }),
       200, at1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.seen.has_value()) << c.what;
    EXPECT_EQ(c.seen->code, c.code) << c.what;
    EXPECT_EQ(c.seen->at, c.at) << c.what;
  }
}

TEST_F(RealFault, NoFaultGivesThePlainResult) {
  constexpr CODELOC at{0, 1};
  EXPECT_EQ(REALADD(ONE, R("5B 00 00 00 00 20"), at), R("81 03 00 00 00 00"));
  EXPECT_EQ(REALMUL(I(257), TENTH, at), R("85 99 99 99 99 4D"));
  EXPECT_EQ(REALDIV(ONE, I(3), at), R("7F AB AA AA AA 2A"));
  EXPECT_EQ(REALMUL(SMALLEST, Q(1, 2), at), ZERO);
}

void RETURNINGFAULT(std::uint16_t, CODELOC) {}

TEST(RealFaultDeathTest, NeverReturnsToTheCaller) {
  SETREALFAULT(nullptr);
  EXPECT_DEATH(REALMUL(LARGEST, I(2), CODELOC{0, 1}), "");
  SETREALFAULT(RETURNINGFAULT);
  EXPECT_DEATH(REALDIV(ONE, ZERO, CODELOC{0, 1}), "");
  SETREALFAULT(nullptr);
}

}  // namespace
