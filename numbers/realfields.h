// Part of numbers/' public interface, with realops.h: the fields of a REAL taken apart (FIELDS),
// the six storage bytes read as one word, the working value W, and the one round-and-pack that
// ends every addition, multiplication and division. The operations themselves work on the fields
// taken apart (realops.h). Everything here is inline: the Erlang search runs these on every pass,
// and reading and writing the fields a byte at a time would cost more than the arithmetic.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "numbers/real.h"

namespace realfields {

// Bit 47 of W: set when W is normalized.
inline constexpr std::uint64_t WTOP = std::uint64_t{1} << 47;
// The first value past the 48 bits of W.
inline constexpr std::uint64_t WLIMIT = std::uint64_t{1} << 48;
// The 39 stored fraction bits of a significand.
inline constexpr std::uint64_t FRACTIONMASK = (std::uint64_t{1} << 39) - 1;
// The significand's leading 1, which storage leaves out.
inline constexpr std::uint64_t HIDDENBIT = std::uint64_t{1} << 39;
// Half the significand's last place, in units of the guard byte.
inline constexpr std::uint64_t HALFSTEP = 128;

// The storage bytes of x as one word: byte i in bits 8i to 8i+7. So the exponent is bits 0 to 7,
// the fraction bits 8 to 46 and the sign bit 47.
inline std::uint64_t WORDOF(REAL x) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word = 0;
    std::memcpy(&word, x.bytes.data(), x.bytes.size());
    return word;
  } else {
    std::uint64_t word = 0;
    for (int i = 5; i >= 0; --i) word = word << 8 | x.bytes[i];
    return word;
  }
}

// The REAL whose storage bytes are the lower 48 bits of word, in the order of WORDOF.
inline REAL REALOF(std::uint64_t word) {
  REAL x;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(x.bytes.data(), &word, x.bytes.size());
  } else {
    for (auto& byte : x.bytes) {
      byte = static_cast<std::uint8_t>(word);
      word >>= 8;
    }
  }
  return x;
}

// A REAL taken apart: sign, exponent and the 40-bit significand M with its leading 1. Every zero
// is exponent 0, M 0 and positive. An exponent above 255 marks an overflowed result.
struct FIELDS {
  std::uint64_t M;
  int exponent;
  bool negative;
};

inline constexpr FIELDS ZEROFIELDS{0, 0, false};

// True for every zero.
constexpr bool ISZERO(FIELDS x) {
  return x.exponent == 0;
}
// True for a result whose exponent passed 255: it has no storage bytes.
constexpr bool ISOVERFLOW(FIELDS x) {
  return x.exponent > 255;
}

// The fields of a storage word; a zero exponent gives ZEROFIELDS whatever the other bytes hold.
constexpr FIELDS FIELDSOF(std::uint64_t word) {
  const int e = static_cast<int>(word & 0xFF);
  if (e == 0) return ZEROFIELDS;
  return FIELDS{(word >> 8 & FRACTIONMASK) | HIDDENBIT, e, ((word >> 47) & 1) != 0};
}

// The storage word of x, which is zero or has an exponent from 1 to 255.
constexpr std::uint64_t WORDOFFIELDS(FIELDS x) {
  return static_cast<std::uint64_t>(x.exponent) | (x.M & FRACTIONMASK) << 8 |
         std::uint64_t{x.negative} << 47;
}

// The fields of x, and the storage bytes of fields that are zero or in range.
inline FIELDS FIELDSOF(REAL x) {
  return FIELDSOF(WORDOF(x));
}
inline REAL REALOF(FIELDS x) {
  return REALOF(WORDOFFIELDS(x));
}

// A result before rounding: its sign, its exponent (any integer, not yet checked against 1..255)
// and a normalized W whose lowest byte is the guard byte.
struct WORKVALUE {
  bool negative;
  int exponent;
  std::uint64_t W;
};

// The nearest REAL to a working value, exact halves going to the larger magnitude; zero on
// underflow, an exponent above 255 on overflow.
constexpr FIELDS ROUNDED(WORKVALUE v) {
  std::uint64_t W = v.W + HALFSTEP;
  int e = v.exponent;
  if (W >= WLIMIT) {
    W = WTOP;
    ++e;
  }
  if (e <= 0) return ZEROFIELDS;
  return FIELDS{W >> 8, e, v.negative};
}

// How far a nonzero W below 2^48 must move left to set its bit 47.
constexpr int NORMALIZESHIFT(std::uint64_t W) {
  return std::countl_zero(W) - 16;
}

// A plain form's answer: empty on overflow.
inline std::optional<REAL> RESULTOF(FIELDS x) {
  if (ISOVERFLOW(x)) return std::nullopt;
  return REALOF(x);
}

}  // namespace realfields

// Ends the process through the installed fault procedure with code and the caller's location;
// aborts when there is none or it returns.
[[noreturn, gnu::cold]] void REALFAULT(std::uint16_t code, CODELOC at);

namespace realfields {

// x itself, unless it overflowed: then the fault 205 at the caller's location.
inline FIELDS TRAPOVERFLOW(FIELDS x, CODELOC at) {
  if (ISOVERFLOW(x)) [[unlikely]]
    REALFAULT(REALOVERFLOW, at);
  return x;
}

}  // namespace realfields
