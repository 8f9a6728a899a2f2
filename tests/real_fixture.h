// What the REAL tests share: a failing case shows its REAL values as storage bytes, cases write
// their REAL values as those bytes in hex, and a fault procedure throws what it is handed so that
// a case can check the code and the place of a trap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>

#include "numbers/real.h"

// Shows a REAL as its six storage bytes in hex when a case fails; beside REAL, for the test
// framework to find it.
namespace numbers {
inline void PrintTo(const REAL& x, std::ostream* os) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < x.bytes.size(); ++i) {
    if (i > 0) *os << ' ';
    *os << digits[x.bytes[i] >> 4] << digits[x.bytes[i] & 15];
  }
}
}  // namespace numbers

// The REAL whose storage bytes are written in hex, "81 00 00 00 00 00"; a text that does not
// hold six bytes fails the case that wrote it.
inline numbers::REAL hex_real(const char* text) {
  unsigned b[6] = {};
  EXPECT_EQ(std::sscanf(text, "%x %x %x %x %x %x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), 6)
      << text;
  return numbers::REAL::from_bytes(b[0], b[1], b[2], b[3], b[4], b[5]);
}

// What a fault procedure was handed.
struct FaultSeen {
  std::uint16_t code;
  numbers::CodeLoc at;
};

[[noreturn]] inline void throw_fault(std::uint16_t code, numbers::CodeLoc at) {
  throw FaultSeen{code, at};
}

// What op handed the fault procedure while throw_fault is installed; nothing when it did not trap.
template <typename Op>
std::optional<FaultSeen> fault_of(Op op) {
  try {
    op();
  } catch (const FaultSeen& seen) {
    return seen;
  }
  return std::nullopt;
}
