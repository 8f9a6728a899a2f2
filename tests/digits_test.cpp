// The one writer of integer digits: from one digit to the 39 of 128 bits, with the zeros a field
// asks for, and in groups of three for the texts that write a limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numbers/numtext.h"

using namespace numbers;

namespace {

// Fills the text by hand up to its length and lets append_digits() carry on from there. The whole
// text is returned, so a damaged prefix fails the case too.
std::string appended(std::string_view before, WideUnsigned n, int min_digits) {
  NumberText text;
  for (const char c : before) text.chars[text.length++] = c;
  append_digits(text, n, min_digits);
  return std::string(text.view());
}

TEST(number_digits, AppendsTheDigitsAfterWhatIsThere) {
  // The first value that no longer fits in 64 bits; the cases on either side of it check the step
  // into the upper half.
  const WideUnsigned two_to_64 = WideUnsigned{1} << 64;
  WideUnsigned nines = 0;
  // Built in a loop because an ordinary integer literal cannot hold 38 digits. The result, 10^38 -
  // 1, still fits in 128 bits.
  for (int i = 0; i < 38; ++i) nines = nines * 10 + 9;
  const struct {
    const char* before;
    WideUnsigned n;
    int min_digits;
    std::string want;
  } cases[] = {
      {"", 0, 1, "0"},
      {"", 7, 1, "7"},
      {"E-", 7, 2, "E-07"},
      {"E+", 38, 2, "E+38"},
      {"", 0, 2, "00"},
      {"-", 2147483648u, 1, "-2147483648"},
      {"", ~std::uint64_t{0}, 1, "18446744073709551615"},
      {"", two_to_64, 1, "18446744073709551616"},
      {"", two_to_64 + 9, 1, "18446744073709551625"},
      {"", nines, 1, std::string(38, '9')},
      {"", ~WideUnsigned{0}, 1, "340282366920938463463374607431768211455"},
      {"", 1, 39, std::string(38, '0') + "1"},
  };
  // min_digits is a lower bound: 7 with 2 becomes 07, 38 with 2 gains nothing, and 0 with 2
  // becomes 00.
  for (const auto& c : cases) EXPECT_EQ(appended(c.before, c.n, c.min_digits), c.want) << c.want;
}

// A separator stands only between groups, never in front: 999 has none, 1000 has one, and the
// largest 64-bit value has six.
TEST(number_digits, GroupsOfThreeFromTheRight) {
  const struct {
    std::uint64_t n;
    char separator;
    const char* want;
  } cases[] = {
      {0, ',', "0"},
      {999, ',', "999"},
      {1000, ',', "1,000"},
      {1'000'000, ',', "1,000,000"},
      {1'000'000, ' ', "1 000 000"},
      {12'345'678, ',', "12,345,678"},
      {~std::uint64_t{0}, ',', "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(grouped_digits(c.n, c.separator).view(), c.want);
}

}  // namespace
