// REALADD in its two forms; the arithmetic is add_fields.
#include "numbers/realops.h"

namespace numbers {

using namespace fields;

// x + y; empty on overflow. A zero operand gives the other one back byte for byte.
std::optional<REAL> REALADD(REAL x, REAL y) {
  if (y.iszero()) return x;
  if (x.iszero()) return y;
  return result_of(add_fields(fields_of(x), fields_of(y)));
}

// x + y; an overflow ends the process with code 205 at the caller's location.
REAL REALADD(REAL x, REAL y, CodeLoc at) {
  if (y.iszero()) return x;
  if (x.iszero()) return y;
  return real_of(trap_overflow(add_fields(fields_of(x), fields_of(y)), at));
}

}  // namespace numbers
