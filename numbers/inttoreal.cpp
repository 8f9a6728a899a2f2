// INTTOREAL: the REAL equal to a 32-bit signed integer; |n| has at most 32 bits, so it always
// fits the 40-bit significand exactly.
#include "numbers/realops.h"

namespace numbers {

// The REAL equal to n.
REAL INTTOREAL(std::int32_t n) {
  return fields::real_of(fields::int_fields(n));
}

}  // namespace numbers
