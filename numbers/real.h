// REAL: the 48-bit floating-point type in which every non-integer quantity of the program is
// held. Six bytes in storage order: byte 0 the exponent biased by 129 (0 means zero), bytes 1..5
// the 39 fraction bits under an implied leading 1, the sign in bit 7 of byte 5. There are no
// infinities, NaN or negative zero. All arithmetic is integer arithmetic on the fields; the
// results are bit for bit those that decide the number of lines and the printed digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace numbers {

struct REAL {
  std::array<std::uint8_t, 6> bytes{};  // storage order; six zero bytes is zero

  static constexpr REAL from_bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3, std::uint8_t b4, std::uint8_t b5) {
    return REAL{{b0, b1, b2, b3, b4, b5}};
  }
  constexpr unsigned exponent() const { return bytes[0]; }
  constexpr bool negative() const { return (bytes[5] & 0x80) != 0; }
  constexpr bool iszero() const { return bytes[0] == 0; }
  // The 39 stored fraction bits.
  constexpr std::uint64_t fraction() const {
    return std::uint64_t{bytes[1]} | std::uint64_t{bytes[2]} << 8 | std::uint64_t{bytes[3]} << 16 |
           std::uint64_t{bytes[4]} << 24 | std::uint64_t{bytes[5] & 0x7Fu} << 32;
  }
  // The 40-bit significand M = 2^39 + fraction; meaningful only when the value is not zero.
  constexpr std::uint64_t significand() const { return fraction() | std::uint64_t{1} << 39; }

  friend constexpr bool operator==(const REAL&, const REAL&) = default;  // byte for byte

  // The values that more than one layer starts from, so that no layer writes bytes of its own.
  static const REAL kHalf;
  static const REAL kOne;
  static const REAL kTwo;
  static const REAL kTen;
  static const REAL kLargest;
};

inline constexpr REAL REAL::kHalf = REAL::from_bytes(0x80, 0x00, 0x00, 0x00, 0x00, 0x00);
inline constexpr REAL REAL::kOne = REAL::from_bytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x00);
inline constexpr REAL REAL::kTwo = REAL::from_bytes(0x82, 0x00, 0x00, 0x00, 0x00, 0x00);
inline constexpr REAL REAL::kTen = REAL::from_bytes(0x84, 0x00, 0x00, 0x00, 0x00, 0x20);
inline constexpr REAL REAL::kLargest = REAL::from_bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);

// |x|: x with its sign cleared.
constexpr REAL real_magnitude(REAL x) {
  x.bytes[5] &= 0x7F;
  return x;
}

// For x not zero, the power of two e with 2^e <= |x| < 2^(e+1).
constexpr int real_exponent(REAL x) {
  return static_cast<int>(x.exponent()) - 129;
}

// The integer part of |x| and whether nothing is cut off; empty when |x| is 2^63 or more.
struct RealWhole {
  std::uint64_t value;
  bool exact;
};
constexpr std::optional<RealWhole> real_integer_part(REAL x) {
  if (x.iszero()) return RealWhole{0, true};
  const int e = real_exponent(x);
  if (e < 0) return RealWhole{0, false};
  if (e > 62) return std::nullopt;
  // |x| is the 40-bit significand times 2^(e - 39).
  if (e >= 39) return RealWhole{x.significand() << (e - 39), true};
  const int shift = 39 - e;
  return RealWhole{x.significand() >> shift,
                   (x.significand() & ((std::uint64_t{1} << shift) - 1)) == 0};
}

namespace fields {

// Storage orders the magnitudes as the exponent over the fraction: the neighbours of a value are
// a step of one in this key. Zero is 0, and no key from 1 to 2^39 - 1 is a value.
inline constexpr std::uint64_t kSmallestKey = std::uint64_t{1} << 39;
inline constexpr std::uint64_t kLargestKey = (std::uint64_t{256} << 39) - 1;

constexpr std::uint64_t magnitude_key(REAL x) {
  return x.iszero() ? 0 : std::uint64_t{x.exponent()} << 39 | x.fraction();
}

// The value of a key and a sign; a key below the smallest is zero.
constexpr REAL of_key(std::uint64_t key, bool negative) {
  if (key < kSmallestKey) return REAL{};
  const auto byte = [key](int shift) { return static_cast<std::uint8_t>(key >> shift); };
  return REAL::from_bytes(byte(39), byte(0), byte(8), byte(16), byte(24),
                          static_cast<std::uint8_t>((byte(32) & 0x7F) | (negative ? 0x80 : 0)));
}

}  // namespace fields

// The neighbours of x: the smallest REAL above it and the largest below it. The largest REAL
// has none above and its negative none below; each is then given back as it is.
constexpr REAL real_next_up(REAL x) {
  using namespace fields;
  const std::uint64_t key = magnitude_key(x);
  if (x.negative()) return of_key(key - 1, true);
  if (key == kLargestKey) return x;
  return of_key(key == 0 ? kSmallestKey : key + 1, false);
}
constexpr REAL real_next_down(REAL x) {
  using namespace fields;
  const std::uint64_t key = magnitude_key(x);
  if (key == 0) return of_key(kSmallestKey, true);
  if (!x.negative()) return of_key(key - 1, false);
  if (key == kLargestKey) return x;
  return of_key(key + 1, true);
}

// A place in the program's code, named by the report of a run-time error: segment and offset.
struct CodeLoc {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend constexpr bool operator==(const CodeLoc&, const CodeLoc&) = default;
};

// Run-time error codes of the trapping forms.
inline constexpr std::uint16_t kRealDivZero = 200;
inline constexpr std::uint16_t kRealOverflow = 205;

// Plain forms: an empty result reports an overflow; the caller decides what follows.
// REALDIV's plain form must not be given a zero divisor.
std::optional<REAL> REALADD(REAL x, REAL y);
std::optional<REAL> REALMUL(REAL x, REAL y);
std::optional<REAL> REALDIV(REAL x, REAL y);

// Trapping forms: the same arithmetic; a fault does not return but hands its code (205, or 200
// for a zero divisor, tested first) and the caller's location to the installed fault procedure.
REAL REALADD(REAL x, REAL y, CodeLoc at);
REAL REALMUL(REAL x, REAL y, CodeLoc at);
REAL REALDIV(REAL x, REAL y, CodeLoc at);

// Order of x against y: negative when x < y, 0 when equal, positive when x > y.
int REALCMP(REAL x, REAL y);

// The REAL equal to n; exact for every 32-bit value.
REAL INTTOREAL(std::int32_t n);

// x with its sign inverted (zero stays zero): x - y is REALADD(x, real_neg(y)).
REAL real_neg(REAL x);

// e^x for x <= 0: the nearest REAL (realexp.cpp says how near), 0 where e^x is below the smallest
// REAL; empty for x > 0.
std::optional<REAL> real_exp(REAL x);

// The procedure that the trapping forms call on a fault. Start-up installs RUNERROR; it must not
// return. With none installed, or if it returns, the process aborts.
using RealFaultProc = void (*)(std::uint16_t code, CodeLoc at);
void set_real_fault(RealFaultProc proc);

}  // namespace numbers
