// Integers as decimal text, for counts of lines and every other integer written.
#include <algorithm>

#include "numbers/numtext.h"

namespace numbers {

void append_digits(NumberText& text, WideUnsigned n, int min_digits) {
  std::array<char, 39> reversed{};
  std::size_t count = 0;
  // The wide division only for the digits above 64 bits: the values of ranges are written by the
  // million.
  for (; n > ~std::uint64_t{0}; n /= 10) {
    reversed[count++] = static_cast<char>('0' + static_cast<int>(n % 10));
  }
  auto narrow = static_cast<std::uint64_t>(n);
  do {
    reversed[count++] = static_cast<char>('0' + narrow % 10);
    narrow /= 10;
  } while (narrow != 0);
  const auto least = static_cast<std::size_t>(std::clamp(min_digits, 1, 39));
  while (count < least) reversed[count++] = '0';
  while (count > 0) text.chars[text.length++] = reversed[--count];
}

NumberText grouped_digits(std::uint64_t n, char separator) {
  NumberText digits;
  append_digits(digits, n);
  NumberText text;
  for (std::size_t i = 0; i < digits.length; ++i) {
    if (i > 0 && (digits.length - i) % 3 == 0) text.chars[text.length++] = separator;
    text.chars[text.length++] = digits.chars[i];
  }
  return text;
}

// "-" for a negative n, then the digits of |n| without leading zeros; -2^31 has the magnitude
// 2^31, taken unsigned, so it cannot wrap.
NumberText INTTOTEXT(std::int32_t n) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(n);
  if (n < 0) magnitude = 0u - magnitude;
  NumberText text;
  if (n < 0) text.chars[text.length++] = '-';
  append_digits(text, magnitude);
  return text;
}

}  // namespace numbers
