// Part of numbers/' public interface, with realops.h: the fields of a REAL taken apart (Fields),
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

namespace numbers {

namespace fields {

// Bit 47 of W: set when W is normalized.
inline constexpr std::uint64_t kWTop = std::uint64_t{1} << 47;
// The first value past the 48 bits of W.
inline constexpr std::uint64_t kWLimit = std::uint64_t{1} << 48;
// The 39 stored fraction bits of a significand.
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
// The significand's leading 1, which storage leaves out.
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 39;
// Half the significand's last place, in units of the guard byte.
inline constexpr std::uint64_t kHalfStep = 128;

// The storage bytes of x as one word: byte i in bits 8i to 8i+7. So the exponent is bits 0 to 7,
// the fraction bits 8 to 46 and the sign bit 47.
inline std::uint64_t word_of(REAL x) {
  if constexpr (std::endian::native == std::endian::little) {
    // Two reads of 4 and 2 bytes: one copy of all six into a wider word goes through memory in
    // parts and is then read whole, which waits some twenty cycles for the parts to land.
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, x.bytes.data(), sizeof low);
    std::memcpy(&high, x.bytes.data() + sizeof low, sizeof high);
    return std::uint64_t{high} << 32 | low;
  } else {
    std::uint64_t word = 0;
    for (int i = 5; i >= 0; --i) word = word << 8 | x.bytes[i];
    return word;
  }
}

// The REAL whose storage bytes are the lower 48 bits of word, in the order of word_of.
inline REAL real_of(std::uint64_t word) {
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
struct Fields {
  std::uint64_t m;
  int exponent;
  bool negative;
};

inline constexpr Fields kZeroFields{0, 0, false};

// True for every zero.
constexpr bool is_zero(Fields x) {
  return x.exponent == 0;
}
// True for a result whose exponent passed 255: it has no storage bytes.
constexpr bool is_overflow(Fields x) {
  return x.exponent > 255;
}

// The fields of a storage word; a zero exponent gives kZeroFields whatever the other bytes hold.
constexpr Fields fields_of(std::uint64_t word) {
  const int e = static_cast<int>(word & 0xFF);
  if (e == 0) return kZeroFields;
  return Fields{(word >> 8 & kFractionMask) | kHiddenBit, e, ((word >> 47) & 1) != 0};
}

// The storage word of x, which is zero or has an exponent from 1 to 255.
constexpr std::uint64_t word_of_fields(Fields x) {
  return static_cast<std::uint64_t>(x.exponent) | (x.m & kFractionMask) << 8 |
         std::uint64_t{x.negative} << 47;
}

// The fields of x, and the storage bytes of fields that are zero or in range.
inline Fields fields_of(REAL x) {
  return fields_of(word_of(x));
}
inline REAL real_of(Fields x) {
  return real_of(word_of_fields(x));
}

// A result before rounding: its sign, its exponent (any integer, not yet checked against 1..255)
// and a normalized W whose lowest byte is the guard byte.
struct WorkValue {
  bool negative;
  int exponent;
  std::uint64_t w;
};

// The nearest REAL to a working value, exact halves going to the larger magnitude; zero on
// underflow, an exponent above 255 on overflow.
constexpr Fields rounded(WorkValue v) {
  std::uint64_t w = v.w + kHalfStep;
  int e = v.exponent;
  if (w >= kWLimit) {
    w = kWTop;
    ++e;
  }
  if (e <= 0) return kZeroFields;
  return Fields{w >> 8, e, v.negative};
}

// How far a nonzero W below 2^48 must move left to set its bit 47.
constexpr int normalize_shift(std::uint64_t w) {
  return std::countl_zero(w) - 16;
}

// A plain form's answer: empty on overflow.
inline std::optional<REAL> result_of(Fields x) {
  if (is_overflow(x)) return std::nullopt;
  return real_of(x);
}

}  // namespace fields

// Ends the process through the installed fault procedure with code and the caller's location;
// aborts when there is none or it returns.
[[noreturn, gnu::cold]] void real_fault(std::uint16_t code, CodeLoc at);

namespace fields {

// x itself, unless it overflowed: then the fault 205 at the caller's location.
inline Fields trap_overflow(Fields x, CodeLoc at) {
  if (is_overflow(x)) [[unlikely]]
    real_fault(kRealOverflow, at);
  return x;
}

}  // namespace fields

}  // namespace numbers
