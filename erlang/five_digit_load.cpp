// Grid positions of the five-digit loads, their texts and their REALs, read as typed.
#include "erlang/five_digit_load.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace erlang {

using namespace numbers;

namespace {

// Position 0 is 1.0000 * 10^kLowestDecade; each decade holds the 90000 values d0.d1d2d3d4.
constexpr int kLowestDecade = -39;
constexpr std::int32_t kValuesPerDecade = 90000;
constexpr std::int32_t kSmallestFive = 10000;

int decade_at(std::int64_t position) {
  return kLowestDecade + static_cast<int>(position / kValuesPerDecade);
}

}  // namespace

NumberText grid_text(std::int64_t position) {
  auto m = static_cast<std::int32_t>(kSmallestFive + position % kValuesPerDecade);
  std::array<std::uint8_t, 5> digits{};
  for (int i = 4; i >= 0; --i, m /= 10)
    digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m % 10);
  return significant_digits_text(digits, decade_at(position));
}

REAL grid_load(std::int64_t position) {
  // Every grid text is a number within the REAL range: its reading cannot fail.
  return TEXTTOREAL(grid_text(position).view()).value;
}

REAL grid_unit(std::int64_t position) {
  std::array<char, 8> text{'1', 'E'};
  char* end =
      std::to_chars(text.data() + 2, text.data() + text.size(), decade_at(position) - 4).ptr;
  return TEXTTOREAL(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())))
      .value;
}

std::int64_t grid_position(REAL x) {
  if (x.iszero()) return 0;
  const DigitString digits = REALDIGITS(x);
  std::int64_t five = 0;
  for (int i = 0; i < 5; ++i) five = five * 10 + digits.digits[static_cast<std::size_t>(i)];
  // Rounded at the sixth digit, so that a grid load, whose REAL may lie just below its text,
  // gives its own position back.
  const std::int64_t decade = digits.k - kLowestDecade;
  const std::int64_t position =
      decade * kValuesPerDecade + five - kSmallestFive + (digits.digits[5] >= 5 ? 1 : 0);
  return std::clamp<std::int64_t>(position, 0, kGridTop);
}

}  // namespace erlang
