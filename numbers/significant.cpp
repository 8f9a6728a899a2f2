// Numbers shown to a count of significant digits, for tables that are read by people and by
// programs alike: every digit shown is significant, and the point moves rather than the layout.
#include <algorithm>

#include "numbers/numtext.h"

namespace numbers {

namespace {

// Below 10^-4 a fixed notation would start with a run of zeros.
constexpr int kSmallestFixedExponent = -4;

void put(NumberText& text, char c) {
  text.chars[text.length++] = c;
}

char digit_char(std::uint8_t d) {
  return static_cast<char>('0' + d);
}

}  // namespace

NumberText significant_digits_text(std::span<const std::uint8_t> digits, int k) {
  NumberText text;
  const int n = static_cast<int>(digits.size());
  if (k < kSmallestFixedExponent) {
    put(text, digit_char(digits[0]));
    if (n > 1) put(text, '.');
    for (int i = 1; i < n; ++i) put(text, digit_char(digits[static_cast<std::size_t>(i)]));
    put(text, 'E');
    put(text, '-');
    append_digits(text, static_cast<unsigned>(-k), 2);
    return text;
  }
  if (k < 0) {
    put(text, '0');
    put(text, '.');
    for (int i = -1; i > k; --i) put(text, '0');
    for (const std::uint8_t d : digits) put(text, digit_char(d));
    return text;
  }
  // The integer part is the first k + 1 digits, with zeros where the digits run out.
  for (int i = 0; i <= k; ++i)
    put(text, i < n ? digit_char(digits[static_cast<std::size_t>(i)]) : '0');
  if (k + 1 < n) {
    put(text, '.');
    for (int i = k + 1; i < n; ++i) put(text, digit_char(digits[static_cast<std::size_t>(i)]));
  }
  return text;
}

NumberText significant_text(REAL x, int n) {
  if (x.iszero()) {
    NumberText zero;
    put(zero, '0');
    return zero;
  }
  n = std::clamp(n, 1, kMostDigits);
  DigitString s = REALDIGITS(x);
  // Half up on the decimal digits: a carry out of d0 gives 1 and one more in the exponent.
  if (s.digits[static_cast<std::size_t>(n)] >= 5) {
    int i = n - 1;
    for (; i >= 0 && s.digits[static_cast<std::size_t>(i)] == 9; --i) {
      s.digits[static_cast<std::size_t>(i)] = 0;
    }
    if (i >= 0) {
      ++s.digits[static_cast<std::size_t>(i)];
    } else {
      s.digits[0] = 1;
      ++s.k;
    }
  }
  return significant_digits_text(
      std::span<const std::uint8_t>(s.digits.data(), static_cast<std::size_t>(n)), s.k);
}

}  // namespace numbers
