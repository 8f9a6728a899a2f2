// REALCMP and real_neg: the order of two REAL values, and the sign change that makes a
// subtraction out of REALADD.
#include "numbers/realops.h"

namespace numbers {

using namespace fields;

// Negative when x < y, 0 when equal, positive when x > y.
int REALCMP(REAL x, REAL y) {
  return cmp_fields(fields_of(x), fields_of(y));
}

// x with its sign bit inverted; a zero is given back as it is, so no negative zero arises.
REAL real_neg(REAL x) {
  if (!x.iszero()) x.bytes[5] ^= 0x80;
  return x;
}

}  // namespace numbers
