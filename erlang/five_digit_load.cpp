// Grid positions of the five-digit loads and their REALs, read from their texts as typed.
#include "erlang/five_digit_load.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "numbers/numtext.h"

namespace loss_models {

namespace {

// Position 0 is 10000 * 10^kLowestExponent; each exponent holds the 90000 values of m.
constexpr int kLowestExponent = -38;
constexpr std::int32_t kValuesPerExponent = 90000;
constexpr std::int32_t kSmallestFive = 10000;

// The REAL that the text "<digits>E<exponent>" reads as; every grid text reads as a REAL.
REAL read_decimal(std::int32_t digits, int exponent) {
  std::array<char, 24> text{};
  char* end = std::to_chars(text.data(), text.data() + 11, digits).ptr;
  *end = 'E';
  end = std::to_chars(end + 1, text.data() + text.size(), exponent).ptr;
  return TEXTTOREAL(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())))
      .value;
}

int exponent_at(std::int64_t position) {
  return kLowestExponent + static_cast<int>(position / kValuesPerExponent);
}

}  // namespace

REAL grid_load(std::int64_t position) {
  const auto digits = static_cast<std::int32_t>(kSmallestFive + position % kValuesPerExponent);
  return read_decimal(digits, exponent_at(position));
}

REAL grid_unit(std::int64_t position) {
  return read_decimal(1, exponent_at(position));
}

std::int64_t grid_position(REAL x) {
  if (x.iszero()) return 0;
  const DigitString digits = REALDIGITS(x);
  std::int64_t five = 0;
  for (int i = 0; i < 5; ++i) five = five * 10 + digits.digits[static_cast<std::size_t>(i)];
  // Rounded at the sixth digit, so that a grid load, whose REAL may lie just below its text,
  // gives its own position back.
  const std::int64_t exponent = digits.k - 4 - kLowestExponent;
  const std::int64_t position =
      exponent * kValuesPerExponent + five - kSmallestFive + (digits.digits[5] >= 5 ? 1 : 0);
  return std::clamp<std::int64_t>(position, 0, kGridTop);
}

}  // namespace loss_models
