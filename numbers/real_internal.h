// Field helpers shared by the REAL operations: the working value W, packing of the six storage
// bytes, and the one round-and-pack that ends every addition, multiplication and division.
// Everything here is inline: the Erlang search runs these on every pass.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "numbers/real.h"

namespace realfields {

// Bit 47 of W: set when W is normalized.
inline constexpr std::uint64_t WTOP = std::uint64_t{1} << 47;
// The first value past the 48 bits of W.
inline constexpr std::uint64_t WLIMIT = std::uint64_t{1} << 48;
// The 39 stored fraction bits of a significand.
inline constexpr std::uint64_t FRACTIONMASK = (std::uint64_t{1} << 39) - 1;
// Half the significand's last place, in units of the guard byte.
inline constexpr std::uint64_t HALFSTEP = 128;

// A result before rounding: its sign, its exponent (any integer, not yet checked against 1..255)
// and a normalized W whose lowest byte is the guard byte.
struct WORKVALUE {
  bool negative;
  int exponent;
  std::uint64_t W;
};

// The significand of a nonzero x as it enters a working value: M * 256, a guard byte of 0.
constexpr std::uint64_t WORKOF(REAL x) {
  return x.significand() << 8;
}

// The six storage bytes of sign, exponent 1..255 and a 40-bit significand whose leading 1 is
// dropped.
constexpr REAL PACKREAL(bool negative, unsigned exponent, std::uint64_t M) {
  const std::uint64_t f = M & FRACTIONMASK;
  return REAL::FROMBYTES(static_cast<std::uint8_t>(exponent), static_cast<std::uint8_t>(f),
                         static_cast<std::uint8_t>(f >> 8), static_cast<std::uint8_t>(f >> 16),
                         static_cast<std::uint8_t>(f >> 24),
                         static_cast<std::uint8_t>((f >> 32) | (negative ? 0x80u : 0u)));
}

// The nearest REAL to a working value, exact halves going to the larger magnitude; zero (six zero
// bytes) on underflow, empty on overflow.
constexpr std::optional<REAL> ROUNDPACK(WORKVALUE v) {
  std::uint64_t W = v.W + HALFSTEP;
  int e = v.exponent;
  if (W >= WLIMIT) {
    W = WTOP;
    ++e;
  }
  if (e <= 0) return REAL{};
  if (e > 255) return std::nullopt;
  return PACKREAL(v.negative, static_cast<unsigned>(e), W >> 8);
}

// How far a nonzero W below 2^48 must move left to set its bit 47.
constexpr int NORMALIZESHIFT(std::uint64_t W) {
  return std::countl_zero(W) - 16;
}

}  // namespace realfields

// Ends the process through the installed fault procedure with code and the caller's location;
// aborts when there is none or it returns.
[[noreturn, gnu::cold]] void REALFAULT(std::uint16_t code, CODELOC at);
