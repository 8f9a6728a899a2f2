// Number tokens to REAL: the digits are gathered into one value and scaled by a power of ten
// once (twice for the smallest), each step rounded, so every token gives the value it always
// gave.
#include <cstdint>

#include "numbers/numtext.h"

namespace numbers {

namespace {

// The token and the position of the next character; nothing past the token is ever looked at.
struct Scanner {
  std::string_view token;
  std::size_t pos = 0;

  // The next character as 0..255, or -1 at the end of the token.
  int peek() const { return pos < token.size() ? static_cast<unsigned char>(token[pos]) : -1; }
  // Takes the next character when it is c.
  bool take(char c) {
    if (peek() != static_cast<unsigned char>(c)) return false;
    ++pos;
    return true;
  }
};

// The value of a decimal digit character, or -1.
int decimal_digit(int c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The value of a hexadecimal digit character in either case, or -1.
int hex_digit(int c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return decimal_digit(c);
}

// Takes a run of decimal digits into acc, acc = acc * 10 + digit rounded at each step, and
// counts them. False when the accumulated value overflows.
bool read_mantissa(Scanner& s, REAL& acc, std::size_t& count) {
  for (int digit; (digit = decimal_digit(s.peek())) >= 0; ++s.pos, ++count) {
    const std::optional<REAL> tenfold = REALMUL(acc, REAL::kTen);
    if (!tenfold) return false;
    const std::optional<REAL> sum = REALADD(*tenfold, INTTOREAL(digit));
    if (!sum) return false;
    acc = *sum;
  }
  return true;
}

// At least one decimal digit, gathered in 32 bits; empty when the value reaches 2^28 before a
// digit or 2^31 after one.
std::optional<std::uint32_t> read_decimal_exponent(Scanner& s) {
  if (decimal_digit(s.peek()) < 0) return std::nullopt;
  std::uint32_t value = 0;
  for (int digit; (digit = decimal_digit(s.peek())) >= 0; ++s.pos) {
    if (value >= std::uint32_t{1} << 28) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(digit);
    if (value >= std::uint32_t{1} << 31) return std::nullopt;
  }
  return value;
}

// At least one hexadecimal digit, gathered in 32 bits; empty when the value reaches 2^28 before
// a digit, so at most eight significant digits.
std::optional<std::uint32_t> read_hex_exponent(Scanner& s) {
  if (hex_digit(s.peek()) < 0) return std::nullopt;
  std::uint32_t value = 0;
  for (int digit; (digit = hex_digit(s.peek())) >= 0; ++s.pos) {
    if (value >= std::uint32_t{1} << 28) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// The exponent after the letter E: an optional sign, then decimal digits or "$" and hexadecimal
// digits. The 32 bits read as signed, so $FFFFFFFF is -1; empty unless within -63..63.
std::optional<std::int32_t> read_exponent(Scanner& s) {
  const bool negative = s.take('-');
  if (!negative) s.take('+');
  const std::optional<std::uint32_t> bits =
      s.take('$') ? read_hex_exponent(s) : read_decimal_exponent(s);
  if (!bits) return std::nullopt;
  const auto value = static_cast<std::int32_t>(negative ? 0u - *bits : *bits);
  if (value < -63 || value > 63) return std::nullopt;
  return value;
}

// acc * 10^n. Below 10^-36 a first scaling by 10^-36 keeps each power within the table's
// range, so n may be -74..38; empty outside that or on overflow.
std::optional<REAL> scale_mantissa(REAL acc, std::int64_t n) {
  if (n < -36) {
    const std::optional<REAL> scaled = SCALE10(acc, -36);
    if (!scaled) return std::nullopt;
    acc = *scaled;
    n += 36;
  }
  if (n < -38 || n > 38) return std::nullopt;
  return SCALE10(acc, static_cast<int>(n));
}

}  // namespace

// Sign, integer digits, point and fraction digits, exponent, in that order; the first character
// that fits none of them ends the number, and what follows is left to the caller.
TextToRealResult TEXTTOREAL(std::string_view token) {
  Scanner s{token};
  const bool negative = s.take('-');
  if (!negative) s.take('+');
  REAL acc{};
  std::size_t integerdigits = 0;
  std::size_t fractiondigits = 0;
  if (!read_mantissa(s, acc, integerdigits)) return {};
  const bool point = s.take('.');
  if (!point && integerdigits == 0) return {};
  if (point && !read_mantissa(s, acc, fractiondigits)) return {};
  std::int32_t exponent = 0;
  if (s.take('E') || s.take('e')) {
    const std::optional<std::int32_t> e = read_exponent(s);
    if (!e) return {};
    exponent = *e;
  }
  const std::optional<REAL> value =
      scale_mantissa(acc, std::int64_t{exponent} - static_cast<std::int64_t>(fractiondigits));
  if (!value) return {};
  // A zero, read or underflowed, never carries the token's sign.
  if (value->iszero()) return {true, REAL{}, s.pos};
  REAL result = *value;
  if (negative) result.bytes[5] |= 0x80;
  return {true, result, s.pos};
}

}  // namespace numbers
