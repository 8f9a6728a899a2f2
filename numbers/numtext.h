// Number text: decimal text to REAL and back, and integers to text. Both directions use the
// plain REAL operations in a fixed order, so the last bit of a value read and the digits printed
// are those the program always gave.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "numbers/real.h"

namespace numbers {

// A number's text: at most 52 characters, no allocation.
struct NumberText {
  std::uint8_t length = 0;
  std::array<char, 56> chars{};
  constexpr std::string_view view() const { return {chars.data(), length}; }
};

// More significant digits than these carry no information in a 40-bit significand: REALTOTEXT
// and significant_text show at most this many.
inline constexpr int kMostDigits = 11;

// An unsigned integer of 128 bits, for decimals with more digits than 64 bits hold.
__extension__ typedef unsigned __int128 WideUnsigned;

// Appends the decimal digits of n, without leading zeros but at least min_digits (1 to 39) of
// them, zeros in front: "0" for 0. Every integer the program writes goes through here.
void append_digits(NumberText& text, WideUnsigned n, int min_digits = 1);

// The digits of n in groups of three from the right, with separator between the groups, as
// texts for people write a limit: "1,000,000".
NumberText grouped_digits(std::uint64_t n, char separator);

// The twelve digits d0..d11 and the decimal exponent k: |x| is about d0.d1...d11 x 10^k.
struct DigitString {
  std::array<std::uint8_t, 12> digits{};
  int k = 0;
};

struct TextToRealResult {
  bool ok = false;       // false: the token is not a number
  REAL value{};          // meaningful when ok
  std::size_t used = 0;  // characters used, meaningful when ok
};

// Ten REAL constants, the nearest REAL values to 10^(4i) for i = 0..9.
extern const std::array<REAL, 10> kPowers10;

// x * 10^n for x not negative; empty when n is outside -38..38 or the result overflows.
std::optional<REAL> SCALE10(REAL x, int n);

// Reads a number token (any bytes, any length; only the token's own bytes are read).
TextToRealResult TEXTTOREAL(std::string_view token);

DigitString REALDIGITS(REAL x);

// Fixed notation with d decimals for d >= 0, scientific with -d significant digits for d < 0.
NumberText REALTOTEXT(REAL x, std::int16_t d);

NumberText INTTOTEXT(std::int32_t n);

// The text of the decimal d0.d1...d(n-1) x 10^k, the n digits (1 to 11, d0 not 0) all shown:
// fixed notation from 0.0001 up, trailing zeros kept ("8.1080", "0.0101010", "123400"), and
// below 0.0001 scientific with the exponent's sign and two digits ("1.23457E-07").
NumberText significant_digits_text(std::span<const std::uint8_t> digits, int k);

// |x| rounded half up to n significant digits (1 to 11) from its REALDIGITS, in the layout of
// significant_digits_text; zero is "0".
NumberText significant_text(REAL x, int n);

}  // namespace numbers
