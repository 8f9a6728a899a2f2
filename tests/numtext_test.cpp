// Number text: tokens to REAL values bit for bit, REAL values and integers to text byte for byte.
#include "numbers/numtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/real_fixture.h"

using namespace numbers;

namespace {

// The value of a token that must be read whole.
REAL read_handle(const std::string& token) {
  const TextToRealResult r = TEXTTOREAL(token);
  // A failed expectation here is only recorded, so the caller still gets r.value and its own
  // comparison runs too.
  EXPECT_TRUE(r.ok) << token;
  EXPECT_EQ(r.used, token.size()) << token;
  return r.value;
}

std::string digits_of(const DigitString& s) {
  std::string text;
  // The digits are held as the numbers 0 to 9, not as characters.
  for (std::uint8_t d : s.digits) text += static_cast<char>('0' + d);
  return text;
}

// The exponent byte comes first, with 0x81 for 2^0. Here 0x84 gives 2^3, and the last byte adds
// 0x20 / 0x80 = 0.25 to the leading 1: 8 * 1.25 = 10.
const REAL kTen = hex_real("84 00 00 00 00 20");
// The top bit of the last byte is the sign, so 7F there keeps the value positive. All other bits
// are set, which puts it just below 2^127.
const REAL kLargest = hex_real("FF FF FF FF FF 7F");
// Exponent byte 1 with an empty fraction is 2^-128. Exponent byte 0 is left for zero.
const REAL kSmallest = hex_real("01 00 00 00 00 00");

TEST(powers10, HoldsTheNearestRealToEachPower) {
  // Entry i is 10^(4i), so ten entries reach 10^36. For i = 1, 0x8E is 2^13 and the fraction
  // 0x1C40 / 0x8000 is 0.220703125: 8192 * 1.220703125 = 10000.
  const char* bytes[10] = {"81 00 00 00 00 00", "8E 00 00 00 40 1C", "9B 00 00 20 BC 3E",
                           "A8 00 10 A5 D4 68", "B6 04 BF C9 1B 0E", "C3 AC C5 EB 78 2D",
                           "D0 CD CE 1B C2 53", "DE F9 78 39 3F 01", "EB 2B A8 AD C5 1D",
                           "F8 C9 7B CE 97 40"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kPowers10[i], hex_real(bytes[i])) << "10^" << 4 * i;
}

TEST(scale10, BuildsPowersFromTheTableTimesTen) {
  EXPECT_EQ(SCALE10(hex_real("81 00 00 00 00 00"), 5), INTTOREAL(100000));
  EXPECT_EQ(SCALE10(hex_real("81 00 00 00 00 00"), 7), INTTOREAL(10000000));
  // 21 = 4 * 5 + 1, so entry 5 (10^20) is multiplied by ten once. Neither power fits the 40-bit
  // mantissa exactly, so this holds the rounding of the product as well as its size.
  EXPECT_EQ(SCALE10(hex_real("81 00 00 00 00 00"), 21), REALMUL(kPowers10[5], kTen));
  EXPECT_EQ(SCALE10(INTTOREAL(123), 0), INTTOREAL(123));
  // A negative power divides by the positive one; it never multiplies by a reciprocal.
  EXPECT_EQ(SCALE10(INTTOREAL(3), -21), REALDIV(INTTOREAL(3), *REALMUL(kPowers10[5], kTen)));
  EXPECT_EQ(SCALE10(INTTOREAL(1000), -3), INTTOREAL(1));
}

TEST(scale10, FailsOutsideItsRangeAndOnOverflowButNotOnUnderflow) {
  // An empty result means failure. 10^38 is the largest power of ten that a REAL can hold, so 38
  // is the limit in both directions.
  EXPECT_FALSE(SCALE10(INTTOREAL(1), 39));
  EXPECT_FALSE(SCALE10(INTTOREAL(1), -39));
  // The limit is on the power alone: even zero, which any power would leave at zero, is refused.
  EXPECT_FALSE(SCALE10(REAL{}, 39));
  EXPECT_TRUE(SCALE10(INTTOREAL(1), 38));
  EXPECT_TRUE(SCALE10(INTTOREAL(1), -38));
  EXPECT_FALSE(SCALE10(kLargest, 1));
  // A quotient below 2^-128 becomes zero and still counts as an answer, so callers can't tell
  // underflow from a true zero.
  EXPECT_EQ(SCALE10(kSmallest, -1), REAL{});
  EXPECT_EQ(SCALE10(REAL{}, 38), REAL{});
}

struct TokenCase {
  const char* token;
  const char* bytes;
};

TEST(text_to_real, ReadsTokensBitForBit) {
  // The expected bytes are one unit in the last place above 1, while "1.000" gives exactly 1: a
  // long run of zeros after the point does leave its mark.
  const std::string ones37 = "1." + std::string(37, '0');
  const std::string nines38(38, '9');
  const std::string zeros100 = std::string(100, '0') + "1";
  // An exponent after $ is hexadecimal and taken as a signed 32-bit number: $FFFFFFFF is -1, so
  // 1E$FFFFFFFF is 0.1 and 1E-$FFFFFFFF is 10. Results below the smallest REAL become zero and
  // lose their sign: 3E-39 is kept, 2.9E-39 and -1E-39 are not.
  const TokenCase cases[] = {
      {"1", "81 00 00 00 00 00"},
      {"-1", "81 00 00 00 00 80"},
      {"+1", "81 00 00 00 00 00"},
      {"12.5", "84 00 00 00 00 48"},
      {"257", "89 00 00 00 80 00"},
      {".1", "7D CD CC CC CC 4C"},
      {".5", "80 00 00 00 00 00"},
      {"5.", "83 00 00 00 00 20"},
      {"1.000", "81 00 00 00 00 00"},
      {zeros100.c_str(), "81 00 00 00 00 00"},
      {"1e5", "91 00 00 00 50 43"},
      {"1E+05", "91 00 00 00 50 43"},
      {"1E05", "91 00 00 00 50 43"},
      {"1e+5", "91 00 00 00 50 43"},
      {"0.01", "7A 71 3D 0A D7 23"},
      {"0.0005", "76 8D 97 6E 12 03"},
      {"0.0085", "7A 06 81 95 43 0B"},
      {"-0", "00 00 00 00 00 00"},
      {".", "00 00 00 00 00 00"},
      {"-.", "00 00 00 00 00 00"},
      {".E5", "00 00 00 00 00 00"},
      {"1E$A", "A2 00 00 F9 02 15"},
      {"1E$a", "A2 00 00 F9 02 15"},
      {"1E$000000000A", "A2 00 00 F9 02 15"},
      {"1e-$10", "4B C4 BE 94 95 66"},
      {"1E$FFFFFFFF", "7D CD CC CC CC 4C"},
      {"1E-$FFFFFFFF", "84 00 00 00 00 20"},
      {ones37.c_str(), "81 01 00 00 00 00"},
      {nines38.c_str(), "FF B6 50 99 76 16"},
      {"1.7E38", "FF 67 3C 9E C9 7F"},
      {"3E-39", "01 FF 27 1E AB 02"},
      {"0.00000000000000000000000001E63", "FB BB 1A C2 BD 70"},  // 1E37: E63 and in range
      {"0.00000000001E-63", "00 00 00 00 00 00"},
      {"1E-63", "00 00 00 00 00 00"},
      {"1E$FFFFFFC1", "00 00 00 00 00 00"},
      {"1E-39", "00 00 00 00 00 00"},
      {"2.9E-39", "00 00 00 00 00 00"},
      {"-1E-39", "00 00 00 00 00 00"},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(read_handle(c.token), hex_real(c.bytes)) << c.token;
}

// Below 10^-36 the value is divided by 10^-36 first and then by the rest, which rounds
// differently from one division by the whole power.
TEST(text_to_real, ScalesBelowTenToTheMinus36InTwoSteps) {
  const REAL one = INTTOREAL(1);
  EXPECT_EQ(read_handle("1E-37"), hex_real("06 54 14 EA 1C 08"));
  EXPECT_EQ(read_handle("1E-37"), SCALE10(*SCALE10(one, -36), -1));
  // The inequality matters as much as the equality above it: without it, a reader that divides
  // once by 10^37 could go unnoticed.
  EXPECT_NE(read_handle("1E-37"), SCALE10(one, -37));
  EXPECT_EQ(read_handle("1E-38"), hex_real("02 53 ED DC C7 59"));
  // One decimal place and E-37 add up to the power -38, so this must match 1E-38 to the bit.
  EXPECT_EQ(read_handle("0.1E-37"), hex_real("02 53 ED DC C7 59"));
  EXPECT_NE(read_handle("1E-38"), SCALE10(one, -38));
}

TEST(text_to_real, FailsOnTokensThatAreNoNumber) {
  const std::string overflow = "1" + std::string(39, '0');
  // The value is 1, yet the token fails: with the point left out its digits make 10^39, above the
  // largest REAL. With 37 zeros they make only 10^37, and the token is read.
  const std::string overflowpoint = "1." + std::string(39, '0');
  // The written exponent may go to 63 either way, however many zeros lead it; 1E63 passes that
  // limit but overflows. The decimals count as well: 11 of them with E-63 make -74 = -36 - 38, the
  // furthest that two scaling steps reach, and give zero. 12 make -75 and fail.
  const char* tokens[] = {"",
                          "+",
                          "-",
                          "E5",
                          "abc",
                          "$10",
                          "--1",
                          "+-1",
                          "1E",
                          "1E-",
                          "1E+",
                          "1E$",
                          "1E-$",
                          overflow.c_str(),
                          overflowpoint.c_str(),
                          "1E2147483648",
                          "1E4294967296",  // 2^32: not 1E0 in 32 bits
                          "1E4294967300",  // nor 1E4
                          "1E$100000000",
                          "1E64",
                          "1E-64",
                          "1E0000000000064",
                          "1E$FFFFFFC0",
                          "1E$80000000",
                          "1E-$80000000",
                          "1E63",
                          "1E39",
                          "0.000000000001E-63",
                          "1.8E38",
                          "1Ex",
                          "1E-x",
                          "1E$-10"};
  for (const char* token : tokens) EXPECT_FALSE(TEXTTOREAL(token).ok) << '"' << token << '"';
}

// Tokens with characters after the number: the number is read and its length reported, and the
// reader of the token then refuses it for not being used whole.
TEST(text_to_real, ReportsTheCharactersUsedBeforeAnyLeftOver) {
  // A number takes one point at most, and its exponent takes none: "1..5" ends after "1." and
  // "1E1.5" after "1E1". A hexadecimal exponent ends at the first character that is no hex digit,
  // here the g.
  struct {
    const char* token;
    std::size_t used;
    const char* bytes;
  } const cases[] = {
      {"1,5", 1, "81 00 00 00 00 00"},   {"1..5", 2, "81 00 00 00 00 00"},
      {"1.5.", 3, "81 00 00 00 00 40"},  {"1.-5", 2, "81 00 00 00 00 00"},
      {"1E1.5", 3, "84 00 00 00 00 20"}, {"1e5x", 3, "91 00 00 00 50 43"},
      {".5 ", 2, "80 00 00 00 00 00"},   {"1E$Ag", 4, "A2 00 00 F9 02 15"},
  };
  for (const auto& c : cases) {
    const TextToRealResult r = TEXTTOREAL(c.token);
    ASSERT_TRUE(r.ok) << c.token;
    EXPECT_EQ(r.used, c.used) << c.token;
    EXPECT_EQ(r.value, hex_real(c.bytes)) << c.token;
  }
}

// Every byte sequence of up to four characters from an alphabet of bytes that mean something to
// the reader, each in a slice of a larger buffer: the answer may depend only on the slice.
TEST(text_to_real, ReadsOnlyItsTokenWhateverTheBytes) {
  // The NUL is appended by itself because a string built from a literal would stop at it. 0xB0 is
  // the character '0' with its top bit set. That makes 18 bytes and 111151 tokens over all
  // lengths.
  const std::string alphabet = std::string("+-.eE$0159aAfFx,\xB0") + '\0';
  const std::size_t n = alphabet.size();
  // count is n to the power of length, the number of tokens of that length; length 0 gives the
  // empty token once.
  for (std::size_t length = 0, count = 1; length <= 4; ++length, count *= n) {
    for (std::size_t code = 0; code < count; ++code) {
      std::string token;
      // code is read as a number in base n, lowest digit first: with n = 18 and length 2, code 20
      // gives alphabet[2] and then alphabet[1], the token ".-".
      for (std::size_t i = 0, c = code; i < length; ++i, c /= n) token += alphabet[c % n];
      // The neighbours differ between the two buffers and could each continue a number, so a
      // reader that looks past its slice would answer differently in some case.
      const std::string before = "9" + token + "5E1";
      const std::string after = "-" + token + ".$";
      const TextToRealResult a = TEXTTOREAL(std::string_view(before).substr(1, length));
      const TextToRealResult b = TEXTTOREAL(std::string_view(after).substr(1, length));
      // This copy has neither neighbours nor a terminating NUL, so a memory checker can catch a
      // read past the last character.
      const std::vector<char> exact(token.begin(), token.end());
      const TextToRealResult c = TEXTTOREAL(std::string_view(exact.data(), exact.size()));
      ASSERT_EQ(a.ok, b.ok) << token;
      ASSERT_EQ(a.ok, c.ok) << token;
      // For a refused token only the refusal has to agree; used and value are not compared.
      if (!a.ok) continue;
      ASSERT_LE(a.used, length) << token;
      ASSERT_EQ(a.used, b.used) << token;
      ASSERT_EQ(a.used, c.used) << token;
      ASSERT_EQ(a.value, b.value) << token;
      ASSERT_EQ(a.value, c.value) << token;
    }
  }
}

TEST(real_digits, StartsWithANonZeroDigitAtEveryExponent) {
  for (int e = 1; e <= 255; ++e) {
    // The two top bytes, with the rest to match, give the smallest and the largest mantissa at
    // each exponent, both positive.
    for (std::uint8_t top : {std::uint8_t{0x00}, std::uint8_t{0x7F}}) {
      const std::uint8_t rest = top == 0 ? 0x00 : 0xFF;
      const REAL x = REAL::from_bytes(static_cast<std::uint8_t>(e), rest, rest, rest, rest, top);
      const DigitString s = REALDIGITS(x);
      // A leading digit that isn't zero is what lets k stand for the decimal exponent of the
      // value.
      EXPECT_GE(s.digits[0], 1) << e;
      for (std::uint8_t d : s.digits) EXPECT_LE(d, 9) << e;
    }
  }
}

TEST(real_digits, GivesTheExtremesOfTheRange) {
  EXPECT_EQ(digits_of(REALDIGITS(kLargest)).substr(0, 10), "1701411834");
  // The value is d0.d1d2... * 10^k, so 1701411834 with k = 38 reads 1.701411834E38.
  EXPECT_EQ(REALDIGITS(kLargest).k, 38);
  EXPECT_EQ(digits_of(REALDIGITS(kSmallest)).substr(0, 10), "2938735877");
  EXPECT_EQ(REALDIGITS(kSmallest).k, -39);
  EXPECT_EQ(REALTOTEXT(kLargest, -11).view(), " 1.7014118346E+38");
  EXPECT_EQ(REALTOTEXT(kSmallest, -11).view(), " 2.9387358771E-39");
}

// The texts of the printed summary: 3 decimals, rounded half up on the decimal digits.
TEST(real_to_text, WritesThreeDecimals) {
  // Rounding goes by the twelve digits, not by the token: 0.0005 has the digits 4999... with k =
  // -4 and gives 0.000, while 0.0125 is held exactly and gives 0.013. At most 11 digits are kept,
  // so 123456789.123 ends in .120.
  struct {
    const char* token;
    const char* digits;
    int k;
    const char* text;
  } const cases[] = {
      {"0.0005", "499999999999", -4, "0.000"},
      {"0.0004", "399999999999", -4, "0.000"},
      {"0.0125", "125000000000", -2, "0.013"},
      {"2.0625", "206250000000", 0, "2.063"},
      {"0.3125", "312500000000", -1, "0.313"},
      {"0.01", "100000000000", -2, "0.010"},
      {"0.001", "999999999998", -4, "0.001"},
      {"0.0085", "850000000000", -3, "0.009"},
      {"0.9995", "999499999999", -1, "0.999"},
      {"12.5", "125000000000", 1, "12.500"},
      {"99999.99999", "999999999899", 4, "100000.000"},
      {"123456789.123", "123456789122", 8, "123456789.120"},
      {"1E20", "100000000000", 20, "100000000000000000000.000"},
      {"-0.0001", "999999999998", -5, "-0.000"},
      {"0", "000000000000", 0, "0.000"},
  };
  for (const auto& c : cases) {
    const REAL x = read_handle(c.token);
    const DigitString s = REALDIGITS(x);
    // Digits and k are checked before the text, so a failure shows which of the two stages went
    // wrong.
    EXPECT_EQ(digits_of(s), c.digits) << c.token;
    EXPECT_EQ(s.k, c.k) << c.token;
    EXPECT_EQ(REALTOTEXT(x, 3).view(), c.text) << c.token;
  }
}

TEST(real_to_text, CutsRoundsAndLimitsTheDigits) {
  // The last digit kept has index k + d. For 0.0006 with d = 3 that is -4 + 3 = -1, so d0 itself
  // decides the rounding; for 0.0004 with d = 1 it is -3, and nothing is left to round. A negative
  // d asks for -d significant digits in E form. Both kinds stop at 11, even for -32768, whose
  // negative doesn't fit in 16 bits.
  struct {
    const char* token;
    std::int16_t d;
    const char* text;
  } const cases[] = {
      {"0.5", 0, "1"},
      {"2.5", 0, "3"},
      {"-0.4", 0, "-0"},
      {"-0.5", 0, "-1"},
      {"0.0006", 3, "0.001"},  // the cut before d0 still rounds up
      {"0.0004", 1, "0.0"},    // the cut lies before the string
      {"9.9996", 3, "10.000"},
      {"123.5", 3, "123.500"},
      {"123456789012", 0, "123456789010"},
      {"1234567890123", 0, "1234567890100"},
      {"12.5", 15, "12.50000000000"},
      {"12.5", 32767, "12.50000000000"},
      {"12.5", -11, " 1.2500000000E+01"},
      {"12.5", -32768, " 1.2500000000E+01"},
      {"12.5", -2, " 1.3E+01"},
      {"9.96", -2, " 1.0E+01"},
      {"-1E-20", -3, "-1.00E-20"},
      {"0", -2, " 0.0E+00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(REALTOTEXT(read_handle(c.token), c.d).view(), c.text) << c.token << " " << c.d;
  }
}

TEST(real_to_text, WritesTheLongestTextOfFiftyTwoCharacters) {
  // All bits set is the largest magnitude with a minus sign. The 52 characters are the sign, 39
  // digits, the point and 11 decimals.
  const std::string text(REALTOTEXT(hex_real("FF FF FF FF FF FF"), 11).view());
  EXPECT_EQ(text, "-170141183460000000000000000000000000000.00000000000");
  EXPECT_EQ(text.size(), 52u);
}

TEST(int_to_text, WritesEveryThirtyTwoBitInteger) {
  EXPECT_EQ(INTTOTEXT(0).view(), "0");
  EXPECT_EQ(INTTOTEXT(18).view(), "18");
  EXPECT_EQ(INTTOTEXT(-1).view(), "-1");
  EXPECT_EQ(INTTOTEXT(32767).view(), "32767");
  EXPECT_EQ(INTTOTEXT(-32768).view(), "-32768");
  EXPECT_EQ(INTTOTEXT(2147483647).view(), "2147483647");
  // Written as a subtraction because 2147483648 doesn't fit in an int. The value has no positive
  // counterpart in 32 bits, so a conversion that simply negates its argument would overflow here.
  EXPECT_EQ(INTTOTEXT(-2147483647 - 1).view(), "-2147483648");
}

}  // namespace
