// Integers as decimal text, for counts of lines and every other integer written.
#include "numbers/numtext.h"

// "-" for a negative n, then the digits of |n| without leading zeros; -2^31 has the magnitude
// 2^31, taken unsigned, so it cannot wrap.
NumberText INTTOTEXT(std::int32_t n) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(n);
  if (n < 0) magnitude = 0u - magnitude;
  std::array<char, 10> reversed{};
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  NumberText text;
  if (n < 0) text.chars[text.length++] = '-';
  while (count > 0) text.chars[text.length++] = reversed[--count];
  return text;
}
