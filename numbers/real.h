// REAL: the 48-bit floating-point type in which every non-integer quantity of the program is
// held. Six bytes in storage order: byte 0 the exponent biased by 129 (0 means zero), bytes 1..5
// the 39 fraction bits under an implied leading 1, the sign in bit 7 of byte 5. There are no
// infinities, NaN or negative zero. All arithmetic is integer arithmetic on the fields; the
// results are bit for bit those that decide the number of lines and the printed digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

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
};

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

// The procedure that the trapping forms call on a fault. Start-up installs RUNERROR; it must not
// return. With none installed, or if it returns, the process aborts.
using RealFaultProc = void (*)(std::uint16_t code, CodeLoc at);
void set_real_fault(RealFaultProc proc);
