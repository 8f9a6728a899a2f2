// REAL values as decimal text, fixed or scientific, from the twelve digits of REALDIGITS cut and
// rounded half up on the decimal digits.
#include <algorithm>

#include "numbers/numtext.h"

namespace numbers {

namespace {

void put(NumberText& text, char c) {
  text.chars[text.length++] = c;
}

// Digit i of the string as a character; positions past d11 read as 0.
char digit_at(const DigitString& s, int i) {
  return static_cast<char>('0' + (i < 12 ? s.digits[static_cast<std::size_t>(i)] : 0));
}

// Cuts the string at p: the digits from p on read as 0, and when digit p is 5 or more the digits
// before it grow by one, carrying; a carry out of d0 gives 1 and k + 1. A p below 0 leaves
// nothing to round: every digit reads as 0.
void cut_digits(DigitString& s, int p) {
  if (p < 0) {
    s.digits.fill(0);
    return;
  }
  p = std::min(p, kMostDigits);
  const bool roundup = s.digits[static_cast<std::size_t>(p)] >= 5;
  std::fill(s.digits.begin() + p, s.digits.end(), std::uint8_t{0});
  if (!roundup) return;
  int i = p - 1;
  for (; i >= 0 && s.digits[static_cast<std::size_t>(i)] == 9; --i) {
    s.digits[static_cast<std::size_t>(i)] = 0;
  }
  if (i >= 0) {
    ++s.digits[static_cast<std::size_t>(i)];
    return;
  }
  s.digits.fill(0);
  s.digits[0] = 1;
  ++s.k;
}

// [-]integer part[.d decimals]; a value below 1 has the integer part 0 and its decimals start
// with the zeros that k calls for.
void write_fixed(NumberText& text, const DigitString& s, int d, bool signbit) {
  if (signbit) put(text, '-');
  int next = 0;
  if (s.k < 0) {
    put(text, '0');
  } else {
    for (; next <= s.k; ++next) put(text, digit_at(s, next));
  }
  if (d == 0) return;
  put(text, '.');
  const int zeros = s.k < 0 ? std::min(d, -s.k - 1) : 0;
  for (int i = 0; i < zeros; ++i) put(text, '0');
  for (int i = zeros; i < d; ++i) put(text, digit_at(s, next++));
}

// " " or "-", m significant digits with a point after the first, "E", the sign of k and |k| in
// two digits.
void write_scientific(NumberText& text, const DigitString& s, int m, bool negative) {
  put(text, negative ? '-' : ' ');
  put(text, digit_at(s, 0));
  if (m >= 2) {
    put(text, '.');
    for (int i = 1; i < m; ++i) put(text, digit_at(s, i));
  }
  put(text, 'E');
  put(text, s.k < 0 ? '-' : '+');
  append_digits(text, static_cast<unsigned>(s.k < 0 ? -s.k : s.k), 2);
}

}  // namespace

// Fixed notation with d decimals for d >= 0, scientific with -d significant digits for d < 0;
// d counts as at most 11 either way. At most 52 characters.
NumberText REALTOTEXT(REAL x, std::int16_t d) {
  const int decimals = std::clamp(static_cast<int>(d), -kMostDigits, kMostDigits);
  DigitString s = REALDIGITS(x);
  cut_digits(s, decimals >= 0 ? decimals + s.k + 1 : -decimals);
  NumberText text;
  if (decimals >= 0) {
    write_fixed(text, s, decimals, x.negative());
  } else {
    write_scientific(text, s, -decimals, x.negative() && !x.iszero());
  }
  return text;
}

}  // namespace numbers
