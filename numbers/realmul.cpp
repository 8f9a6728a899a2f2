// REALMUL in its two forms; the arithmetic, with the rule for a short operand, is mul_fields.
#include "numbers/realops.h"

namespace numbers {

using namespace fields;

// x * y; empty on overflow.
std::optional<REAL> REALMUL(REAL x, REAL y) {
  return result_of(mul_fields(fields_of(x), fields_of(y)));
}

// x * y; an overflow ends the process with code 205 at the caller's location.
REAL REALMUL(REAL x, REAL y, CodeLoc at) {
  return real_of(trap_overflow(mul_fields(fields_of(x), fields_of(y)), at));
}

}  // namespace numbers
